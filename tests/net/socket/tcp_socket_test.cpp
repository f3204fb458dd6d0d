/*
 * Exercises TcpSocket over loopback. Covered are the handle life cycle (0 means empty, -1 means a
 * failed create), name lookup, connect deadlines and blocking mode, binding, calls on an empty
 * object, receive and send sizes and time-outs, SIGPIPE, UDP datagrams and WinsockSession.
 * Listener, ConnectedPair and UdpPair build the endpoints for the tests. Several tests change
 * process-wide state (the descriptor limit, descriptor 0, the signal mask, the SIGPIPE handler)
 * and put it back before asserting.
 */
#include "net/socket/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "net/socket/winsock_session.h"
#include "tests/net/socket/full_accept_queue.h"

namespace yj {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a wall-clock change cannot distort the time-out checks.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool DescriptorIsOpen(int fd) {
  // F_GETFD fails with -1 on a descriptor that is not open, which shows whether Close or Accept
  // really released it.
  return fcntl(fd, F_GETFD) != -1;
}

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // A fixed, repeating-free pattern (i = 7 gives (917 + 1) & 0xFF = 150), so lost, doubled or
  // reordered bytes fail the comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// A listening socket on 127.0.0.1 with a system-chosen port.
struct Listener {
  TcpSocket socket;
  uint16_t port = 0;

  Listener() {
    EXPECT_TRUE(socket.Create());
    EXPECT_TRUE(socket.Bind(0, "127.0.0.1"));
    EXPECT_TRUE(socket.Listen());
    std::string address;
    // Binding to port 0 lets the system choose, and LocalAddress reads back the port that was
    // actually assigned.
    EXPECT_TRUE(socket.LocalAddress(address, port));
  }
};

// A TCP connection over loopback: `client` connected by Connect, `server`
// accepted by Accept.
class ConnectedPair : public ::testing::Test {
 protected:
  // The listener already exists as a member when SetUp runs, so Connect completes and Accept takes
  // that queued connection into `server`.
  void SetUp() override {
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.port));
    ASSERT_TRUE(listener.socket.Accept(server));
  }

  Listener listener;
  TcpSocket client;
  TcpSocket server;
};

// 0 marks an object with no socket. Close on such an object, or a second Close, leaves 0 and
// touches no descriptor.
TEST(TcpSocketLifecycle, NewObjectHoldsNoSocketAndCloseTwiceDoesNothing) {
  TcpSocket socket;
  EXPECT_EQ(socket.Handle(), 0);
  socket.Close();
  EXPECT_EQ(socket.Handle(), 0);

  ASSERT_TRUE(socket.Create());
  const int fd = socket.Handle();
  EXPECT_GT(fd, 0);
  EXPECT_EQ(socket.Handle(), fd) << "Handle() without argument changes nothing";
  socket.Close();
  EXPECT_EQ(socket.Handle(), 0);
  EXPECT_FALSE(DescriptorIsOpen(fd));
  socket.Close();
  EXPECT_EQ(socket.Handle(), 0);
}

TEST(TcpSocketLifecycle, FailedCreateLeavesMinusOneAndCloseLeavesItAlone) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  none.rlim_cur = 0;
  // A soft limit of 0 open files makes socket() fail with EMFILE. The limit is restored before any
  // EXPECT, so a failure cannot leave the process unable to open files.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  TcpSocket socket;
  const bool created = socket.Create();
  // Read right after Create, before setrlimit runs.
  const int error = TcpSocket::LastError();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_FALSE(created);
  // A failed create holds -1, which is different from the empty value 0.
  EXPECT_EQ(socket.Handle(), -1);
  EXPECT_EQ(error, EMFILE);
  socket.Close();
  EXPECT_EQ(socket.Handle(), -1);
}  // the destructor must not close descriptor -1 either

