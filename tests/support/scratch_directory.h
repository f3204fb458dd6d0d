// A temporary directory of a test's own, named after the process and the test,
// and reading a file back whole.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

namespace yj::test {

// Empty and ready; the caller removes it.
inline std::filesystem::path ScratchDirectory(const std::string& prefix) {
  const auto directory = std::filesystem::temp_directory_path() /
                         (prefix + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  return directory;
}

}  // namespace yj::test
