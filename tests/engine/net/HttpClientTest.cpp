// The shared HTTP client against servers on loopback: statuses and bodies, delivery on the
// main thread, a server that is slow, stalls or is not there, the body cap, redirects and
// the links it refuses, cancelling at shutdown, and TLS peers that must be verified.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NetFixture.h"
#include "tests/support/PortedChild.h"
#include "tests/support/WaitFor.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using testsupport::LocalHttpServer;
using Reply = LocalHttpServer::Reply;

// One answer as the callback saw it, copied out so that a test can look at it after the callback
// has returned. The default values read as a failure with no body.
struct Got {
  bool succeed = false;
  long code = 0;
  std::string body;
  std::thread::id thread;
};

class HttpClientTest : public testsupport::NetFixture {
 protected:
  // Looks the client up on each use instead of keeping a pointer: some tests below destroy it, and
  // a kept pointer would dangle.
  HttpClient* client() { return HttpClient::getInstance(); }

  // Sends a GET and keeps what comes back.
  std::shared_ptr<std::optional<Got>> get(const std::string& url) {
    // An empty optional means not answered yet, which differs from an answered failure. It is
    // shared with the callback, so a late answer still has somewhere to write after the test has
    // stopped waiting.
    auto got = std::make_shared<std::optional<Got>>();
    HttpRequest* request = HttpRequest::create();
    request->setUrl(url);
    request->setResponseCallback([got](HttpClient*, HttpResponse* response) {
      Got g;
      g.succeed = response->isSucceed();
      g.code = response->getResponseCode();
      g.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
      g.thread = std::this_thread::get_id();
      *got = g;
    });
    client()->send(request);
    return got;
  }
  // Runs frames until the callback from get() has filled the slot. If time runs out, the
  // expectation here fails the test, so a test that wants a failed answer cannot pass just because
  // no answer came.
  Got fetch(const std::string& url, double seconds = 10) {
    auto got = get(url);
    EXPECT_TRUE(pumpUntil([&]() { return got->has_value(); }, seconds)) << "no answer from " << url;
    return got->value_or(Got{});
  }
};

