// The album's one style sheet, inline in every index.html.
//
// The pictures sit in a grid that fills the screen's width (one column on a
// phone, four or more on a wide screen). A picture's figure is the target of its
// own link: the figure that matches :target is drawn over the whole page as the
// large view, with its caption and the links to its neighbours, so the album
// needs no script and works from a file. Colours follow the system's light or
// dark scheme; printed, every picture is one block with its caption and no
// navigation. Nothing in it refers to another file or address.
#pragma once

namespace yj {

extern const char* const kAlbumStyle;

}  // namespace yj
