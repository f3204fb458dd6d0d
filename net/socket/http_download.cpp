#include "net/socket/http_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "net/socket/http_header.h"
#include "text/codepage.h"

namespace yj {
namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr std::string_view kLengthField = "Content-Length: ";

// ---- Address ---------------------------------------------------------------

struct AddressParts {
  Text host;
  uint16_t port = 80;
  Text hostValue;    // what the Host line carries: the host, or host ":" port in decimal
  Text requestPath;  // the address without "http://", host value and "/"
  Text lastSegment;  // the last "/"-separated member, used when a free name is chosen
};

bool IsAsciiDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

// Whether reading `text` as an integer finds digits: an optional sign (ASCII or
// full-width), then an ASCII or full-width digit.
bool StartsWithNumber(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    at += 1;
  } else if (at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA3 &&
             (static_cast<unsigned char>(text[at + 1]) == 0xAB ||
              static_cast<unsigned char>(text[at + 1]) == 0xAD)) {
    at += 2;
  }
  if (at < text.size() && IsAsciiDigit(static_cast<unsigned char>(text[at]))) return true;
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xA3 &&
         static_cast<unsigned char>(text[at + 1]) >= 0xB0 &&
         static_cast<unsigned char>(text[at + 1]) <= 0xB9;
}

