// An address dragged onto the window from a browser: a link (its URL) or a piece
// of text that holds one.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace yj {

// The address the dragged data carries: its first URL that is no local file;
// else, in its text, the first word with "://"; else the text's first line,
// trimmed. Empty when there is nothing to put into the address box.
QString AddressFromDrop(const QMimeData& data);

// The addresses of several links dragged at once, in their order: the URLs that
// are no local files when there are two or more, else the words of the text when
// it holds several addresses (SeveralAddresses). Empty for a single address.
QStringList AddressesFromDrop(const QMimeData& data);

}  // namespace yj
