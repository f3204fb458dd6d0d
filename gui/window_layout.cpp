/*
 * Adds the clamped extra size to the fixed opening rectangles: 100 extra pixels widen the address
 * box from 304 to 404 and move the start button from x 320 to 420.
 */
#include "gui/window_layout.h"

#include <algorithm>

namespace yj {

ControlPlaces PlacesFor(QSize extra) {
  const int wider = std::max(0, extra.width());
  const int taller = std::max(0, extra.height());
  ControlPlaces places;
  places.addressBox = QRect(8, 24, 304 + wider, 24);
  places.startButton = QRect(320 + wider, 24, 40, 24);
  places.titleLabel = QRect(56, 64, 296 + wider, 16);
  places.pictureList = QRect(8, 128, 360 + wider, 120 + taller);
  places.captionColumnWidth = 300 + wider;
  return places;
}

}  // namespace yj
