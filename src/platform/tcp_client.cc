/*
 * Resolves a host, tries its addresses in turn with a non-blocking connect limited by connect_ms,
 * then sends the request and reads the reply against one deadline of reply_ms. Socket closes its
 * descriptor when it goes out of scope, so ConnectOne hands back a duplicate that TcpExchange
 * wraps in its own Socket. WaitForSocket turns every wait into a poll against an absolute
 * steady-clock deadline.
 */
#include "platform/tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace dodu::platform {
namespace {

// Owns one descriptor and closes it on destruction; copying is deleted so that no two owners close
// the same descriptor. A negative descriptor is never closed.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A steady clock, so deadlines do not move when the wall clock is changed.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for `events` on `fd` until `deadline_ms`; false when the time ran out.
bool WaitForSocket(int fd, short events, int64_t deadline_ms) {
  for (;;) {
    // The time left is recomputed on each pass, so a poll interrupted by EINTR and retried never
    // waits past the deadline; with the deadline at 5000 and now at 4990, the poll gets 10 ms.
    const int64_t left = deadline_ms - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// On success out_fd holds a new descriptor the caller owns. On failure out_fd is left as it was,
// and the guard closes the socket.
Status ConnectOne(const addrinfo& ai, int timeout_ms, int& out_fd) {
  int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return Status::IoError(std::string("socket: ") + std::strerror(errno));
  Socket guard(fd);
  const int flags = ::fcntl(fd, F_GETFL, 0);
  (void)::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // A non-blocking connect normally answers EINPROGRESS; completion shows as writability, and
  // SO_ERROR then says whether it succeeded.
  if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return Status::IoError(std::string("connect: ") + std::strerror(errno));
    if (!WaitForSocket(fd, POLLOUT, NowMs() + timeout_ms)) return Status::IoError("connect: timed out");
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      // err still zero here means getsockopt itself failed, so errno is reported instead.
      return Status::IoError(std::string("connect: ") + std::strerror(err != 0 ? err : errno));
    }
  }
  // The duplicate shares the open file, O_NONBLOCK included, but not FD_CLOEXEC, which is why it
  // is set again below.
  out_fd = ::dup(fd);  // the guard closes its own copy
  if (out_fd < 0) return Status::IoError(std::string("dup: ") + std::strerror(errno));
  (void)::fcntl(out_fd, F_SETFD, FD_CLOEXEC);
  return Status::Ok();
}

}  // namespace

Result<std::string> TcpExchange(const std::string& host, int port, std::string_view request,
                                const TcpLimits& limits) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  // Any resolver failure is reported as NotFound.
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0) {
    return Status::NotFound(host + ": " + ::gai_strerror(rc));
  }
  int fd = -1;
  Status last = Status::IoError(host + ": no address");
  // Stops at the first address that connects; last keeps the latest failure for the message.
  for (addrinfo* ai = list; ai != nullptr && fd < 0; ai = ai->ai_next) {
    last = ConnectOne(*ai, limits.connect_ms, fd);
  }
  ::freeaddrinfo(list);
  if (fd < 0) return Status::IoError(host + ": " + last.message());
  Socket sock(fd);

  // One deadline covers both sending the request and receiving the reply.
  const int64_t deadline = NowMs() + limits.reply_ms;
  size_t sent = 0;
  while (sent < request.size()) {
    if (!WaitForSocket(fd, POLLOUT, deadline)) return Status::IoError(host + ": send timed out");
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Status::IoError(host + ": send: " + std::strerror(errno));
    }
    sent += static_cast<size_t>(n);
  }

  std::string reply;
  char buf[2048];
  while (reply.size() < limits.max_bytes) {
    if (!WaitForSocket(fd, POLLIN, deadline)) break;
    // Each read is capped so the reply never passes max_bytes; with 8000 allowed and 7000 read, at
    // most 1000 are asked for.
    const size_t want = std::min(sizeof buf, limits.max_bytes - reply.size());
    const ssize_t n = ::recv(fd, buf, want, 0);
    if (n == 0) break;  // the server closed: the reply is complete
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // An error after some data has come ends the read and keeps what arrived.
      if (reply.empty()) return Status::IoError(host + ": recv: " + std::strerror(errno));
      break;
    }
    reply.append(buf, static_cast<size_t>(n));
  }
  if (reply.empty()) return Status::IoError(host + ": no reply in time");
  return reply;
}

}  // namespace dodu::platform
