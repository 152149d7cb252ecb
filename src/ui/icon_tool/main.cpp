// Renders the clock's icon at build time, so the clock itself parses no SVG
// and loads no image-format plugin when it starts.
//
//   zuno_icon_tool source ICON.svg OUT.cpp SIZE...   pixel tables for AppIcon()
//   zuno_icon_tool png ICON.svg SIZE OUT.png         an icon for the desktop
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>
#include <vector>

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "zuno_icon_tool: %s\n", qPrintable(message));
  return 1;
}

bool ParseSize(const char* text, int* size) {
  bool ok = false;
  *size = QString::fromLocal8Bit(text).toInt(&ok);
  return ok && *size > 0 && *size <= 1024;
}

// The same steps the view once took on a transparent pixmap: the picture's
// whole view box scaled to the square.
QImage Render(QSvgRenderer& svg, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  svg.render(&p);
  p.end();
  return image;
}

QByteArray Source(QSvgRenderer& svg, const std::vector<int>& sizes) {
  QByteArray out =
      "// Made by zuno_icon_tool from data/zuno.svg when the clock is built.\n"
      "#include \"ui/app_icon_pixels.h\"\n\n"
      "namespace zuno::ui {\nnamespace {\n\n";
  for (int size : sizes) {
    const QImage image = Render(svg, size);
    out += "const std::uint32_t kIcon" + QByteArray::number(size) + "[] = {";
    for (int y = 0; y < size; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < size; ++x) {
        out += (x % 8 == 0) ? "\n    " : " ";
        out += "0x" + QByteArray::number(row[x], 16).rightJustified(8, '0') + "u,";
      }
    }
    out += "\n};\n\n";
  }
  out += "const IconPixels kIcons[] = {\n";
  for (int size : sizes) {
    const QByteArray n = QByteArray::number(size);
    out += "    {" + n + ", kIcon" + n + "},\n";
  }
  out += "};\n\n}  // namespace\n\n"
         "std::span<const IconPixels> AppIconPixels() { return kIcons; }\n\n"
         "}  // namespace zuno::ui\n";
  return out;
}

// Written whole or not at all, so a failed run leaves no half file that
// make would take as up to date.
bool Write(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  const QString usage = QStringLiteral(
      "usage: zuno_icon_tool source ICON.svg OUT.cpp SIZE... | png ICON.svg SIZE OUT.png");
  if (argc < 5) return Fail(usage);
  const QByteArray mode = argv[1];
  QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
  if (!svg.isValid()) return Fail(QStringLiteral("cannot read %1").arg(argv[2]));

  if (mode == "source") {
    std::vector<int> sizes;
    for (int i = 4; i < argc; ++i) {
      int size = 0;
      if (!ParseSize(argv[i], &size)) return Fail(QStringLiteral("bad size %1").arg(argv[i]));
      sizes.push_back(size);
    }
    if (!Write(QString::fromLocal8Bit(argv[3]), Source(svg, sizes)))
      return Fail(QStringLiteral("cannot write %1").arg(argv[3]));
    return 0;
  }
  if (mode == "png" && argc == 5) {
    int size = 0;
    if (!ParseSize(argv[3], &size)) return Fail(QStringLiteral("bad size %1").arg(argv[3]));
    QSaveFile file(QString::fromLocal8Bit(argv[4]));
    if (!file.open(QIODevice::WriteOnly) || !Render(svg, size).save(&file, "PNG") || !file.commit())
      return Fail(QStringLiteral("cannot write %1").arg(argv[4]));
    return 0;
  }
  return Fail(usage);
}
