#include "ui/app_icon.h"

#include <QImage>
#include <QPixmap>

#include "ui/app_icon_pixels.h"

namespace zuno::ui {

// Pixels rendered at build time: no SVG parsing and no image reader, so no
// image-format plugin, at start-up.
QIcon AppIcon() {
  QIcon icon;
  for (const IconPixels& pixels : AppIconPixels()) {
    const QImage image(reinterpret_cast<const uchar*>(pixels.argb), pixels.size, pixels.size,
                       pixels.size * int(sizeof(std::uint32_t)), QImage::Format_ARGB32_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace zuno::ui
