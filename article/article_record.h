// What one harvested article holds and how each of its pictures ended, with the
// texts as the page has them (character references decoded). The terminal's JSON,
// the metadata file and the offline album are made from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "net/download/download_types.h"
#include "text/text_operations.h"

namespace yj {

enum class PictureState {
  kWaiting,
  kDownloading,
  kSaved,
  kKept,  // --continue: the complete file was there already ("已存在")
  kFailed,
};

struct PictureRecord {
  int32_t number = 0;   // from 1
  std::string caption;  // after the "<br>" replacement
  std::string address;  // absolute and encoded: the address requested
  std::filesystem::path file;
  PictureState state = PictureState::kWaiting;
  DownloadResult result = DownloadResult::kOk;
  std::string reason;  // empty unless failed
  int64_t bytes = 0;   // size of the saved file
  int attempts = 0;
};

struct ArticleRecord {
  std::string pageAddress;           // as given
  std::string finalAddress;          // after redirects
  std::string title, author, music;  // as the page has them (music "无" when absent)
  std::string folderName;
  std::filesystem::path folder;
  std::vector<PictureRecord> pictures;
  bool pictureListCut = false;  // the expression engine hit a limit: the list may be short
  // "无法写入 <file>：<why>" for each file of the run (album, metadata) that
  // could not be written; the run then counts as failed.
  std::vector<std::string> unwrittenFiles;
};

}  // namespace yj
