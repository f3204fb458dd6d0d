// Draws the application icon once: the scalable SVG and the PNG sizes of the
// hicolor theme, both from the one description below, so that they cannot drift
// apart. The results are committed; the build never runs this. Rebuild them with
//   cmake --build <dir> --target yunjing_make_icons && <dir>/packaging/yunjing_make_icons
//   packaging/icons
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kGrid = 256;  // the drawing's own units; every size scales from these

// One drawable item. Svg and Png both read the same fields, so every shape renders alike in the
// vector and raster outputs.
struct Shape {
  // kStroke is drawn as an open, round-capped line in the fill colour at strokeWidth. The other
  // kinds are filled areas without an outline.
  enum Kind { kRoundRect, kCircle, kPolygon, kStroke } kind;
  std::vector<double> numbers;  // rect x y w h r | circle cx cy r | polygon/stroke x y x y ...
  QColor fill;
  // A default-constructed QColor is invalid, so the shapes that pass {} here get a flat fill.
  QColor fillBottom;       // a vertical gradient down to this colour when valid
  double strokeWidth = 0;  // kStroke only
};

// A sky tile with a sun, a cloud and two ranges of hills, and a badge with an
// arrow: scenery that is being saved. The first shape is the tile; everything
// after it is clipped to the tile.
std::vector<Shape> Drawing() {
  const QColor white(0xff, 0xff, 0xff);
  // Shapes are painted in list order, so later ones cover earlier ones. Both renderers treat index
  // 0 as the clip outline. The hill polygons reach the square corners (8,248) and (248,248) and
  // rely on that clip to round them.
  return {
      {Shape::kRoundRect, {8, 8, 240, 240, 44}, QColor(0x4f, 0xa8, 0xf0), QColor(0xbf, 0xe3, 0xff)},
      {Shape::kCircle, {178, 78, 30}, QColor(0xff, 0xd5, 0x4f), {}},
      {Shape::kCircle, {78, 92, 24}, white, {}},
      {Shape::kCircle, {108, 80, 32}, white, {}},
      {Shape::kCircle, {140, 96, 20}, white, {}},
      {Shape::kRoundRect, {54, 94, 108, 22, 11}, white, {}},
      {Shape::kPolygon,
       {8, 200, 70, 122, 112, 170, 160, 104, 248, 196, 248, 248, 8, 248},
       QColor(0x2e, 0x8b, 0x57),
       QColor(0x1f, 0x6b, 0x43)},
      {Shape::kPolygon,
       {8, 222, 60, 184, 120, 214, 190, 164, 248, 214, 248, 248, 8, 248},
       QColor(0x3f, 0xa3, 0x6b),
       QColor(0x2c, 0x80, 0x52)},
      {Shape::kCircle, {196, 196, 48}, QColor(0xe6, 0x51, 0x00), {}},
      {Shape::kStroke, {196, 168, 196, 220}, white, {}, 14},
      {Shape::kStroke, {174, 198, 196, 220, 218, 198}, white, {}, 14},
  };
}

// Gives the "#rrggbb" form without alpha. Every colour in the drawing is built opaque from three
// components.
QString Hex(const QColor& color) {
  return color.name(QColor::HexRgb);
}