TEST_F(HttpClientTest, StatusAndBodyReachTheCallbackOnTheMainThread) {
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  // The binary body is built with an explicit length of 4; without it the string would end at the
  // zero byte and hold only "a".
  const Case cases[] = {{"/ok", 200, "hello\nworld"},
                        {"/missing", 404, "not here"},
                        {"/broken", 500, "oops"},
                        {"/empty", 200, ""},
                        {"/binary", 200, std::string("a\0b\xff", 4)}};
  // The handler refers to cases, which is declared before the server and therefore outlives it.
  LocalHttpServer server([&](const std::string& path) {
    for (const Case& c : cases)
      if (path == c.path) return Reply{c.status, c.body};
    return Reply{404, ""};
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto got = get(server.url(c.path));
    // Nothing arrives while no frame runs, however long the transfer has been done.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(got->has_value());
    // This must be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(pumpUntil([&]() { return got->has_value(); }));
    EXPECT_TRUE((*got)->succeed) << "a completed transfer succeeds whatever its status";
    EXPECT_EQ((*got)->code, c.status);
    EXPECT_EQ((*got)->body, c.body);
    EXPECT_EQ((*got)->thread, std::this_thread::get_id());
  }
  // Delivered requests must no longer count as pending, whatever their status was.
  EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, NoServerFails) {
  // Nothing listens on this port. The failure still has to come through the callback, or fetch()
  // itself reports a missing answer.
  Got got = fetch("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/x");
  EXPECT_FALSE(got.succeed);
  EXPECT_TRUE(got.body.empty());
}

TEST_F(HttpClientTest, ASlowAnswerArrivesButAStalledOneIsAborted) {
  // With a limit of 1, the 0.5 second wait of "/slow" fits, while "/stall" never sends a body byte
  // and has to be cut off by the client.
  client()->setLowSpeedTimeout(1);
  LocalHttpServer server([](const std::string& path) {
    Reply r{200, "partial"};
    if (path == "/slow") r.delaySeconds = 0.5;  // no data yet, but well within the limit
    if (path == "/stall") {
      r.body = "";  // headers, then silence
      r.stallAfterHeaders = true;
    }
    return r;
  });
  Got slow = fetch(server.url("/slow"));
  EXPECT_TRUE(slow.succeed);
  EXPECT_EQ(slow.body, "partial");

  // The 15 seconds are the patience of the test, well above the client's limit, so that the abort
  // comes from the client.
  Got stalled = fetch(server.url("/stall"), 15);
  EXPECT_FALSE(stalled.succeed);
  EXPECT_TRUE(stalled.body.empty());
}

TEST_F(HttpClientTest, ATricklingAnswerEndsAtTheDeadlineOfTheRequestOrOfTheClient) {
  // Three bytes a second: never slow enough to count as stalled.
  LocalHttpServer server([](const std::string& path) {
    // At 0.3 seconds a byte, 3 bytes take about 0.9 seconds and 200 bytes about 60, so only the
    // long body can run into the deadlines below.
    Reply r{200, std::string(path == "/short" ? 3 : 200, 'x')};
    r.dripSeconds = 0.3;
    return r;
  });
  // Bytes keep coming within every second, so the stall check stays quiet and a failure below can
  // only be the work of a deadline.
  client()->setLowSpeedTimeout(1);
  struct Case {
    const char* path;
    int clientSeconds, requestSeconds;
    bool succeed;
  };
  // The smaller of the two values decides, and 0 means that the request sets none: 60/1 and 1/30
  // both end after about one second, and so does 1/0.
  const Case cases[] = {
      {"/short", 5, 0, true},   // done well inside the deadline
      {"/long", 1, 0, false},   // the client's deadline
      {"/long", 60, 1, false},  // the request's own, shorter one
      {"/long", 1, 30, false},  // a request cannot outlast the client's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << c.clientSeconds << "/" << c.requestSeconds);
    client()->setTimeoutForRead(c.clientSeconds);
    // The request is put together here and not by get(), because its timeout has to be set before
    // it is sent.
    auto got = std::make_shared<std::optional<Got>>();
    HttpRequest* request = HttpRequest::create();
    request->setUrl(server.url(c.path));
    request->setTimeout(c.requestSeconds);
    request->setResponseCallback([got](HttpClient*, HttpResponse* response) {
      Got g;
      g.succeed = response->isSucceed();
      g.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
      *got = g;
    });
    client()->send(request);
    // The long body would take a minute to trickle in.
    ASSERT_TRUE(pumpUntil([&]() { return got->has_value(); }, 15));
    EXPECT_EQ((*got)->succeed, c.succeed);
    // By the one-second deadline about three of the 200 bytes have come in. They must be dropped,
    // so a failed answer has size 0 and not a partial body.
    EXPECT_EQ((*got)->body.size(), c.succeed ? 3u : 0u);
  }
}

TEST_F(HttpClientTest, ACancelledRequestIsNeverAnsweredAndItsCallbackIsFreed) {
  LocalHttpServer server([](const std::string& path) {
    Reply r{200, "answer"};
    if (path == "/slow") r.delaySeconds = 0.5;
    return r;
  });
  // A token to watch the callback's lifetime: the lambda holds a copy, and the weak pointer tells
  // when the last copy is gone.
  auto keep = std::make_shared<int>(0);
  std::weak_ptr<int> watch = keep;
  int delivered = 0;
  HttpRequest* request = HttpRequest::create();
  request->setUrl(server.url("/slow"));
  request->setResponseCallback([keep, &delivered](HttpClient*, HttpResponse*) { ++delivered; });
  const std::uint64_t id = client()->send(request);
  EXPECT_NE(id, 0u);
  // From here on the callback owns the only strong reference, so watch expires exactly when the
  // callback is destroyed.
  keep.reset();
  // Waits until the server has the request, so that the cancel hits a transfer under way; its
  // answer is still held back for 0.5 seconds.
  ASSERT_TRUE(pumpUntil([&]() { return server.requestCount() == 1; }));
  client()->cancel(id);
  EXPECT_TRUE(watch.expired()) << "what the callback held goes at once";
  EXPECT_EQ(client()->pendingCount(), 0u);
  // One second of frames is longer than the server's delay, so an answer that survived the cancel
  // would show up here.
  pumpFor(1.0);
  EXPECT_EQ(delivered, 0);
  client()->cancel(id);  // a second time, and an unknown number: nothing happens
  client()->cancel(id + 1000);
  // The client goes on serving others, and numbers are never used twice.
  EXPECT_TRUE(fetch(server.url("/after")).succeed);
  // This one has no callback and nobody waits for it; only its number matters, which must be
  // greater than the cancelled one.
  HttpRequest* next = HttpRequest::create();
  next->setUrl(server.url("/after"));
  EXPECT_GT(client()->send(next), id);
}

TEST_F(HttpClientTest, LinksAreSentPercentEncodedAndControlCharactersAreRefused) {
  // The handler adds to paths on the server's side while the test reads and clears it, so each
  // access takes this mutex.
  std::mutex mutex;
  std::vector<std::string> paths;
  LocalHttpServer server([&](const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    paths.push_back(path);
    return Reply{200, "served"};
  });
  struct Case {
    std::string link;  // after the host and port
    std::string sent;  // what the server must see; "" for refused
  };
  // Bytes outside ASCII and spaces are escaped one by one: e1 ba a3 becomes %e1%ba%a3. An existing
  // %20 stays as it is and is not turned into %2520, and the marks of a query are kept. The link
  // with a zero byte needs an explicit length, or the literal would end at "/cut".
  const Case cases[] = {
      {"/img/\xe1\xba\xa3nh n\xe1\xbb\x81n.jpg", "/img/%e1%ba%a3nh%20n%e1%bb%81n.jpg"},  // "ảnh nền"
      {"/already%20encoded.jpg", "/already%20encoded.jpg"},
      {"/plain.jpg?pageindex=0&pagesize=10", "/plain.jpg?pageindex=0&pagesize=10"},
      {std::string("/cut\0/../../secret", 19), ""},
      {"/line\nHost: elsewhere", ""},
      {"/tab\there", ""},
      {"/del\x7f", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent.empty() ? "refused" : c.sent);
    {
      // The lock has a scope of its own because fetch() below needs the handler to run, and the
      // handler takes the same mutex; holding it across the fetch would block the answer.
      std::lock_guard<std::mutex> lock(mutex);
      paths.clear();
    }
    const std::string url = server.url("") + c.link;
    // The static check has to agree with what sending the same link really does, so both are held
    // against the same expectation.
    EXPECT_EQ(HttpClient::isFetchableUrl(url), !c.sent.empty());
    Got got = fetch(url);
    // A refused link is still answered, with a failure; fetch() would complain if the callback
    // stayed silent.
    EXPECT_EQ(got.succeed, !c.sent.empty());
    std::lock_guard<std::mutex> lock(mutex);
    if (c.sent.empty()) {
      EXPECT_TRUE(paths.empty()) << "nothing is requested, not even a part of the link";
    } else {
      ASSERT_EQ(paths.size(), 1u);
      EXPECT_EQ(paths[0], c.sent);
    }
  }
}

TEST_F(HttpClientTest, ABodyOverTheCapFails) {
  client()->setMaxBodySize(1000);
  LocalHttpServer server([](const std::string& path) {
    // The cap is inclusive: 1000 bytes pass and 1001 fail. The two failing paths carry the same
    // body and differ only in whether its length is announced.
    Reply r{200, std::string(path == "/at-cap" ? 1000 : 1001, 'x')};
    r.chunked = path == "/chunked";  // no length announced: only counting can stop it
    return r;
  });
  struct Case {
    const char* path;
    bool succeed;
  };
  for (Case c : {Case{"/at-cap", true}, Case{"/declared", false}, Case{"/chunked", false}}) {
    SCOPED_TRACE(c.path);
    Got got = fetch(server.url(c.path));
    EXPECT_EQ(got.succeed, c.succeed);
    // Over the cap the body must be empty, not cut to the first 1000 bytes.
    EXPECT_EQ(got.body.size(), c.succeed ? 1000u : 0u);
  }
}

// A length over the cap, announced and then sent for real: the transfer ends on the announcement,
// before the body is read, and not only once 64 MB have been counted. What the server got rid
// of is what the client read plus the sockets' buffers, a few megabytes at most.
TEST_F(HttpClientTest, TheDefaultCapRefusesAnAnnouncedHugeBodyBeforeReadingIt) {
  EXPECT_EQ(client()->getMaxBodySize(), 64u * 1024 * 1024);
  LocalHttpServer server([](const std::string&) {
    Reply r{200};
    // One byte over the cap: 67,108,865 against 67,108,864.
    r.declaredLength = 64ll * 1024 * 1024 + 1;
    r.keepSending = true;
    return r;
  });
  Got got = fetch(server.url("/huge"));
  EXPECT_FALSE(got.succeed);
  EXPECT_TRUE(got.body.empty());
  // The bound of 16 MB is a quarter of the cap: roomy enough for what the socket buffers swallow,
  // yet far below what a client that counts up to the cap would have taken.
  EXPECT_LT(server.bodyBytesSent(), 16ll * 1024 * 1024) << "the body was read to the cap";
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToWebLinksAndOnlyFiveTimes) {
  // The handler needs the port for its absolute links, but the port is known only once the server
  // exists. It is captured by reference and filled in before the first request.
  int port = 0;
  LocalHttpServer server([&port](const std::string& path) {
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    if (path == "/to-file") return Reply{302, "", {"Location: file:///etc/passwd"}};
    if (path == "/to-ftp") return Reply{302, "", {"Location: ftp://127.0.0.1/x"}};
    if (path.rfind("/hop/", 0) == 0) {
      // Skips the five characters of "/hop/" to read the number. "/hop/2" leads to "/hop/1", then
      // "/hop/0", which lands, so the number in the first link is the number of redirects.
      int left = std::atoi(path.c_str() + 5);
      if (left == 0) return Reply{200, "landed"};
      return Reply{301, "", {"Location: " + base + "/hop/" + std::to_string(left - 1)}};
    }
    return Reply{404, ""};
  });
  port = server.port();
  // Exactly five redirects, the most that are allowed; the code and body must be those of the last
  // page and not of a 301.
  Got five = fetch(server.url("/hop/5"));
  EXPECT_TRUE(five.succeed);
  EXPECT_EQ(five.code, 200);
  EXPECT_EQ(five.body, "landed");
  EXPECT_FALSE(fetch(server.url("/hop/6")).succeed) << "six redirects are one too many";
  // Each first request is an ordinary http link, so the refusal has to happen when the redirect is
  // followed and not when the link is checked at the start.
  for (const char* path : {"/to-file", "/to-ftp"}) {
    SCOPED_TRACE(path);
    Got got = fetch(server.url(path));
    EXPECT_FALSE(got.succeed);
    EXPECT_TRUE(got.body.empty());
  }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsLinksAreFetched) {
  LocalHttpServer server([](const std::string&) { return Reply{200, "served"}; });
  const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
  const std::string refused[] = {"file:///etc/hosts",
                                 "ftp://" + hostPort + "/x",
                                 "/etc/hosts",
                                 hostPort + "/x",
                                 "gopher://" + hostPort + "/",
                                 "http://",
                                 ""};
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    Got got = fetch(url);
    EXPECT_FALSE(got.succeed);
    EXPECT_TRUE(got.body.empty());
  }
  // Has to come before the last fetch, which does reach the server.
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_TRUE(fetch("HTTP://" + hostPort + "/upper").succeed) << "the scheme is not case-sensitive";
}

