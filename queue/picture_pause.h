// The pause before a picture (--wait, --random-wait): a site that sees requests
// spaced like a reader's is spared, and one that watches for a steady rhythm
// sees none when the pause varies.
#pragma once

#include <chrono>
#include <random>

namespace yj {

struct PicturePause {
  std::chrono::milliseconds wait{0};  // before every picture but a run's first
  bool random = false;                // 0.5 to 1.5 times `wait`, drawn anew each time
};

// The pause before the next picture; `random` draws the factor.
std::chrono::milliseconds NextPause(const PicturePause& pause, std::mt19937& random);

}  // namespace yj