// Builds the document as one QString. toStdString then gives it as UTF-8 bytes.
std::string Svg() {
  QString svg = QStringLiteral(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n");
  // Numbers the gradient ids in drawing order: the tile gets g1 and the two hill ranges get g2 and
  // g3.
  int gradients = 0;
  const std::vector<Shape> drawing = Drawing();
  for (const Shape& shape : drawing) {
    const auto& n = shape.numbers;
    // The group opened here is closed by the unconditional "</g>" at the end, so the drawing must
    // hold at least two shapes. The tile itself stays outside the group and is not clipped.
    if (&shape == &drawing[1]) {
      const auto& tile = drawing[0].numbers;
      svg += QStringLiteral(
                 "  <clipPath id=\"tile\"><rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                 "rx=\"%5\"/></clipPath>\n  <g clip-path=\"url(#tile)\">\n")
                 .arg(tile[0])
                 .arg(tile[1])
                 .arg(tile[2])
                 .arg(tile[3])
                 .arg(tile[4]);
    }
    QString fill = Hex(shape.fill);
    if (shape.fillBottom.isValid()) {
      // The gradient spans the shape's own box, as QLinearGradient does below.
      const QString id = QStringLiteral("g%1").arg(++gradients);
      svg += QStringLiteral(
                 "  <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                 "<stop offset=\"0\" stop-color=\"%2\"/><stop offset=\"1\" stop-color=\"%3\"/>"
                 "</linearGradient>\n")
                 .arg(id, Hex(shape.fill), Hex(shape.fillBottom));
      fill = QStringLiteral("url(#%1)").arg(id);
    }
    QString points;
    // Turns the numbers into coordinate pairs; a trailing odd number is ignored. For example, the
    // stroke {196, 168, 196, 220} gives "196,168 196,220". The text is built for every kind but
    // used only by polygons and strokes.
    for (size_t i = 0; i + 1 < n.size(); i += 2) {
      // Each chained arg replaces the lowest remaining placeholder: first the separator, then x,
      // then y. The coordinates here are whole numbers and print without decimals.
      points += QStringLiteral("%1%2,%3")
                    .arg(i == 0 ? QString() : QStringLiteral(" "))
                    .arg(n[i])
                    .arg(n[i + 1]);
    }
    switch (shape.kind) {
      case Shape::kRoundRect:
        svg += QStringLiteral(
                   "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
                   .arg(n[0])
                   .arg(n[1])
                   .arg(n[2])
                   .arg(n[3])
                   .arg(n[4])
                   .arg(fill);
        break;
      case Shape::kCircle:
        svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                   .arg(n[0])
                   .arg(n[1])
                   .arg(n[2])
                   .arg(fill);
        break;
      case Shape::kPolygon:
        svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n").arg(points, fill);
        break;
      // A stroke always uses the flat fill colour and ignores fillBottom, in the SVG as in the
      // PNG.
      case Shape::kStroke:
        svg += QStringLiteral(
                   "  <polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
                   .arg(points, Hex(shape.fill))
                   .arg(shape.strokeWidth);
        break;
    }
  }
  svg += QStringLiteral("  </g>\n</svg>\n");
  return svg.toStdString();
}

// The gradient runs from the top to the bottom of the box, matching the SVG's 0-to-1 bounding-box
// gradient. For the first hill range, boundingRect spans y 104 to 248.
QBrush Brush(const Shape& shape, const QRectF& box) {
  if (!shape.fillBottom.isValid()) return shape.fill;
  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
  gradient.setColorAt(0, shape.fill);
  gradient.setColorAt(1, shape.fillBottom);
  return gradient;
}

// Starts fully transparent, so the area outside the rounded tile stays see-through in every PNG.
// The scale maps the 256-unit grid onto size pixels; at 48 pixels that is 0.1875.
QImage Png(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / kGrid, size / kGrid);
  const std::vector<Shape> drawing = Drawing();
  for (const Shape& shape : drawing) {
    const auto& n = shape.numbers;
    // The clip is set once and stays on the painter for every later shape.
    if (&shape == &drawing[1]) {
      const auto& tile = drawing[0].numbers;
      QPainterPath clip;
      clip.addRoundedRect(QRectF(tile[0], tile[1], tile[2], tile[3]), tile[4], tile[4]);
      painter.setClipPath(clip);
    }
    QPolygonF polygon;
    for (size_t i = 0; i + 1 < n.size(); i += 2) polygon << QPointF(n[i], n[i + 1]);
    // Resets the pen for each shape, because a kStroke shape sets one; without this, a filled
    // shape after a stroke would be outlined.
    painter.setPen(Qt::NoPen);
    switch (shape.kind) {
      case Shape::kRoundRect: {
        const QRectF box(n[0], n[1], n[2], n[3]);
        painter.setBrush(Brush(shape, box));
        painter.drawRoundedRect(box, n[4], n[4]);
        break;
      }
      case Shape::kCircle: {
        const QRectF box(n[0] - n[2], n[1] - n[2], 2 * n[2], 2 * n[2]);
        painter.setBrush(Brush(shape, box));
        painter.drawEllipse(box);
        break;
      }
      case Shape::kPolygon:
        painter.setBrush(Brush(shape, polygon.boundingRect()));
        painter.drawPolygon(polygon);
        break;
      case Shape::kStroke:
        painter.setBrush(Qt::NoBrush);
        // The round cap and join match the SVG's stroke-linecap and stroke-linejoin.
        painter.setPen(
            QPen(shape.fill, shape.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(polygon);
        break;
    }
  }
  return image;
}

}  // namespace

// The offscreen platform must be chosen before QGuiApplication is constructed, which is why the
// variable is set first; with it the tool runs without a display.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <icons folder>\n", argv[0]);
    // 64 is the conventional exit status for a usage error.
    return 64;
  }
  // The icon-theme layout is hicolor/scalable/apps for the SVG and hicolor/<size>x<size>/apps for
  // each PNG.
  const std::filesystem::path root = std::filesystem::path(argv[1]) / "hicolor";
  std::filesystem::create_directories(root / "scalable" / "apps");
  // Writes in binary mode, so the SVG's newlines stay LF.
  std::ofstream(root / "scalable" / "apps" / "yunjing.svg", std::ios::binary) << Svg();
  // Each size is painted separately from the vector description rather than scaled down from a
  // larger image.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::create_directories(root / name / "apps");
    const std::filesystem::path file = root / name / "apps" / "yunjing.png";
    // Stops at the first PNG that cannot be written and exits with status 1; files written before
    // it stay on disk.
    if (!Png(size).save(QString::fromStdString(file.string()), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
