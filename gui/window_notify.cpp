#include "gui/window_notify.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace yj {
namespace {

constexpr int kServerDecidesTimeout = -1;

}  // namespace

QString BatchSummary(const BatchTally& tally) {
  QString text =
      QStringLiteral("保存了%1篇文章，共%2个图片").arg(tally.articles).arg(tally.pictures);
  if (tally.failedPictures > 0) text += QStringLiteral("，失败%1个").arg(tally.failedPictures);
  if (tally.failedArticles > 0) {
    text += QStringLiteral("；%1篇文章未能获取").arg(tally.failedArticles);
  }
  return text;
}

bool NotifyDesktop(const QString& title, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // The desktop entry lets the notification service show the program's name and icon.
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("yunjing"));
  call << QStringLiteral("云景集图片获取") << 0u << QStringLiteral("yunjing") << title << body
       << QStringList() << hints << kServerDecidesTimeout;
  // Not waited for: a missing notification service must not hold up the window.
  return bus.send(call);
}

}  // namespace yj
