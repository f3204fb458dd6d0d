/*
 * Gives the pause before a picture: the set wait, or with random the wait times a factor in [0.5,
 * 1.5), so 1000 ms gives 500 to 1499 ms.
 */
#include "queue/picture_pause.h"

namespace yj {

std::chrono::milliseconds NextPause(const PicturePause& pause, std::mt19937& random) {
  if (!pause.random || pause.wait.count() <= 0) return pause.wait;
  std::uniform_real_distribution<double> factor(0.5, 1.5);
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
      static_cast<double>(pause.wait.count()) * factor(random)));
}

}  // namespace yj
