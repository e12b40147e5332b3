#pragma once
// DataLoader: fetches one text document over HTTP and keeps the last good copy in a file
// (writable path + "LockScreen/"), which stands in when the network fails. The caller may say
// what a good document is: an answer that is not one counts as a failure and is never cached,
// and a cached copy that is not one is not delivered. A loader owns itself: made by
// loadDataOrvik, gone once it has delivered or once its request is cancelled.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

enum TypeLoadding {
  TYPE_LOAD_NETWORK_FIRST = 0,  // the cached copy only when the download fails
  TYPE_LOAD_CACHE_FIRST = 1,    // the cached copy when there is one, the network otherwise
};

class DataLoader {
 public:
  using BeginCallback = std::function<void()>;
  using FailCallback = std::function<void()>;
  using CompleteCallback = std::function<void(const char* text)>;
  using AcceptCallback = std::function<bool(const std::string& text)>;

  static constexpr const char* kCacheFolder = "LockScreen";
  static constexpr int kConnectTimeoutSeconds = 15;
  // The whole of a document, however steadily it comes.
  static constexpr int kTimeoutSeconds = 30;

  // Ends in exactly one of onComplete or onFail, or in nothing when the one due is empty.
  // With the cache first and a cached copy, onComplete runs before this returns. Returns the
  // request's number for eng::HttpClient::cancel (after which nothing runs), or 0 when none
  // was sent.
  static std::uint64_t loadDataOrvik(std::string url, BeginCallback onBegin, FailCallback onFail,
                                     CompleteCallback onComplete, bool useCache, int type,
                                     AcceptCallback accept = nullptr);
  static std::string cachePathFor(const std::string& url);

 private:
  DataLoader() = default;
  std::uint64_t startDownloadOrvik(const std::string& url);
  void onHttpRequestCompletedOrvik(eng::HttpClient* client, eng::HttpResponse* response);
  void processData(const std::string& path);
  void fail();

  BeginCallback mOnBegin;
  FailCallback mOnFail;
  CompleteCallback mOnComplete;
  AcceptCallback mAccept;
  int mTypeLoadding = TYPE_LOAD_NETWORK_FIRST;
  bool mUseCache = false;
  std::string mUrl;
};
