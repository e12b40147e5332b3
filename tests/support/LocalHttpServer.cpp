/*
 * Serves scripted HTTP answers, including slow, broken and endless ones, to a client under test.
 * One thread accepts connections and starts a further thread for each, which reads the request
 * head, asks the handler for a reply and sends it in the manner the reply's fields choose. The
 * waiting loops poll in short slices and check a shared stop flag, so that stopping does not
 * depend on the client. The threads use the object's members, so the destructor joins them before
 * those go.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testsupport {
namespace {

constexpr double kLifetimeSeconds = 60;

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// send may take only part of the data, so this repeats from the first unsent byte. MSG_NOSIGNAL
// turns a closed peer into an error result instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += std::size_t(n);
  }
  return true;
}

int listenOn(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the system choose a free port; getsockname below finds out which one.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : mHandler(std::move(handler)) {
  mListen = listenOn(mPort);
  // The thread starts only with a valid socket. If listening failed, the port stays 0 and there is
  // no thread to join.
  if (mListen >= 0) mAcceptThread = std::thread([this]() { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  // stop() joins the accept thread first, so no connection can be added after the list is swapped
  // out. The same flag makes the connection threads leave their waits.
  stop();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    connections.swap(mConnections);
  }
  for (std::thread& t : connections) t.join();
}

void LocalHttpServer::stop() {
  mStopping = true;
  // The join comes before the close, because the accept loop still polls the descriptor. A second
  // call, such as the destructor's after a test's own, finds nothing left to do.
  if (mAcceptThread.joinable()) mAcceptThread.join();
  if (mListen >= 0) {
    ::close(mListen);
    mListen = -1;
  }
}

int LocalHttpServer::closedPort() {
  int port = 0;
  // Binding finds a free port and closing gives it up again, so the port is only known to have
  // been free at that moment.
  int fd = listenOn(port);
  if (fd >= 0) ::close(fd);
  return port;
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

// Sleeps in slices of 10 ms to notice a stop soon. False means the server is stopping and the
// caller should give up its answer.
bool LocalHttpServer::sleepUnlessStopped(double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (mStopping) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !mStopping;
}

void LocalHttpServer::acceptLoop() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLifetimeSeconds);
  while (!mStopping && std::chrono::steady_clock::now() < deadline) {
    pollfd p{mListen, POLLIN, 0};
    // The 20 ms limit brings the loop back to its stop and deadline checks when no client comes.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mMutex);
    mConnections.emplace_back([this, fd]() { serve(fd); });
  }
}

void LocalHttpServer::serve(int fd) {
  std::string request;
  char buffer[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Reads up to the blank line that ends the headers, or to 64 KB, for at most ten seconds. A
  // request body is not waited for.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    if (mStopping || std::chrono::steady_clock::now() > deadline) {
      ::close(fd);
      return;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    request.append(buffer, std::size_t(n));
  }
  // Connections that close or time out before this point are not counted.
  ++mRequests;
  std::string path;
  const std::size_t space = request.find(' ');
  // Takes what lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6, so two
  // characters from 4 give "/a".
  if (space != std::string::npos) path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
  // Runs on this connection's thread, so a handler that changes shared data must guard it against
  // parallel requests.
  Reply reply = mHandler(path);
  while (reply.held && !mReleased) {
    if (!sleepUnlessStopped(0.005)) {
      ::close(fd);
      return;
    }
  }
  if (reply.delaySeconds > 0 && !sleepUnlessStopped(reply.delaySeconds)) {
    ::close(fd);
    return;
  }
  // From here the first matching branch wins: a chunked reply ignores the drip, stall and length
  // fields.
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  head += "Connection: close\r\n";
  for (const std::string& h : reply.headers) head += h + "\r\n";
  if (reply.chunked) {
    head += "Transfer-Encoding: chunked\r\n\r\n";
    bool ok = sendAll(fd, head);
    // A body of 1200 bytes goes out as chunks of 500, 500 and 200, each led by its size in hex
    // (1f4, 1f4, c8).
    for (std::size_t at = 0; ok && at < reply.body.size(); at += 500) {
      std::string piece = reply.body.substr(at, 500);
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
      ok = sendAll(fd, size + piece + "\r\n");
    }
    // The chunk of size zero tells the client that the body is complete.
    if (ok) sendAll(fd, "0\r\n\r\n");
  } else if (reply.dripSeconds > 0) {
    // Never silent long enough to count as stalled, and never done.
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    bool ok = sendAll(fd, head);
    for (std::size_t at = 0; ok && at < reply.body.size(); ++at) {
      ok = sleepUnlessStopped(reply.dripSeconds) && sendAll(fd, reply.body.substr(at, 1));
    }
  } else if (reply.stallAfterHeaders) {
    // Promises 1000 bytes more than it sends, so the client goes on waiting for the rest.
    head += "Content-Length: " + std::to_string(reply.body.size() + 1000) + "\r\n\r\n";
    sendAll(fd, head + reply.body);
    sleepUnlessStopped(kLifetimeSeconds);
  } else if (reply.keepSending && reply.declaredLength >= 0) {
    head += "Content-Length: " + std::to_string(reply.declaredLength) + "\r\n\r\n";
    bool ok = sendAll(fd, head);
    const std::string filler(65536, 'x');
    for (long long left = reply.declaredLength; ok && left > 0 && !mStopping;) {
      // The last piece is cut to what is left: a length of 70000 goes out as 65536 and 4464 bytes.
      const std::size_t n = std::size_t(std::min<long long>(left, (long long)filler.size()));
      ok = sendAll(fd, filler.substr(0, n));
      if (ok) {
        mBodyBytes += (long long)n;
        left -= (long long)n;
      }
    }
  } else {
    // A declared length may differ from the body's; 10 with a 4-byte body makes the answer end 6
    // bytes early.
    long long length = reply.declaredLength >= 0 ? reply.declaredLength : (long long)reply.body.size();
    head += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    sendAll(fd, head + reply.body);
  }
  ::shutdown(fd, SHUT_WR);
  // Let the client read to the end before the socket goes.
  for (int i = 0; i < 100 && !mStopping; ++i) {
    pollfd p{fd, POLLIN, 0};
    // Closing a socket with unread input can reset the connection and lose the answer's tail. So
    // input is drained until the client closes, or for 100 rounds at most.
    if (::poll(&p, 1, 10) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
  }
  ::close(fd);
}

}  // namespace testsupport
