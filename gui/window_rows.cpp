/*
 * Keeps each picture row's facts as item data under four user roles in column 0, alongside its
 * state icon. Picture numbers count from 1 and map to top-level index number - 1. MarkAppended
 * alone takes the 0-based row index. Icons are drawn once per state and cached in icons_. Facts
 * reads the stored data back.
 */
#include "gui/window_rows.h"

#include <QTreeWidget>

#include "gui/qt_text.h"
#include "gui/window_icons.h"

namespace yj {
namespace {

// The facts live in the row's 编号 cell, beside its text.
constexpr int kFactsColumn = 0;
constexpr int kStateRole = Qt::UserRole;
constexpr int kFileRole = Qt::UserRole + 1;
constexpr int kAddressRole = Qt::UserRole + 2;
constexpr int kReasonRole = Qt::UserRole + 3;

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

PictureRows::PictureRows(QTreeWidget* list) : list_(list) {}

QTreeWidgetItem* PictureRows::RowOf(int number) const {
  // A number below 1 gives null; a number past the last row also gives null, because topLevelItem
  // returns null when the index is out of range.
  return number >= 1 ? list_->topLevelItem(number - 1) : nullptr;
}

const QIcon& PictureRows::Icon(PictureState state) {
  // at() throws for a state value of 5 or more instead of reading past the array.
  QIcon& icon = icons_.at(static_cast<size_t>(state));
  // A null icon means this state has not been drawn yet.
  if (icon.isNull()) icon = DrawPictureStateIcon(state);
  return icon;
}

void PictureRows::Mark(QTreeWidgetItem& item, PictureState state) {
  item.setData(kFactsColumn, kStateRole, static_cast<int>(state));
  item.setIcon(kFactsColumn, Icon(state));
}

void PictureRows::MarkAppended(int row) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) Mark(*item, PictureState::kWaiting);
}

void PictureRows::MarkStarted(int number) {
  if (QTreeWidgetItem* item = RowOf(number)) Mark(*item, PictureState::kDownloading);
}

void PictureRows::SetAddress(int number, const QString& address) {
  if (QTreeWidgetItem* item = RowOf(number)) item->setData(kFactsColumn, kAddressRole, address);
}

void PictureRows::MarkFinished(const PictureRecord& record) {
  QTreeWidgetItem* item = RowOf(record.number);
  if (item == nullptr) return;
  Mark(*item, record.state);
  item->setData(kFactsColumn, kAddressRole, QString::fromStdString(record.address));
  const bool onDisk = record.state == PictureState::kSaved || record.state == PictureState::kKept;
  // The file and reason roles are written on every finish, even when empty, so a row that failed
  // and is then saved keeps no stale reason.
  const QString file = onDisk ? PathText(record.file) : QString();
  const QString reason =
      record.state == PictureState::kFailed ? ToQString(record.reason) : QString();
  item->setData(kFactsColumn, kFileRole, file);
  item->setData(kFactsColumn, kReasonRole, reason);
  // The whole row tells why it failed, or where the picture went.
  const QString tip = record.state == PictureState::kFailed ? reason : file;
  // The same tip is set on every column, so hovering anywhere on the row shows it.
  for (int column = 0; column < list_->columnCount(); ++column) item->setToolTip(column, tip);
}

RowFacts PictureRows::Facts(const QTreeWidgetItem& item) {
  RowFacts facts;
  const QVariant state = item.data(kFactsColumn, kStateRole);
  // A row that was never marked has no state data, and Facts then reports the default kWaiting.
  if (state.isValid()) facts.state = static_cast<PictureState>(state.toInt());
  facts.file = item.data(kFactsColumn, kFileRole).toString().toStdString();
  facts.address = item.data(kFactsColumn, kAddressRole).toString();
  facts.reason = item.data(kFactsColumn, kReasonRole).toString();
  return facts;
}

}  // namespace yj
