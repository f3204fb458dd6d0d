// Download runs of a picture list against a local site, without a harvest:
// what the queue tests share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/loop_front_end.h"
#include "queue/download_queue.h"
#include "tests/support/article_site.h"
#include "tests/support/recording_view.h"
#include "tests/support/scratch_directory.h"
#include "text/codepage.h"

namespace yj::test {

namespace fs = std::filesystem;

inline constexpr auto kRunTimeout = std::chrono::seconds(20);

class QueueFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = ScratchDirectory("yunjing-queue-");
    state_ = std::make_shared<ProgramState>();
    state_->baseDirectory = directory_;
    state_->receiveTimeoutSeconds = 2;
    state_->writeAlbum = false;
  }
  void TearDown() override { fs::remove_all(directory_); }

  // `count` pictures of different sizes at /p/<n>.jpg, listed in order.
  void ServePictures(int count) {
    for (int n = 1; n <= count; ++n) {
      pictures_.push_back(
          JpegBytes(static_cast<size_t>(3000 + 7919 * n), static_cast<unsigned>(n)));
      site_.Serve(PicturePath(n), pictures_.back());
    }
    ListPictures(count);
  }

  // The picture list as the harvest leaves it: addresses, target files, records.
  void ListPictures(int count) {
    state_->pictureUrls.clear();
    state_->picturePaths.clear();
    state_->article = {};
    state_->article.folder = directory_;
    state_->article.folderName = directory_.filename().string();
    for (int n = 1; n <= count; ++n) {
      state_->pictureUrls.push_back(site_.Url(PicturePath(n)));
      state_->picturePaths.push_back(Target(n));
      PictureRecord record;
      record.number = n;
      record.address = site_.Url(PicturePath(n));
      record.caption = "caption " + std::to_string(n);
      record.file = Target(n);
      state_->article.pictures.push_back(record);
    }
    state_->pictureCount = count;
  }

  static std::string PicturePath(int n) { return "/p/" + std::to_string(n) + ".jpg"; }
  fs::path Target(int n) const { return directory_ / (std::to_string(n) + ".jpg"); }

  // Starts the run as the harvest does (from a thread other than the UI
  // thread) and waits for its end; returns what the front end saw.
  RecordingView RunQueue(const std::function<void(LoopFrontEnd&)>& whileRunning = {}) {
    auto view = std::make_shared<RecordingView>();
    LoopFrontEnd front(state_, view);
    if (whileRunning) whileRunning(front);
    state_->busy = true;
    StartDownloadRun(state_, front.port());
    EXPECT_TRUE(front.WaitForRunsEnded(1, kRunTimeout)) << "the run did not end";
    EXPECT_FALSE(state_->busy.load());
    RecordingView seen;
    front.RunOnUiThread([&] { seen = *view; });
    return seen;
  }

  // How often each picture was asked for (size-only questions included).
  std::vector<int> RequestsPerPicture(int count) {
    std::vector<int> counts(static_cast<size_t>(count), 0);
    for (const std::string& target : site_.RequestedTargets()) {
      for (int n = 1; n <= count; ++n) {
        if (target == PicturePath(n)) ++counts[static_cast<size_t>(n - 1)];
      }
    }
    return counts;
  }

  fs::path directory_;
  std::shared_ptr<ProgramState> state_;
  ArticleSite site_;
  std::vector<std::string> pictures_;
};

}  // namespace yj::test
