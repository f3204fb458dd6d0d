// Where the window's controls go when the window is larger than it opens.
//
// At its opening size every control stands where it always has. Made larger, the
// address box takes the extra width with 按钮1 kept at its right, the title
// label widens with it, and the picture list takes the extra width and height,
// its caption column getting the width; the other labels stay in their corner
// and the status bar, docked, spans the bottom.
#pragma once

#include <QRect>
#include <QSize>

namespace yj {

struct ControlPlaces {
  QRect addressBox;
  QRect startButton;
  QRect titleLabel;
  QRect pictureList;
  int captionColumnWidth = 0;
};

// The places for a client area `extra` pixels larger than at opening (a
// negative part counts as none: the window never lays out smaller than that).
ControlPlaces PlacesFor(QSize extra);

}  // namespace yj
