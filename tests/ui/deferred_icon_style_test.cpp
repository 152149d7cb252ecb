// The menu bar's overflow icon is read when drawn, not when the bar is made,
// and is then the style's own.
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include "ui/deferred_icon_style.h"

namespace zuno::ui::test {
namespace {

// Whether an image-format plugin has been loaded into this process.
bool ImagePluginLoaded() {
  // Linux lists the files mapped into a process here by path, so a loaded plugin library shows by
  // its folder. Where the list cannot be opened the answer is false, as if none were loaded.
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains("/imageformats/");
}

// The pixel ratio is fixed at 1.0 and the format is one for both, so two images differ only where
// the drawing does.
QImage Pixels(const QIcon& icon, int size) {
  return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QStyle::StandardPixmap kDeferred[] = {QStyle::SP_ToolBarHorizontalExtensionButton,
                                            QStyle::SP_ToolBarVerticalExtensionButton};

TEST(DeferredIconStyleTest, MakingTheOverflowIconsReadsNoImage) {
  // A plugin loaded earlier would still be in the map, and the check below could not tell who
  // loaded it.
  if (ImagePluginLoaded()) GTEST_SKIP() << "an image was read before this test";
  DeferredIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  std::vector<QIcon> icons;
  // Only made and kept here, not drawn; isNull() is asked after the plugin check so that it cannot
  // influence it.
  for (QStyle::StandardPixmap which : kDeferred) icons.push_back(style.standardIcon(which));
  EXPECT_FALSE(ImagePluginLoaded());
  for (const QIcon& icon : icons) EXPECT_FALSE(icon.isNull());
}

TEST(DeferredIconStyleTest, OverflowIconsDrawAsTheStylesOwn) {
  DeferredIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  // Asking the wrapped style directly gives the icon to compare with, past the deferring one.
  const QStyle* base = style.baseStyle();
  for (QStyle::StandardPixmap which : kDeferred) {
    const QIcon own = base->standardIcon(which);
    ASSERT_FALSE(own.isNull()) << which;
    const QIcon deferred = style.standardIcon(which);
    EXPECT_EQ(deferred.availableSizes(), own.availableSizes()) << which;
    for (int size : {8, 16, 24, 32}) {
      EXPECT_EQ(deferred.actualSize(QSize(size, size)), own.actualSize(QSize(size, size))) << which << " " << size;
      EXPECT_EQ(Pixels(deferred, size), Pixels(own, size)) << which << " " << size;
    }
  }
}

}  // namespace
}  // namespace zuno::ui::test
