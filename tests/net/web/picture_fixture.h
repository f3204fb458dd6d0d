// What the picture transfer tests share: a scratch folder, a throw-away TLS
// identity the session trusts, picture bytes, and requests with short waits.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "net/download/partial_file.h"
#include "net/web/fetch_picture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_server.h"

namespace yj {

using test::ReadFile;
using test::WriteFile;

// `size` bytes that start like a JPEG file and differ from position to position.
inline std::string PictureBytes(size_t size) {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  bytes.reserve(size);
  for (size_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>((i * 7 + i / 251) & 0xFF);
  bytes.resize(size);
  return bytes;
}

class PictureFixture : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("yj_web_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    identity_ = test::MakeSelfSignedIdentity(dir_.string());
    trusting_.caFile = identity_.certificatePemPath;
    session_ = MakePictureSession(trusting_);
  }
  void TearDown() override {
    session_.reset();
    std::filesystem::remove_all(dir_);
  }

  PictureRequest RequestFor(const std::string& url, const std::string& name = "1.jpg") const {
    PictureRequest request;
    request.address = url;
    request.target = name.empty() ? std::filesystem::path() : dir_ / name;
    request.connectTimeoutSeconds = 2;
    request.receiveTimeoutSeconds = 2;
    return request;
  }

  DownloadOutcome Fetch(const PictureRequest& request) {
    return FetchPicture(*session_, socket_, request, progress_);
  }

  std::filesystem::path dir_;
  test::TlsIdentity identity_;
  NetworkSettings trusting_;  // trusts the throw-away certificate
  std::shared_ptr<PictureSession> session_;
  TcpSocket socket_;
  DownloadProgress progress_;
};

}  // namespace yj
