// The articles waiting in the window while another one is saved: addresses in
// the order they were given, none twice. UI thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace yj {

class ArticleQueue {
 public:
  // Appends `address` unless it waits already or is `running` (the article now
  // being saved; empty when none). True when it was appended.
  bool Add(const QString& address, const QString& running);
  // The first waiting address, removed from the queue; empty when none waits.
  QString TakeNext();
  void RemoveAt(int index);
  void Clear() { waiting_.clear(); }

  const QStringList& Waiting() const { return waiting_; }
  int Size() const { return static_cast<int>(waiting_.size()); }
  bool Empty() const { return waiting_.isEmpty(); }

 private:
  QStringList waiting_;
};

// The addresses a text holds when it holds several: its words, when there are at
// least two and each has "://" (lines pasted from a browser, links dropped at
// once). Anything else is one address as typed, and gives an empty list.
QStringList SeveralAddresses(const QString& text);

}  // namespace yj
