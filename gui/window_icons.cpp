/*
 * Draws the round marks that show each picture row's state. LookOf picks a disc fill, a ring
 * colour and a symbol colour for each state. DrawMark paints the disc and ring on a transparent
 * pixmap whose painter is scaled from a 16-unit grid, then DrawSymbol strokes the arrow, tick or
 * cross on top. DrawPictureStateIcon puts a 16-pixel and a 32-pixel rendering of the same mark
 * into one icon.
 */
#include "gui/window_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace yj {
namespace {

// Every mark is drawn on a 16-unit grid and scaled to the pixmap's size.
constexpr int kGrid = 16;

struct Look {
  QColor fill;     // disc colour; transparent for a ring only
  QColor outline;  // ring colour
  QColor symbol;
};

// Waiting is a bare ring with no symbol. Kept is a ring with a tick in the ring's own colour,
// while saved is a white tick on a filled disc, so the two on-disk states differ by their fill.
Look LookOf(PictureState state) {
  switch (state) {
    case PictureState::kWaiting:
      return {Qt::transparent, QColor(0x9e, 0x9e, 0x9e), Qt::transparent};
    case PictureState::kDownloading:
      return {QColor(0x1e, 0x88, 0xe5), QColor(0x15, 0x65, 0xc0), Qt::white};
    case PictureState::kSaved:
      return {QColor(0x43, 0xa0, 0x47), QColor(0x2e, 0x7d, 0x32), Qt::white};
    case PictureState::kKept:
      return {Qt::transparent, QColor(0x43, 0xa0, 0x47), QColor(0x43, 0xa0, 0x47)};
    case PictureState::kFailed:
      return {QColor(0xe5, 0x39, 0x35), QColor(0xc6, 0x28, 0x28), Qt::white};
  }
  return {};
}

void DrawSymbol(QPainter& painter, PictureState state) {
  QPainterPath path;
  switch (state) {
    case PictureState::kWaiting:
      return;
    case PictureState::kDownloading:  // an arrow pointing down
      path.moveTo(8, 4);
      path.lineTo(8, 11.5);
      path.moveTo(5, 8.5);
      path.lineTo(8, 11.5);
      path.lineTo(11, 8.5);
      break;
    case PictureState::kSaved:
    case PictureState::kKept:  // a tick
      path.moveTo(4.5, 8.5);
      path.lineTo(7, 11);
      path.lineTo(11.5, 5.5);
      break;
    case PictureState::kFailed:  // a cross
      path.moveTo(5.5, 5.5);
      path.lineTo(10.5, 10.5);
      path.moveTo(10.5, 5.5);
      path.lineTo(5.5, 10.5);
      break;
  }
  // The 1.8-unit pen comes out about 1.8 pixels wide at 16 pixels and about 3.6 at 32.
  painter.strokePath(path,
                     QPen(LookOf(state).symbol, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPixmap DrawMark(PictureState state, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // With the painter scaled by size / 16, every coordinate below stays on the grid: at 32 pixels
  // the factor is 2, so the circle's 1.5 to 14.5 spans pixels 3 to 29.
  painter.scale(double(size) / kGrid, double(size) / kGrid);
  const Look look = LookOf(state);
  painter.setPen(QPen(look.outline, 1.2));
  painter.setBrush(look.fill);
  // The 1.5-unit margin keeps the 1.2-wide outline, which reaches 0.6 beyond the circle, inside
  // the 16-unit square.
  painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  DrawSymbol(painter, state);
  return pixmap;
}

}  // namespace

QIcon DrawPictureStateIcon(PictureState state) {
  QIcon icon;
  for (int size : {16, 32}) icon.addPixmap(DrawMark(state, size));
  return icon;
}

}  // namespace yj
