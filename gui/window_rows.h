// The picture rows of 超级列表框1 beyond their two texts: each row's state as a
// mark in the 编号 cell, a failed row's reason as its tool tip, and what the
// row's actions need (the saved file, the picture's address). UI thread only.
#pragma once

#include <QIcon>
#include <QString>
#include <array>
#include <filesystem>

#include "article/article_record.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace yj {

// What is known about one row.
struct RowFacts {
  PictureState state = PictureState::kWaiting;
  std::filesystem::path file;  // the picture file once saved or kept; empty before
  QString address;             // the picture's address once the queue has told it
  QString reason;              // why it failed
};

class PictureRows {
 public:
  explicit PictureRows(QTreeWidget* list);

  // A row the harvest has just appended: waiting for its turn.
  void MarkAppended(int row);
  void MarkStarted(int number);
  // The address of picture `number`, known once the run has started.
  void SetAddress(int number, const QString& address);
  // The outcome of one picture (saved, kept or failed, with its reason).
  void MarkFinished(const PictureRecord& record);

  static RowFacts Facts(const QTreeWidgetItem& item);
  // The row of picture `number` (from 1), or null.
  QTreeWidgetItem* RowOf(int number) const;

 private:
  void Mark(QTreeWidgetItem& item, PictureState state);
  const QIcon& Icon(PictureState state);

  QTreeWidget* const list_;
  std::array<QIcon, 5> icons_;  // by PictureState, drawn on first use
};

}  // namespace yj
