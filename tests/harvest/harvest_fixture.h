// Whole harvests against a local article site, in a temporary directory of
// their own: what the harvest tests share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/loop_front_end.h"
#include "harvest/harvest.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"
#include "tests/support/recording_view.h"
#include "tests/support/scratch_directory.h"
#include "text/codepage.h"

namespace yj::test {

namespace fs = std::filesystem;

inline constexpr const char* kArticlePath = "/yunjingji.com/article/1.html";
inline constexpr auto kRunTimeout = std::chrono::seconds(20);

class HarvestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = ScratchDirectory("yunjing-harvest-");
    state_ = NewState();
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::shared_ptr<ProgramState> NewState() const {
    auto state = std::make_shared<ProgramState>();
    state->baseDirectory = directory_;
    state->receiveTimeoutSeconds = 2;
    return state;
  }

  // Three pictures of different sizes; the second caption holds <BR> in capitals.
  void ServeThreePhotoArticle() {
    for (int i = 1; i <= 3; ++i) {
      pictures_.push_back(JpegBytes(static_cast<size_t>(9000 * i * i), static_cast<unsigned>(i)));
      site_.Serve("/photos/" + std::to_string(i) + ".jpg", pictures_.back());
    }
    site_.Serve(kArticlePath,
                ArticlePageUtf8("西湖|晨光", "摄影师甲", "春江花月夜",
                                {{site_.Url("/photos/1.jpg"), "断桥残雪"},
                                 {site_.Url("/photos/2.jpg"), "a<BR>b"},
                                 {site_.Url("/photos/3.jpg"), "苏堤<br>春晓"}}),
                "text/html; charset=utf-8");
  }

  // Presses Start with `address` in the address box and waits until the harvest
  // and its download run are over; returns what the window showed.
  RecordingView Run(const std::string& address, StartOutcome expected = StartOutcome::kStarted) {
    return RunWith(state_, address, expected);
  }
  static RecordingView RunWith(const std::shared_ptr<ProgramState>& state,
                               const std::string& address,
                               StartOutcome expected = StartOutcome::kStarted) {
    auto view = std::make_shared<RecordingView>(address);
    LoopFrontEnd front(state, view);
    StartOutcome outcome{};
    front.RunOnUiThread([&] { outcome = RequestStart(state, front.port()); });
    EXPECT_EQ(outcome, expected);
    if (outcome == StartOutcome::kStarted) {
      EXPECT_TRUE(front.WaitForRunsEnded(1, kRunTimeout)) << "the run did not end";
      EXPECT_FALSE(state->busy.load());
    }
    RecordingView seen;
    front.RunOnUiThread([&] { seen = *view; });
    return seen;
  }

  fs::path ArticleDirectory(const std::string& folderUtf8) const { return directory_ / folderUtf8; }

  std::vector<std::string> RequestedTargets() { return site_.RequestedTargets(); }

  fs::path directory_;
  std::shared_ptr<ProgramState> state_;
  ArticleSite site_;
  std::vector<std::string> pictures_;
};

}  // namespace yj::test