// Accepts "http://host[:port]/path" (the path may be empty) without control
// characters or spaces anywhere.
bool SplitAddress(const Text& address, AddressParts& parts) {
  if (address.compare(0, kScheme.size(), kScheme) != 0) return false;
  for (unsigned char byte : address) {
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  if (FindText(address, "/", static_cast<long>(kScheme.size()) + 1) == -1) return false;

  const std::vector<Text> members = SplitText(address, "/");
  if (members.size() < 3 || members[2].empty()) return false;
  const Text& hostPart = members[2];
  const long colon = FindText(hostPart, ":");
  if (colon == -1) {
    parts.host = hostPart;
    parts.port = 80;
    parts.hostValue = hostPart;
  } else {
    parts.host = hostPart.substr(0, static_cast<size_t>(colon - 1));
    std::string_view portText = std::string_view(hostPart).substr(static_cast<size_t>(colon));
    const long nextColon = FindText(portText, ":");
    if (nextColon != -1) portText = portText.substr(0, static_cast<size_t>(nextColon - 1));
    if (parts.host.empty() || !StartsWithNumber(portText)) return false;
    const int64_t port = ((TextToInteger(portText) % 65536) + 65536) % 65536;
    parts.port = static_cast<uint16_t>(port);
    parts.hostValue = parts.host + ":" + IntegerToText(port);
  }
  parts.lastSegment = members.back();
  const Text prefix = Text(kScheme) + parts.hostValue + "/";
  parts.requestPath = ReplaceText(address, prefix, "", 1, 1);
  return true;
}

// ---- Files -------------------------------------------------------------------

// Paths are file-system paths (UTF-8 on Linux) kept as their native bytes.
std::string FileSystemPath(const Text& path) {
  return path;
}

bool FileExists(const Text& path) {
  struct stat info {};
  return stat(FileSystemPath(path).c_str(), &info) == 0;
}

int64_t FileSize(const Text& path) {
  struct stat info {};
  if (stat(FileSystemPath(path).c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void DeleteFile(const Text& path) {
  unlink(FileSystemPath(path).c_str());
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// ---- Free name -----------------------------------------------------------------

// The text before the first ".", then "(n).", then the text between the first and
// the second "." (or to the end).
Text NumberedName(const Text& text, long n) {
  const Text mark = "(" + IntegerToText(n) + ").";
  const long firstDot = FindText(text, ".");
  if (firstDot == -1) return text + mark;
  const Text before = text.substr(0, static_cast<size_t>(firstDot - 1));
  const Text rest = text.substr(static_cast<size_t>(firstDot));
  const long secondDot = FindText(rest, ".");
  return before + mark + (secondDot == -1 ? rest : rest.substr(0, secondDot - 1));
}

// Candidates for an existing "dir/5.jpg" are "dir/5(1).jpg", "dir/5(2).jpg" and
// so on, up to 100. Only the file name is numbered, never a folder, and a name
// without "." becomes "5(1)", "5(2)", ...
Text ChooseFreeName(const Text& workingPath, Text lastSegment) {
  const size_t slash = workingPath.rfind('/');  // 0x2F is never the second byte of a GBK pair
  const size_t nameStart = slash == Text::npos ? 0 : slash + 1;
  const Text folder = workingPath.substr(0, nameStart);
  Text name = workingPath.substr(nameStart);
  const bool dotless = !ContainsText(name, ".");
  if (dotless) name += ".";
  auto candidate = [&] { return folder + (dotless ? name.substr(0, name.size() - 1) : name); };
  for (long n = 1; n <= 100; ++n) {
    const Text previous = "(" + IntegerToText(n - 1) + ").";
    const Text next = "(" + IntegerToText(n) + ").";
    lastSegment = ReplaceText(lastSegment, previous, next, 1, 1);
    name = ReplaceText(name, previous, next, 1, 1);
    if (!ContainsText(lastSegment, next)) {
      lastSegment = NumberedName(lastSegment, n);
      name = NumberedName(name, n);
    }
    if (!FileExists(candidate())) break;
  }
  return candidate();
}

// ---- Answer header ---------------------------------------------------------------

// Leading ASCII digits of `text` after spaces; -1 when there are none.
int64_t ReadCount(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int64_t value = -1;
  for (char c : text) {
    if (!IsAsciiDigit(static_cast<unsigned char>(c))) break;
    if (value > (INT64_MAX - 9) / 10) return -1;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
  }
  return value;
}

// "Content-Range: bytes 1000-1499/1500" gives 1000; -1 when missing.
int64_t RangeStart(std::string_view header) {
  auto value = HeaderFieldValue(header, "Content-Range");
  if (!value) return -1;
  std::string_view rest = *value;
  if (rest.size() >= 5 && EqualsIgnoringCase(rest.substr(0, 5), "bytes")) rest.remove_prefix(5);
  return ReadCount(rest);
}

// "Content-Range: bytes */1500" (or "*/1500") gives 1500; -1 when missing.
int64_t RangeTotal(std::string_view header) {
  auto value = HeaderFieldValue(header, "Content-Range");
  if (!value) return -1;
  size_t slash = value->find('/');
  if (slash == std::string_view::npos) return -1;
  return ReadCount(value->substr(slash + 1));
}

// The announced body length: the digits after the first "Content-Length: " of
// the header; 0 when there is none.
int64_t ContentLength(std::string_view header) {
  const long at = FindText(header, kLengthField);
  if (at == -1) return 0;
  return TextToInteger(header.substr(static_cast<size_t>(at - 1) + kLengthField.size()));
}

enum class Status { kRefused, kSuccess, kPartialContent, kRangeNotSatisfiable };

Status ClassifyStatus(std::string_view statusLine, bool resuming) {
  auto startsWith = [&](std::string_view prefix) {
    return statusLine.substr(0, prefix.size()) == prefix;
  };
  if (startsWith("HTTP/1.1 206")) return Status::kPartialContent;
  if (startsWith("HTTP/1.1 20")) return Status::kSuccess;
  if (resuming && startsWith("HTTP/1.1 416")) return Status::kRangeNotSatisfiable;
  return Status::kRefused;
}

// ---- Request -------------------------------------------------------------------

Text FreshRequest(const AddressParts& parts, const Text& cookie) {
  Text request = "GET /" + parts.requestPath + " HTTP/1.1\r\n";
  request += "Accept: */*\r\n";
  request += "Accept-Language: zh-cn\r\n";
  request += "Host: " + parts.hostValue + "\r\n";
  request += "Connection: Keep-Alive\r\n";
  if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
  request += "\r\n\r\n";
  return request;
}

Text ResumeRequest(const AddressParts& parts, const Text& cookie, int64_t offset) {
  Text request = "GET /" + parts.requestPath + " HTTP/1.1\r\n";
  request += "Host: " + parts.hostValue + "\r\n";
  request += "Accept: */*\r\n";
  request += "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";
  request += "Range: bytes=" + IntegerToText(offset) + "-\r\n";
  request += "Pragma: no-cache\r\n";
  request += "Cache-Control: no-cache\r\n";
  request += "Connection: close";
  if (!cookie.empty()) request += "\r\nCookie: " + cookie + "\r\n";
  request += "\r\n\r\n";
  return request;
}

// A complete partial file becomes the target; an older target goes first, so it
// is only ever replaced by a complete copy.
void PromoteToTarget(const Text& partialPath, const Text& workingPath) {
  DeleteFile(workingPath);
  rename(FileSystemPath(partialPath).c_str(), FileSystemPath(workingPath).c_str());
}

// Closes the socket on every way out.
class SocketCloser {
 public:
  explicit SocketCloser(TcpSocket& socket) : socket_(socket) {}
  ~SocketCloser() { socket_.Close(); }
  SocketCloser(const SocketCloser&) = delete;
  SocketCloser& operator=(const SocketCloser&) = delete;

 private:
  TcpSocket& socket_;
};

// The partial file, opened once, every write at its end.
class PartialFile {
 public:
  PartialFile() = default;
  ~PartialFile() { Close(); }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  bool Open(const Text& path, bool truncate) {
    fd_ = open(FileSystemPath(path).c_str(),
               O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
    return fd_ >= 0;
  }
  bool Write(std::string_view bytes) { return fd_ >= 0 && WriteAll(fd_, bytes); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace

DownloadOutcome HttpDownload(TcpSocket& socket, const PictureRequest& request,
                             DownloadProgress& progress) {
  const Text& address = request.address;
  const Text targetPath = request.target.string();
  const bool renameIfExists = request.renameIfExists;
  const int32_t flushThreshold = request.flushThreshold;
  const bool sizeOnly = request.sizeOnly;
  const Text& cookie = request.cookie;
  ByteBuffer* data = request.data;
  const int receiveTimeoutSeconds = request.receiveTimeoutSeconds;
  auto fail = [](DownloadResult result) {
    DownloadOutcome outcome;
    outcome.result = result;
    return outcome;
  };
  auto ok = [] {
    DownloadOutcome outcome;
    outcome.result = DownloadResult::kOk;
    return outcome;
  };
  AddressParts parts;
  if (!SplitAddress(address, parts)) return fail(DownloadResult::kBadAddress);

  SocketCloser closer(socket);
  if (!socket.Create()) return fail(DownloadResult::kNoSocket);
  if (!socket.Bind(0)) return fail(DownloadResult::kBindFailed);
  if (!socket.Connect(parts.host, parts.port)) return fail(DownloadResult::kConnectFailed);

  // Memory mode touches no file, not even a partial file to resume.
  const bool memoryMode = targetPath.empty();
  Text workingPath = targetPath;
  if (!memoryMode && renameIfExists && FileExists(workingPath)) {
    workingPath = ChooseFreeName(workingPath, parts.lastSegment);
  }
  const Text partialPath = workingPath + ".tmp";
  const bool resuming = !memoryMode && FileExists(partialPath);
  // Nothing writes the partial file before the answer's header is handled, so its
  // size now is the offset asked for and the base of the counters.
  const int64_t partialSize = resuming ? std::max<int64_t>(FileSize(partialPath), 0) : 0;
  const Text wire =
      resuming ? ResumeRequest(parts, cookie, partialSize) : FreshRequest(parts, cookie);
  if (!socket.Send(wire)) return fail(DownloadResult::kSendFailed);

  const int64_t threshold = flushThreshold == 0 ? kDefaultFlushThreshold : flushThreshold;
  ByteBuffer block;
  ByteBuffer head;               // answer bytes until the header is complete
  ByteBuffer accumulator;        // body bytes after the first block not yet written out
  std::optional<Status> status;  // set once the status line has come and is accepted
  bool headerSeen = false;       // the block ending the header has been handled
  bool tooLong = false;          // more body bytes than announced
  bool writeFailed = false;
  int64_t total = 0;
  int64_t received = 0;
  PartialFile partial;

  auto writeOut = [&](std::string_view bytes) {
    if (memoryMode) {
      if (data != nullptr) data->append(bytes);
    } else if (!partial.Write(bytes)) {
      writeFailed = true;
    }
  };

  while (socket.Receive(block, receiveTimeoutSeconds)) {
    if (headerSeen) {
      if (received + static_cast<int64_t>(block.size()) > total) {
        if (memoryMode) accumulator += block;
        tooLong = true;
        break;
      }
      accumulator += block;
      if (static_cast<int64_t>(accumulator.size()) >= threshold) {
        writeOut(accumulator);
        accumulator.clear();
        if (writeFailed) break;
      }
      received += static_cast<int64_t>(block.size());
      progress.Set(progress.bytesTotal.load(), received);
      if (received == total) break;
      continue;
    }

    // The header may come in several blocks; gather them up to the blank line.
    head += block;
    if (!status) {
      const size_t lineEnd = head.find("\r\n");
      if (lineEnd == ByteBuffer::npos) {
        if (head.size() > kMaxHeaderBytes) return fail(DownloadResult::kBadAnswer);
        continue;
      }
      status = ClassifyStatus(std::string_view(head).substr(0, lineEnd), resuming);
      if (*status == Status::kRefused) return fail(DownloadResult::kBadAnswer);
    }
    const size_t blank = head.find(kBlankLine);
    if (blank == ByteBuffer::npos || blank + kBlankLine.size() > kMaxHeaderBytes) {
      if (head.size() > kMaxHeaderBytes) return fail(DownloadResult::kBadAnswer);
      continue;
    }
    const std::string_view header = std::string_view(head).substr(0, blank);
    const std::string_view body = std::string_view(head).substr(blank + kBlankLine.size());
    const int64_t length = ContentLength(header);

    // What the answer does with the partial bytes already held.
    int64_t base = 0;
    bool restart = false;
    if (resuming) {
      if (*status == Status::kRangeNotSatisfiable) {
        // Nothing is left to send: the partial file is complete when its size is
        // the resource's size.
        const int64_t resourceSize = RangeTotal(header);
        if (resourceSize < 0 || resourceSize != partialSize) {
          if (!sizeOnly) DeleteFile(partialPath);
          return fail(DownloadResult::kBadAnswer);
        }
        progress.Set(resourceSize, progress.bytesReceived.load());
        if (sizeOnly) return ok();
        progress.Set(progress.bytesTotal.load(), resourceSize);
        PromoteToTarget(partialPath, workingPath);
        return ok();
      }
      if (*status == Status::kPartialContent) {
        if (RangeStart(header) != partialSize) {
          if (!sizeOnly) DeleteFile(partialPath);
          return fail(DownloadResult::kBadAnswer);
        }
        base = partialSize;
      } else {
        restart = true;  // the server sent the whole resource
      }
    }
    total = base + length;
    progress.Set(total, progress.bytesReceived.load());
    if (sizeOnly) return ok();

    headerSeen = true;
    received = base + static_cast<int64_t>(body.size());
    if (received > total) {
      if (memoryMode && data != nullptr) *data = body;
      tooLong = true;
      break;
    }
    if (memoryMode) {
      if (data != nullptr) *data = body;
    } else if (!partial.Open(partialPath, restart) || !partial.Write(body)) {
      writeFailed = true;
      break;
    }
    progress.Set(progress.bytesTotal.load(), received);
    head.clear();
    if (received == total) break;
  }

  if (!accumulator.empty() && (memoryMode || (!tooLong && !writeFailed))) writeOut(accumulator);
  if (memoryMode) return ok();

  partial.Close();
  if (headerSeen && !tooLong && !writeFailed && FileSize(partialPath) == total) {
    PromoteToTarget(partialPath, workingPath);
    return ok();
  }
  DeleteFile(partialPath);
  return fail(DownloadResult::kIncomplete);
}

}  // namespace yj