TEST(TcpSocketLifecycle, DescriptorZeroIsNeverKeptAsAHandle) {
  const int savedInput = dup(0);
  const bool inputWasOpen = savedInput >= 0;
  // With descriptor 0 closed it is the lowest free number, so socket() would get 0. Because Handle
  // 0 means empty, Create must still end up with a handle greater than 0.
  if (inputWasOpen) close(0);
  TcpSocket socket;
  const bool created = socket.Create();
  const int handle = socket.Handle();
  socket.Close();
  if (inputWasOpen) {
    // Puts standard input back before asserting, so a failure cannot leave it closed.
    dup2(savedInput, 0);
    close(savedInput);
  }
  EXPECT_TRUE(created);
  EXPECT_GT(handle, 0);
}

// Handle(fd) closes the descriptor held before and adopts fd. Adopting the descriptor it already
// holds must not close it.
TEST(TcpSocketLifecycle, HandleWithArgumentClosesTheOldSocketAndAdoptsTheNew) {
  TcpSocket socket;
  ASSERT_TRUE(socket.Create());
  const int old = socket.Handle();
  const int adopted = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(adopted, 0);
  EXPECT_EQ(socket.Handle(adopted), adopted);
  EXPECT_FALSE(DescriptorIsOpen(old));
  EXPECT_EQ(socket.Handle(adopted), adopted) << "adopting the held socket keeps it open";
  EXPECT_TRUE(DescriptorIsOpen(adopted));
}

// A move leaves the source at 0. A move assignment closes the descriptor the target held before.
TEST(TcpSocketLifecycle, MovedFromObjectHoldsNothing) {
  TcpSocket first;
  ASSERT_TRUE(first.Create());
  const int fd = first.Handle();
  TcpSocket second(std::move(first));
  EXPECT_EQ(first.Handle(), 0);
  EXPECT_EQ(second.Handle(), fd);
  TcpSocket third;
  ASSERT_TRUE(third.Create());
  const int replaced = third.Handle();
  third = std::move(second);
  EXPECT_EQ(third.Handle(), fd);
  EXPECT_FALSE(DescriptorIsOpen(replaced));
}

// Copy of an empty object gives 0 and copy of a failed one gives -1.
TEST(TcpSocketLifecycle, CopyOfClosedOrFailedObjectKeepsItsValue) {
  TcpSocket none;
  EXPECT_EQ(none.Copy().Handle(), 0);
  TcpSocket failed;
  failed.Handle(-1);
  EXPECT_EQ(failed.Copy().Handle(), -1);
}

// The copy has its own descriptor for the same connection, so closing the original does not end
// the connection.
TEST_F(ConnectedPair, CopyOwnsItsOwnDescriptorForTheSameConnection) {
  TcpSocket copy = client.Copy();
  ASSERT_GT(copy.Handle(), 0);
  EXPECT_NE(copy.Handle(), client.Handle());
  client.Close();
  ASSERT_TRUE(copy.Send("through the copy"));
  std::string bytes;
  ASSERT_TRUE(server.Receive(bytes, 5));
  EXPECT_EQ(bytes, "through the copy");
}

// The .invalid domain never resolves, and an empty host doesn't either. Both Connect and SendTo
// report kErrorInvalidArgument, and SendTo returns 0.
TEST(TcpSocketResolve, UnresolvableHostFailsWithInvalidArgument) {
  for (const char* host : {"no-such-host.invalid", ""}) {
    SCOPED_TRACE(host);
    TcpSocket socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect(host, 80));
    EXPECT_EQ(TcpSocket::LastError(), kErrorInvalidArgument);
    std::string peer = "unchanged";
    uint16_t port = 1;
    // Because no connection was attempted, PeerAddress fails and also clears `peer`.
    EXPECT_FALSE(socket.PeerAddress(peer, port)) << "no connection was attempted";
    EXPECT_EQ(peer, "");

    TcpSocket udp;
    ASSERT_TRUE(udp.Create(true));
    EXPECT_EQ(udp.SendTo("x", host, 9), 0);
    EXPECT_EQ(TcpSocket::LastError(), kErrorInvalidArgument);
  }
}

TEST(TcpSocketResolve, LastErrorBelongsToTheCallingThread) {
  TcpSocket socket;
  ASSERT_TRUE(socket.Create());
  EXPECT_FALSE(socket.Connect("no-such-host.invalid", 80));
  int otherThreadError = -1;
  // A new thread sees 0, so an error in one thread is never read by another.
  std::thread([&] { otherThreadError = TcpSocket::LastError(); }).join();
  EXPECT_EQ(otherThreadError, 0);
  EXPECT_EQ(TcpSocket::LastError(), kErrorInvalidArgument);
}

