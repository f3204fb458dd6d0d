// The small marks in the 编号 cell that tell how far each picture has come.
//
// Drawn by the program rather than taken from the desktop theme: themes differ
// in what they name these states, and a missing theme icon would leave a row
// without its mark. UI thread only.
#pragma once

#include <QIcon>

#include "article/article_record.h"

namespace yj {

// A fresh icon each call (16 and 32 pixels); callers keep the ones they reuse.
QIcon DrawPictureStateIcon(PictureState state);

}  // namespace yj
