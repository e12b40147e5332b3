#pragma once
// HttpRequest: one GET request for the HTTP client, with the callback that receives its
// response on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpResponse.h"

namespace eng {

class HttpClient;

class HttpRequest : public Ref {
 public:
  using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

  static HttpRequest* create();
  void setUrl(const std::string& url) { mUrl = url; }
  const std::string& getUrl() const { return mUrl; }
  void setResponseCallback(Callback callback) { mCallback = std::move(callback); }
  const Callback& getResponseCallback() const { return mCallback; }
  // The longest this transfer may take, in seconds; 0 leaves it to the client's deadline,
  // which also caps a longer one.
  void setTimeout(int seconds) { mTimeoutSeconds = seconds; }
  int getTimeout() const { return mTimeoutSeconds; }
  void setTag(const std::string& tag) { mTag = tag; }
  const std::string& getTag() const { return mTag; }

 private:
  HttpRequest() = default;
  std::string mUrl;
  std::string mTag;
  int mTimeoutSeconds = 0;
  Callback mCallback;
};

}  // namespace eng
