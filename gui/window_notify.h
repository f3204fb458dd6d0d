// The desktop notification at the end of a batch of articles saved while the
// user looked elsewhere.
#pragma once

#include <QString>

namespace yj {

// What the articles since the window was last idle came to.
struct BatchTally {
  int articles = 0;        // runs that ended (the pictures were tried)
  int pictures = 0;        // pictures saved or kept
  int failedPictures = 0;  // pictures that could not be saved
  int failedArticles = 0;  // pages that gave nothing to save
};

// "保存了N篇文章，共M个图片", then "，失败K个" and "；X篇文章未能获取" when there are any.
QString BatchSummary(const BatchTally& tally);

// Sends a notification to the desktop's notification service (the freedesktop
// interface on the session bus). False when there is no session bus to send it on.
bool NotifyDesktop(const QString& title, const QString& body);

}  // namespace yj
