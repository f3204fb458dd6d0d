/*
 * Pulls web addresses out of something dropped on the window. It takes them from the drop's URLs
 * or its plain text: one address for the box, or several for the queue.
 */
#include "gui/window_drop.h"

#include <QMimeData>
#include <QUrl>

#include "gui/window_article_queue.h"

namespace yj {

QString AddressFromDrop(const QMimeData& data) {
  if (data.hasUrls()) {
    for (const QUrl& url : data.urls()) {
      if (url.isValid() && !url.isLocalFile() && !url.isEmpty()) return url.toString();
    }
  }
  // Only real text: QMimeData::text() would also give the URL list as text.
  if (!data.hasFormat(QStringLiteral("text/plain"))) return {};
  const QString text = data.text();
  // The first word holding "://" wins. Without one, the first non-blank line is taken as it
  // stands.
  for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word.contains(QStringLiteral("://"))) return word;
  }
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  return {};
}

QStringList AddressesFromDrop(const QMimeData& data) {
  QStringList addresses;
  if (data.hasUrls()) {
    for (const QUrl& url : data.urls()) {
      if (url.isValid() && !url.isLocalFile() && !url.isEmpty()) addresses.append(url.toString());
    }
  }
  // A lone URL is not enough to queue; the text then decides, and a drop without plain text gives
  // nothing.
  if (addresses.size() >= 2) return addresses;
  if (!data.hasFormat(QStringLiteral("text/plain"))) return {};
  return SeveralAddresses(data.text());
}

}  // namespace yj
