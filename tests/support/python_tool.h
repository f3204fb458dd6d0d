// Runs a short Python 3 program from a test, for reading back what the program
// wrote with a parser that is not ours (html.parser, json). Each value comes
// back as the hex form of its UTF-8 bytes, so no quoting can go wrong.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace yj::test {

// Nothing when python3 cannot be started.
inline std::optional<std::string> RunPython(const std::string& program,
                                            const std::filesystem::path& input) {
  const auto script = std::filesystem::temp_directory_path() /
                      ("yunjing-check-" + std::to_string(::getpid()) + ".py");
  std::ofstream(script) << program;
  const std::string command = "python3 '" + script.string() + "' '" + input.string() + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, count);
  }
  const int status = ::pclose(pipe);
  std::filesystem::remove(script);
  if (status != 0 && output.find("python3: not found") != std::string::npos) return std::nullopt;
  return output;
}

inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The output's lines as words, every word after the first decoded from hex.
inline std::vector<std::vector<std::string>> DecodedLines(const std::string& output) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    // An empty value is written as "-", which decodes to nothing.
    for (std::string word; words >> word;) fields.push_back(fields.empty() ? word : FromHex(word));
    if (!fields.empty()) lines.push_back(fields);
  }
  return lines;
}

}  // namespace yj::test
