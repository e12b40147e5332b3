#pragma once
// HttpClient: the shared HTTP client. GET requests run on a worker thread of its own (several
// at once); every response is handed to the main thread through the scheduler's queue and
// its callback runs there. Peers and host names are always verified, redirects are followed
// only to http and https links, a body over the size cap, a transfer that stalls and one that
// outlasts its deadline fail. Links are sent percent-encoded where a URL must be (spaces,
// letters outside ASCII); a link with a control character is refused. A request can be
// cancelled; destroyInstance cancels what is in flight and joins the worker: nothing is
// delivered after.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/net/HttpRequest.h"

namespace eng {

class HttpClient {
 public:
  static constexpr std::size_t kDefaultMaxBodySize = 64u * 1024 * 1024;
  static constexpr int kDefaultLowSpeedSeconds = 30;
  static constexpr int kDefaultConnectSeconds = 30;
  static constexpr int kDefaultTimeoutSeconds = 60;
  static constexpr long kMaxRedirects = 5;

  static HttpClient* getInstance();
  // Cancels every request in flight (their callbacks never run), joins the worker and frees
  // the client. Safe to call when there is none; the next getInstance makes a fresh one.
  static void destroyInstance();
  static bool hasInstance();

  // Sends at once. The client keeps the request until its callback has run. Only http and
  // https links are fetched; anything else fails like an unreachable server. The number
  // returned names the request for cancel; it is never 0 and never used twice in a process.
  std::uint64_t send(HttpRequest* request);
  // The request's transfer is dropped and its callback never runs (it is freed here). Does
  // nothing for a request already answered or unknown.
  void cancel(std::uint64_t id);

  // Taken into each request when it is sent.
  void setTimeoutForConnect(int seconds) { mConnectSeconds = seconds; }
  int getTimeoutForConnect() const { return mConnectSeconds; }
  // A transfer that moves no data for this long is aborted.
  void setLowSpeedTimeout(int seconds) { mLowSpeedSeconds = seconds; }
  int getLowSpeedTimeout() const { return mLowSpeedSeconds; }
  // No transfer takes longer than this, however steadily it moves; a request may ask for a
  // shorter deadline of its own.
  void setTimeoutForRead(int seconds) { mTimeoutSeconds = seconds; }
  int getTimeoutForRead() const { return mTimeoutSeconds; }
  void setMaxBodySize(std::size_t bytes) { mMaxBodySize = bytes; }
  std::size_t getMaxBodySize() const { return mMaxBodySize; }
  // The certificate authorities trusted, as a PEM file; "" is the system's own store.
  void setTrustedCertificates(const std::string& pemFile) { mTrustedCertificates = pemFile; }

  // Requests sent whose callbacks have not run yet.
  std::size_t pendingCount() const;

  // An http or https link without control characters (a NUL included).
  static bool isFetchableUrl(const std::string& url);
  // The link as it goes on the wire: what a URL may not hold as written (spaces, letters
  // outside ASCII) percent-encoded, what is already encoded kept. "" when it is no valid link.
  static std::string encodeUrl(const std::string& url);

 private:
  HttpClient();
  ~HttpClient();
  struct Worker;
  struct Delivery;

  std::unique_ptr<Worker> mWorker;
  std::shared_ptr<Delivery> mDelivery;  // shared with the queued deliveries
  int mConnectSeconds = kDefaultConnectSeconds;
  int mLowSpeedSeconds = kDefaultLowSpeedSeconds;
  int mTimeoutSeconds = kDefaultTimeoutSeconds;
  std::size_t mMaxBodySize = kDefaultMaxBodySize;
  std::string mTrustedCertificates;
};

}  // namespace eng