TEST(TcpSocketResolve, NameAndDottedAddressBothConnect) {
  Listener listener;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    TcpSocket socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_TRUE(socket.Connect(host, listener.port));
    std::string peer;
    uint16_t port = 0;
    ASSERT_TRUE(socket.PeerAddress(peer, port));
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_EQ(port, listener.port);
    TcpSocket accepted;
    // Accepting each connection keeps the listen backlog from filling up across the loop.
    EXPECT_TRUE(listener.socket.Accept(accepted));
  }
}

TEST(TcpSocketConnect, RefusedConnectionReportsTheSystemError) {
  uint16_t port = 0;
  {
    // The listener closes at the end of the block, so nothing listens on the port and the connect
    // is refused.
    Listener gone;  // a port that was just free and is closed again
    port = gone.port;
  }
  TcpSocket socket;
  ASSERT_TRUE(socket.Create());
  EXPECT_FALSE(socket.Connect("127.0.0.1", port));
  EXPECT_EQ(TcpSocket::LastError(), ECONNREFUSED);
}

// A non-blocking socket adopted through Handle connects in the background;
// Connect waits for the outcome.
TEST(TcpSocketConnect, AdoptedNonBlockingSocketWaitsForTheOutcome) {
  Listener listener;
  uint16_t closedPort = 0;
  {
    Listener gone;
    closedPort = gone.port;
  }
  struct Case {
    uint16_t port;
    bool connects;
  };
  for (const Case& c : {Case{listener.port, true}, Case{closedPort, false}}) {
    SCOPED_TRACE(c.port);
    TcpSocket socket;
    socket.Handle(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    ASSERT_GT(socket.Handle(), 0);
    EXPECT_EQ(socket.Connect("127.0.0.1", c.port), c.connects);
    if (c.connects) {
      // Even on success, LastError still shows kErrorWouldBlock from the non-blocking start.
      EXPECT_EQ(TcpSocket::LastError(), kErrorWouldBlock);
    } else {
      EXPECT_EQ(TcpSocket::LastError(), ECONNREFUSED);
    }
  }
}

TEST(TcpSocketConnect, ConnectionThatIsNeverAnsweredEndsAtTheDeadline) {
  // The queue's port takes no more connections, so a connect to it is never answered.
  test::FullAcceptQueue queue;
  if (!queue.full()) GTEST_SKIP() << "this system does not drop SYNs to a full accept queue";
  for (const bool adoptedNonBlocking : {false, true}) {
    SCOPED_TRACE(adoptedNonBlocking);
    TcpSocket socket;
    if (adoptedNonBlocking) {
      socket.Handle(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    } else {
      ASSERT_TRUE(socket.Create());
    }
    const int flagsBefore = fcntl(socket.Handle(), F_GETFL);
    const auto start = Clock::now();
    // The third argument is a one-second deadline, so the call should end with ETIMEDOUT between
    // 0.9 s and 3 s.
    EXPECT_FALSE(socket.Connect("127.0.0.1", queue.port(), 1));
    EXPECT_EQ(TcpSocket::LastError(), ETIMEDOUT);
    EXPECT_GE(SecondsSince(start), 0.9);
    EXPECT_LT(SecondsSince(start), 3.0);
    // Checked on both a socket from Create and an adopted non-blocking one.
    EXPECT_EQ(fcntl(socket.Handle(), F_GETFL), flagsBefore) << "blocking mode as it was";
  }
}

TEST(TcpSocketConnect, CreatedSocketIsBlockingAgainAfterConnecting) {
  Listener listener;
  TcpSocket socket;
  ASSERT_TRUE(socket.Create());
  ASSERT_TRUE(socket.Connect("127.0.0.1", listener.port));
  EXPECT_EQ(fcntl(socket.Handle(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(TcpSocketBind, PortZeroLetsTheSystemPickAndNoAddressMeansEveryAddress) {
  struct Case {
    const char* address;
    const char* reported;
  };
  // An empty address binds to every address and is reported as 0.0.0.0.
  for (const Case& c : {Case{"", "0.0.0.0"}, Case{"127.0.0.1", "127.0.0.1"}}) {
    SCOPED_TRACE(c.address);
    TcpSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Bind(0, c.address));
    std::string address;
    uint16_t port = 0;
    ASSERT_TRUE(socket.LocalAddress(address, port));
    EXPECT_EQ(address, c.reported);
    EXPECT_NE(port, 0);
  }
}

TEST(TcpSocketBind, AddressThatIsNotDottedIsRefusedWithoutBinding) {
  // Only a dotted IPv4 address with four parts in range and nothing extra is accepted. A name,
  // three parts, an octet of 300 or a trailing space is refused.
  for (const char* address : {"localhost", "1.2.3", "300.1.1.1", "127.0.0.1 "}) {
    SCOPED_TRACE(address);
    TcpSocket socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Bind(0, address));
    EXPECT_EQ(TcpSocket::LastError(), kErrorInvalidArgument);
    std::string local;
    uint16_t port = 1;
    ASSERT_TRUE(socket.LocalAddress(local, port));
    // Port 0 after a successful LocalAddress shows that no bind took place.
    EXPECT_EQ(port, 0) << "still unbound";
  }
}

// With handle 0 every call fails without creating a socket, and each output is cleared: bytes,
// address and port.
TEST(TcpSocketNoSocket, OperationsOnAnEmptyObjectFail) {
  TcpSocket socket;
  std::string bytes = "old";
  EXPECT_FALSE(socket.Send("x", 1));
  EXPECT_FALSE(socket.Receive(bytes, 1));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(socket.Listen());
  EXPECT_FALSE(socket.EnableBroadcast());
  EXPECT_FALSE(socket.Bind(0));
  std::string address = "old";
  uint16_t port = 7;
  EXPECT_FALSE(socket.LocalAddress(address, port));
  EXPECT_EQ(address, "");
  EXPECT_EQ(port, 0);
  address = "old";
  port = 7;
  EXPECT_EQ(socket.ReceiveFrom(address, port, 1), "");
  EXPECT_EQ(address, "") << "a failed receive clears the sender";
  EXPECT_EQ(port, 0);
  TcpSocket into;
  EXPECT_FALSE(socket.Accept(into));
  EXPECT_EQ(socket.Handle(), 0);
}

TEST_F(ConnectedPair, AddressesOfBothEndsMatch) {
  std::string clientLocal, serverPeer, serverLocal;
  uint16_t clientLocalPort = 0, serverPeerPort = 0, serverLocalPort = 0;
  ASSERT_TRUE(client.LocalAddress(clientLocal, clientLocalPort));
  ASSERT_TRUE(server.PeerAddress(serverPeer, serverPeerPort));
  ASSERT_TRUE(server.LocalAddress(serverLocal, serverLocalPort));
  EXPECT_EQ(clientLocal, "127.0.0.1");
  EXPECT_EQ(serverPeer, "127.0.0.1");
  // The client's ephemeral port is the peer port the server sees.
  EXPECT_EQ(serverPeerPort, clientLocalPort);
  EXPECT_EQ(serverLocalPort, listener.port);
}

// A second client is queued so the accept has a connection to take into an object that already
// holds a socket.
TEST_F(ConnectedPair, AcceptClosesWhatTheTargetHeld) {
  TcpSocket second;
  ASSERT_TRUE(second.Create());
  ASSERT_TRUE(second.Connect("127.0.0.1", listener.port));
  TcpSocket into;
  ASSERT_TRUE(into.Create());
  const int old = into.Handle();
  ASSERT_TRUE(listener.socket.Accept(into));
  EXPECT_NE(into.Handle(), old);
  EXPECT_FALSE(DescriptorIsOpen(old));
}

TEST_F(ConnectedPair, ReceiveHandsBackAtMost8191BytesAndTheRestLater) {
  const std::string sent = Pattern(20000);
  ASSERT_TRUE(server.Send(sent));
  std::string gathered;
  std::string block;
  bool first = true;
  // 20000 bytes need at least three reads (8191 + 8191 + 3618).
  while (gathered.size() < sent.size() && client.Receive(block, 5)) {
    if (first) {
      // everything is waiting in the socket already; one read takes the maximum
      EXPECT_EQ(block.size(), kReceiveBlockBytes);
      first = false;
    }
    EXPECT_LE(block.size(), kReceiveBlockBytes);
    gathered += block;
  }
  EXPECT_EQ(gathered, sent);
}

TEST_F(ConnectedPair, ReceiveAfterThePeerClosedFailsAtOnceWithAnEmptyBuffer) {
  server.Close();
  std::string bytes = "left over";
  const auto start = Clock::now();
  // The peer's close ends Receive at once with false instead of waiting out the time-out, and the
  // buffer is emptied.
  EXPECT_FALSE(client.Receive(bytes));  // default 15-second wait
  EXPECT_LT(SecondsSince(start), 10.0) << "did not wait for the time-out";
  EXPECT_EQ(bytes, "");
}

TEST_F(ConnectedPair, ReceiveTimesOutAfterTheGivenSecondsAndLosesNothing) {
  std::string bytes = "left over";
  const auto start = Clock::now();
  EXPECT_FALSE(client.Receive(bytes, 1));
  EXPECT_GE(SecondsSince(start), 0.9);
  EXPECT_EQ(bytes, "");
  // Data that arrives after a time-out is still delivered, so the time-out dropped neither the
  // connection nor any bytes.
  ASSERT_TRUE(server.Send("late"));
  ASSERT_TRUE(client.Receive(bytes, 5));
  EXPECT_EQ(bytes, "late");
}

TEST_F(ConnectedPair, ReceiveIntoTakesWhatIsWaitingUpToTheCapacity) {
  const std::string sent = Pattern(100000);
  ASSERT_TRUE(server.Send(sent));
  // Closing the sender after Send makes the loop end at the 0 that ReceiveInto returns for end of
  // stream, once all 100000 bytes are read.
  server.Close();
  std::vector<char> buffer(64 * 1024);
  std::string gathered;
  long got;
  while ((got = client.ReceiveInto(buffer.data(), buffer.size(), 5)) > 0) {
    EXPECT_LE(static_cast<size_t>(got), buffer.size());
    gathered.append(buffer.data(), static_cast<size_t>(got));
  }
  EXPECT_EQ(got, 0) << "the peer's close reads as 0";
  EXPECT_EQ(gathered, sent);
}

TEST_F(ConnectedPair, ReceiveIntoTimesOutWithETimedOut) {
  char buffer[16];
  const auto start = Clock::now();
  // A time-out gives -1 with ETIMEDOUT, which is different from the 0 of a closed peer.
  EXPECT_EQ(client.ReceiveInto(buffer, sizeof buffer, 1), -1);
  EXPECT_EQ(TcpSocket::LastError(), ETIMEDOUT);
  EXPECT_GE(SecondsSince(start), 0.9);
}

TEST_F(ConnectedPair, SendOfALargeBufferCompletesThroughSeveralCalls) {
  // Far more than the socket buffers hold, so send() takes it in pieces while
  // the other end reads.
  const std::string sent = Pattern(16 * 1024 * 1024 + 3);
  std::string gathered;
  // Without this reader Send would block for good once the socket buffers are full.
  std::thread reader([&] {
    std::string block;
    while (gathered.size() < sent.size() && server.Receive(block, 5)) gathered += block;
  });
  EXPECT_TRUE(client.Send(sent));
  reader.join();
  // EXPECT_TRUE instead of EXPECT_EQ, so a failure doesn't print 16 MB of bytes.
  EXPECT_TRUE(gathered == sent);
  EXPECT_TRUE(client.Send("")) << "an empty buffer sends nothing and succeeds";
}

TEST_F(ConnectedPair, WritingToAClosedPeerNeverRaisesSigpipe) {
  // Block SIGPIPE on this thread: a raised one stays pending where we can see it.
  sigset_t pipe, previous;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipe, &previous), 0);

  server.Close();
  bool failed = false;
  const std::string chunk = Pattern(64 * 1024);
  // The first chunks can still be queued before the peer's reset comes back, so sending is
  // repeated until one Send fails.
  for (int i = 0; i < 100 && !failed; ++i) failed = !client.Send(chunk, 1);
  const int error = TcpSocket::LastError();

  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  const bool raised = sigismember(&pending, SIGPIPE) == 1;
  if (raised) {
    timespec zero{};
    // Takes the pending SIGPIPE with a zero wait so that restoring the mask does not deliver it
    // and end the process.
    sigtimedwait(&pipe, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  EXPECT_TRUE(failed);
  // EPIPE or ECONNRESET, depending on when the reset was seen.
  EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
  EXPECT_FALSE(raised);
}

class UdpPair : public ::testing::Test {
 protected:
  // Both UDP sockets are bound to loopback ports, so ReceiveFrom can report the sender's exact
  // port for comparison.
  void SetUp() override {
    ASSERT_TRUE(receiver.Create(true));
    ASSERT_TRUE(receiver.Bind(0, "127.0.0.1"));
    std::string address;
    ASSERT_TRUE(receiver.LocalAddress(address, receiverPort));
    ASSERT_TRUE(sender.Create(true));
    ASSERT_TRUE(sender.Bind(0, "127.0.0.1"));
    ASSERT_TRUE(sender.LocalAddress(address, senderPort));
  }

  TcpSocket receiver;
  TcpSocket sender;
  uint16_t receiverPort = 0;
  uint16_t senderPort = 0;
};

TEST_F(UdpPair, DatagramArrivesWithItsSender) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    // The explicit length keeps the embedded NUL, so all 11 bytes must arrive.
    const std::string datagram("hello\0world", 11);
    EXPECT_EQ(sender.SendTo(datagram, host, receiverPort), 11);
    std::string from;
    uint16_t fromPort = 0;
    EXPECT_EQ(receiver.ReceiveFrom(from, fromPort, 5), datagram);
    EXPECT_EQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, senderPort);
  }
}

TEST_F(UdpPair, EmptyDatagramGivesAnEmptyResultWithTheSender) {
  // An empty datagram makes SendTo return 0, the same value as a failed send.
  EXPECT_EQ(sender.SendTo("", "127.0.0.1", receiverPort), 0);
  std::string from = "old";
  uint16_t fromPort = 0;
  EXPECT_EQ(receiver.ReceiveFrom(from, fromPort, 5), "");
  // Unlike a time-out, an empty datagram still fills in the sender.
  EXPECT_EQ(from, "127.0.0.1");
  EXPECT_EQ(fromPort, senderPort);
}

TEST_F(UdpPair, ReceiveFromTimeOutLeavesTheOutputsAsTheyWere) {
  std::string from = "keep me";
  uint16_t fromPort = 4242;
  const auto start = Clock::now();
  // A time-out leaves address and port unchanged, while a call on an empty object clears them.
  EXPECT_EQ(receiver.ReceiveFrom(from, fromPort, 1), "");
  EXPECT_GE(SecondsSince(start), 0.9);
  EXPECT_EQ(from, "keep me");
  EXPECT_EQ(fromPort, 4242);
}

TEST_F(UdpPair, BroadcastCanBeEnabled) {
  EXPECT_TRUE(sender.EnableBroadcast());
  int value = 0;
  socklen_t length = sizeof value;
  // Reads SO_BROADCAST back from the system instead of trusting the return value.
  ASSERT_EQ(getsockopt(sender.Handle(), SOL_SOCKET, SO_BROADCAST, &value, &length), 0);
  EXPECT_EQ(value, 1);
}

TEST(WinsockSessionTest, StartSucceedsAndLeavesSigpipeHarmless) {
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &saved), 0);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  // Resetting SIGPIPE to the default first means that SIG_IGN afterwards can only come from the
  // session.
  ASSERT_EQ(sigaction(SIGPIPE, &standard, nullptr), 0);

  WinsockSession session;
  // StartResult is already 0 right after construction and stays 0 after Start and in a copy.
  EXPECT_EQ(session.StartResult(), 0);
  session.Start();
  EXPECT_EQ(session.StartResult(), 0);
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  WinsockSession copy = session;
  EXPECT_EQ(copy.StartResult(), 0);

  // Puts back the SIGPIPE handler the process had before.
  sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace
}  // namespace yj