TEST_F(HttpClientTest, NothingIsDeliveredAfterShutdownAndTheCallbacksAreFreed) {
  // "/done" is held back until the frame below has run: a frame would deliver it.
  LocalHttpServer server([](const std::string& path) {
    Reply r{200, "late"};
    r.stallAfterHeaders = path == "/stall";
    r.held = path == "/done";
    return r;
  });
  auto keep = std::make_shared<int>(0);
  std::weak_ptr<int> watch = keep;
  int delivered = 0;
  // One request that can never finish and one that finishes on release, so that the shutdown meets
  // both a running transfer and a waiting answer.
  for (const char* path : {"/stall", "/done"}) {
    HttpRequest* request = HttpRequest::create();
    request->setUrl(server.url(path));
    request->setResponseCallback([keep, &delivered](HttpClient*, HttpResponse*) { ++delivered; });
    client()->send(request);
  }
  keep.reset();
  frame();  // the requests are the client's alone now
  // Uses waitFor and not pumpUntil, because the latter runs frames.
  ASSERT_TRUE(testsupport::waitFor([&] { return server.requestCount() == 2; }, 10));
  // One answer completes on the worker and waits in the main-thread queue; one is in flight.
  // No frame runs from here on until the client is gone.
  std::atomic<bool> queued{false};
  // The hook tells that something was put in the scheduler's queue without running a frame to find
  // out. It may be called from the worker, hence the atomic flag.
  director()->getScheduler()->setWakeUp([&queued] { queued = true; });
  server.release();
  // The result is kept and checked only after the hook is removed: an ASSERT that returned earlier
  // would leave the scheduler holding a reference to a dead local.
  const bool answerQueued = testsupport::waitFor([&] { return queued.load(); }, 10);
  director()->getScheduler()->setWakeUp({});
  ASSERT_TRUE(answerQueued) << "the finished answer never reached the main-thread queue";
  HttpClient::destroyInstance();
  EXPECT_FALSE(HttpClient::hasInstance());
  EXPECT_TRUE(watch.expired()) << "the callbacks and what they hold go with the client";
  // Frames run again now, which gives the answer that was already queued its chance to be
  // delivered; it must come to nothing.
  pumpFor(0.3);
  EXPECT_EQ(delivered, 0);
}

