// An IPv4 socket handle with the operations of a TCP client and server and of a
// UDP endpoint, each reporting success by its result.
//
// The handle is 0 when no socket is held, -1 after a failed Create. Waits are
// poll() on the one socket with whole-second time-outs (so any descriptor number
// works); Receive reads at most 8191 bytes, ReceiveInto as many as the caller's
// buffer holds. Connect never waits longer than its time-out. A write to a peer that has gone never
// raises SIGPIPE. Errors stay readable on the failing thread through LastError():
// the errno of the last failing call, or 10022 (invalid argument) for a host that
// does not resolve or a Bind address that is not dotted IPv4, set without
// touching the network, or 10035 (would block) while a non-blocking Connect is
// waited for, or ETIMEDOUT when a wait ran out.
#pragma once

#include <cstdint>

#include "text/text_operations.h"

namespace yj {

inline constexpr int kErrorInvalidArgument = 10022;
inline constexpr int kErrorWouldBlock = 10035;
inline constexpr int kDefaultSocketTimeoutSeconds = 15;
inline constexpr size_t kReceiveBlockBytes = 8191;

class TcpSocket {
 public:
  TcpSocket() = default;
  ~TcpSocket();  // closes a socket still held
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;

  // A second object for the same connection. It holds its own duplicate of the
  // descriptor, so each object closes only what it owns.
  TcpSocket Copy() const;

  bool Create(bool udp = false);
  bool Bind(uint16_t port, const std::string& address = {});
  // Waits at most `timeoutSeconds` for the connection, whether the socket is
  // blocking or not; a blocking socket is blocking again afterwards.
  bool Connect(const std::string& host, uint16_t port,
               int timeoutSeconds = kDefaultSocketTimeoutSeconds);
  void Close();
  bool Send(std::string_view bytes, int timeoutSeconds = kDefaultSocketTimeoutSeconds);
  bool Receive(std::string& bytes, int timeoutSeconds = kDefaultSocketTimeoutSeconds);
  // Bulk reading into the caller's buffer: whatever is waiting, up to
  // `capacity` bytes, after a wait of up to `timeoutSeconds` for the first one.
  // Returns the count, 0 when the peer has closed, -1 on failure (LastError is
  // ETIMEDOUT when nothing came in time).
  long ReceiveInto(char* into, size_t capacity, int timeoutSeconds = kDefaultSocketTimeoutSeconds);
  bool Listen();
  int Handle() const { return handle_; }
  int Handle(int newHandle);
  bool Accept(TcpSocket& into);
  long SendTo(std::string_view bytes, const std::string& host, uint16_t port);
  std::string ReceiveFrom(std::string& fromAddress, uint16_t& fromPort,
                          int timeoutSeconds = kDefaultSocketTimeoutSeconds);
  bool LocalAddress(std::string& address, uint16_t& port) const;
  bool PeerAddress(std::string& address, uint16_t& port) const;
  bool EnableBroadcast();
  static int LastError();

 private:
  int handle_ = 0;
};

}  // namespace yj
