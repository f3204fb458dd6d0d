// The demo article's pictures: a lake at dawn in a colour scheme of its own for
// each picture, drawn pixel by pixel and written as JPEG with libjpeg, so that
// the command line needs no graphics toolkit for its demo.
#pragma once

#include <string>

namespace yj {

// The JPEG bytes of demo picture `index` (from 0), kDemoPictureWidth x
// kDemoPictureHeight; empty when the encoder fails.
std::string DrawDemoPicture(int index);

}  // namespace yj