TEST_F(HttpClientTest, EndingTheEngineCancelsDownloads) {
  LocalHttpServer server([](const std::string&) {
    Reply r{200, "x"};
    r.stallAfterHeaders = true;
    return r;
  });
  bool delivered = false;
  HttpRequest* request = HttpRequest::create();
  request->setUrl(server.url("/stall"));
  request->setResponseCallback([&delivered](HttpClient*, HttpResponse*) { delivered = true; });
  client()->send(request);
  // The download has to be under way before the engine ends, or there would be nothing to cancel.
  ASSERT_TRUE(pumpUntil([&]() { return server.requestCount() == 1; }));
  director()->end();
  // The client is looked for only after one more frame, so the engine may tear it down in end() or
  // in that frame.
  frame();
  EXPECT_FALSE(HttpClient::hasInstance());
  EXPECT_FALSE(delivered);
}

// A TLS server with a certificate made for this test: python's standard library serves it.
class HttpsServer {
 public:
  // Makes a key and a certificate, writes the script and starts it. If openssl fails, mServer
  // stays null and port() gives 0, which the test checks first.
  explicit HttpsServer(const std::string& dir) : mDir(dir) {
    mCert = dir + "/cert.pem";
    const std::string key = dir + "/key.pem";
    // The certificate is self-signed, so the same file later serves as the trusted one. It names
    // the address as an IP entry, and -nodes leaves the key without a passphrase, so python can
    // load it unattended.
    const std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
        " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + mCert + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    const std::string script = dir + "/serve.py";
    FILE* f = std::fopen(script.c_str(), "w");
    // The script binds port 0, lets the system choose and prints the number, flushed at once
    // because output to a pipe is buffered. The alarm ends the process after 60 seconds even if
    // nobody stops it.
    std::fputs(
        "import http.server, signal, ssl, sys\n"
        "signal.alarm(60)\n"
        "class H(http.server.BaseHTTPRequestHandler):\n"
        "    def do_GET(self):\n"
        "        body = b'secure'\n"
        "        self.send_response(200)\n"
        "        self.send_header('Content-Length', str(len(body)))\n"
        "        self.end_headers()\n"
        "        self.wfile.write(body)\n"
        "    def log_message(self, *args):\n"
        "        pass\n"
        "class S(http.server.HTTPServer):\n"
        "    def handle_error(self, request, address):\n"
        "        pass\n"
        "server = S(('127.0.0.1', 0), H)\n"
        "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
        "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
        "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
        "print(server.server_address[1], flush=True)\n"
        "server.serve_forever()\n",
        f);
    // Closing writes out the buffered text, which must be on disk before python opens the script.
    std::fclose(f);
    mServer = std::make_unique<testsupport::PortedChild>(std::vector<std::string>{"python3", script, mCert, key});
  }
  // 0 stands for every way of not starting: no certificate, or a child that gave no number.
  int port() const { return mServer && mServer->said() ? mServer->number() : 0; }
  const std::string& certificate() const { return mCert; }

 private:
  std::string mDir, mCert;
  std::unique_ptr<testsupport::PortedChild> mServer;
};

TEST_F(HttpClientTest, ASelfSignedPeerIsRefusedUntilTrustedAndTheHostNameMustMatch) {
  HttpsServer server(tempDir());
  ASSERT_GT(server.port(), 0) << "could not start the TLS server (openssl, /usr/bin/python3)";
  const std::string port = std::to_string(server.port());
  // The refusal is tried first, since the trust set below stays with the client.
  Got untrusted = fetch("https://127.0.0.1:" + port + "/");
  EXPECT_FALSE(untrusted.succeed);
  EXPECT_TRUE(untrusted.body.empty());

  // With the certificate trusted, the "localhost" link at the end can only fail over the name: it
  // has the same port and the same certificate.
  client()->setTrustedCertificates(server.certificate());
  Got trusted = fetch("https://127.0.0.1:" + port + "/");
  EXPECT_TRUE(trusted.succeed);
  EXPECT_EQ(trusted.body, "secure");
  // The certificate names 127.0.0.1 only.
  EXPECT_FALSE(fetch("https://localhost:" + port + "/").succeed);
}

}  // namespace
