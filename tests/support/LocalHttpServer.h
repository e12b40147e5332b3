#pragma once
// A small HTTP server for tests on 127.0.0.1 with an ephemeral port. Each connection gets one
// answer from the handler, then the connection closes. It stops with the object, and by
// itself after a minute at the latest, so a failing test cannot leave it behind.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LocalHttpServer {
 public:
  struct Reply {
    Reply(int status = 200, std::string body = "", std::vector<std::string> headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers)) {}
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra lines, e.g. "Location: http://..."
    double delaySeconds = 0;           // before anything is sent
    bool chunked = false;              // no length: the body in chunks
    long long declaredLength = -1;     // a Content-Length other than the body's
    bool stallAfterHeaders = false;    // headers and the first body bytes, then silence
    double dripSeconds = 0;            // the body one byte at a time, this long apart
    bool keepSending = false;          // with declaredLength: that many bytes of filler as the
                                       // body (body unused), for as long as the client reads
    bool held = false;                 // nothing is sent until release() (or the server stops)
  };
  using Handler = std::function<Reply(const std::string& path)>;

  explicit LocalHttpServer(Handler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return mPort; }
  std::string url(const std::string& path) const;
  int requestCount() const { return mRequests.load(); }
  // Body bytes of keepSending answers handed to the connections so far: what the client read,
  // and at most the socket buffers' few megabytes more.
  long long bodyBytesSent() const { return mBodyBytes.load(); }
  // Stops listening now: later connections are refused, as with the network off.
  void stop();
  // Lets the held answers go, those waiting and those still to come.
  void release() { mReleased = true; }

  // A port on 127.0.0.1 where nothing listens.
  static int closedPort();

 private:
  void acceptLoop();
  void serve(int fd);
  bool sleepUnlessStopped(double seconds);

  Handler mHandler;
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStopping{false};
  std::atomic<bool> mReleased{false};
  std::atomic<int> mRequests{0};
  std::atomic<long long> mBodyBytes{0};
  std::thread mAcceptThread;
  std::mutex mMutex;
  std::vector<std::thread> mConnections;
};

}  // namespace testsupport
