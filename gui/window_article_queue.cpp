/*
 * Keeps waiting addresses in order without repeats. It also splits text into several addresses
 * only when every word looks like one.
 */
#include "gui/window_article_queue.h"

#include <QRegularExpression>

namespace yj {

bool ArticleQueue::Add(const QString& address, const QString& running) {
  // Refuses an empty address, the running one and a repeat. For example, with x running, Add(x, x)
  // is false.
  if (address.isEmpty() || address == running || waiting_.contains(address)) return false;
  waiting_.append(address);
  return true;
}

QString ArticleQueue::TakeNext() {
  return waiting_.isEmpty() ? QString() : waiting_.takeFirst();
}

void ArticleQueue::RemoveAt(int index) {
  if (index >= 0 && index < waiting_.size()) waiting_.removeAt(index);
}

QStringList SeveralAddresses(const QString& text) {
  static const QRegularExpression kWhiteSpace(QStringLiteral("\\s+"));
  const QStringList words = text.split(kWhiteSpace, Qt::SkipEmptyParts);
  if (words.size() < 2) return {};
  for (const QString& word : words) {
    // A single word without "://" makes the whole text count as one typed address.
    if (!word.contains(QStringLiteral("://"))) return {};
  }
  return words;
}

}  // namespace yj
