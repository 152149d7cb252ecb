/*
 * Puts off loading a toolbar's extension icons until one is drawn, measured or tested for null.
 * The style hands out an icon whose engine holds the base style and the pixmap wanted; its first
 * such query fetches the real icon, and later ones use the kept copy.
 */
#include "ui/deferred_icon_style.h"

#include <QIconEngine>
#include <QPointer>

namespace zuno::ui {
namespace {

// Stands for the style's icon and fetches it on the first question.
class DeferredIcon : public QIconEngine {
 public:
  DeferredIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  // The caller has scaled for the device already.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("DeferredIcon"); }
  QIconEngine* clone() const override { return new DeferredIcon(*this); }

 private:
  const QIcon& Icon() {
    if (!read_) {
      // Set before the fetch, so that a null icon counts as an answer too and is not asked for
      // again.
      read_ = true;
      if (style_) icon_ = style_->standardIcon(which_);
    }
    return icon_;
  }

  // Turns null when the style is destroyed: an icon not fetched by then stays empty.
  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  bool read_ = false;
  QIcon icon_;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                      const QWidget* widget) const {
  // The engine keeps neither option nor widget, so a call with an option is answered at once; a
  // widget alone is dropped.
  if (!option && (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton))
    return QIcon(new DeferredIcon(baseStyle(), which));
  return MenuBarStyle::standardIcon(which, option, widget);
}

}  // namespace zuno::ui
