#pragma once
// ImageLoader: fetches one picture by its URL into a file (writable path + "Tollith/") and
// hands over that file's path; a URL fetched once is served from its file with no network, as
// long as the file still decodes (a damaged one is removed and fetched again). The loader keeps
// a reference to itself until it has finished or its request is cancelled; the caller keeps none.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

class ImageLoader : public eng::Ref {
 public:
  using BeginCallback = std::function<void()>;
  using FailCallback = std::function<void()>;
  using CompleteCallback = std::function<void(const std::string& path)>;

  static constexpr const char* kCacheFolder = "Tollith";
  static constexpr int kConnectTimeoutSeconds = 15;
  // The whole of a picture, however steadily it comes.
  static constexpr int kTimeoutSeconds = 60;

  static ImageLoader* create();
  // Ends in onComplete or onFail (each only when given); onBegin is kept but never run. A
  // cached picture is delivered before this returns. Returns the request's number for
  // eng::HttpClient::cancel (after which nothing runs), or 0 when none was sent.
  static std::uint64_t loadImage(std::string url, BeginCallback onBegin, FailCallback onFail,
                                 CompleteCallback onComplete);
  static std::string cachePathFor(const std::string& url);

 private:
  ImageLoader() = default;
  std::uint64_t startDownloadImgNomalOrvik();
  void onHttpRequestCompletedNomal(eng::HttpClient* client, eng::HttpResponse* response);
  void processData(const std::string& path);
  void processImageNormalOrvik(const std::string& path);
  bool storePicture(const std::string& body, const std::string& path);

  std::string mUrl;
  BeginCallback mOnBegin;
  FailCallback mOnFail;
  CompleteCallback mOnComplete;
};
