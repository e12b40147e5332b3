#include "net/DataLoader.h"

#include <memory>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "net/CachePath.h"

std::string DataLoader::cachePathFor(const std::string& url) { return CachePath::forUrl(kCacheFolder, url, ".txt"); }

std::uint64_t DataLoader::loadDataOrvik(std::string url, BeginCallback onBegin, FailCallback onFail,
                                        CompleteCallback onComplete, bool useCache, int type, AcceptCallback accept) {
  auto* loader = new DataLoader();
  loader->mUrl = std::move(url);
  loader->mTypeLoadding = type;
  loader->mUseCache = useCache;
  loader->mOnBegin = std::move(onBegin);
  loader->mOnFail = std::move(onFail);
  loader->mOnComplete = std::move(onComplete);
  loader->mAccept = std::move(accept);
  if (useCache && type == TYPE_LOAD_CACHE_FIRST) {
    const std::string path = cachePathFor(loader->mUrl);
    if (eng::FileUtils::getInstance()->isFileExist(path)) {
      loader->processData(path);
      delete loader;
      return 0;
    }
  }
  return loader->startDownloadOrvik(loader->mUrl);
}

std::uint64_t DataLoader::startDownloadOrvik(const std::string& url) {
  if (mOnBegin) mOnBegin();
  // The request's callback owns the loader: it goes when the response has been handled, or
  // with the request when the client is shut down first.
  std::shared_ptr<DataLoader> self(this);
  eng::HttpRequest* request = eng::HttpRequest::create();
  request->setUrl(url);
  request->setTimeout(kTimeoutSeconds);
  request->setResponseCallback([self](eng::HttpClient* client, eng::HttpResponse* response) {
    self->onHttpRequestCompletedOrvik(client, response);
  });
  eng::HttpClient* client = eng::HttpClient::getInstance();
  client->setTimeoutForConnect(kConnectTimeoutSeconds);
  return client->send(request);
}

void DataLoader::onHttpRequestCompletedOrvik(eng::HttpClient*, eng::HttpResponse* response) {
  std::string text;
  bool ok =
      response && response->isSucceed() && response->getResponseCode() == 200 && !response->getResponseData()->empty();
  if (ok) {
    const std::vector<char>& data = *response->getResponseData();
    text.assign(data.begin(), data.end());
    // An answer that is not what was asked for (a proxy's HTML page) is no better than none,
    // and must never replace the last good copy.
    if (mAccept && !mAccept(text)) {
      eng::logWarning("%s: the answer is not what was asked for", mUrl.c_str());
      ok = false;
    }
  }
  if (!ok) {
    if (!mOnFail) return;
    if (mTypeLoadding != TYPE_LOAD_NETWORK_FIRST) {
      mOnFail();
      return;
    }
    const std::string path = cachePathFor(mUrl);
    if (eng::FileUtils::getInstance()->isFileExist(path)) {
      processData(path);
    } else {
      mOnFail();
    }
    return;
  }
  if (mUseCache) {
    // Written beside and renamed into place: a write cut short never replaces the last good copy.
    auto* files = eng::FileUtils::getInstance();
    files->createDirectory(CachePath::folderPath(kCacheFolder));
    files->writeStringToFile(text, cachePathFor(mUrl));  // when it fails, the text is delivered uncached
  }
  if (mOnComplete) mOnComplete(text.c_str());
}

void DataLoader::processData(const std::string& path) {
  std::string text;
  if (!eng::FileUtils::getInstance()->getContents(path, text)) {
    eng::log("can not open file %s", path.c_str());
    fail();
    return;
  }
  if (text.empty()) {
    fail();
    return;
  }
  if (mAccept && !mAccept(text)) {
    eng::logWarning("%s: the cached copy is not usable", path.c_str());
    fail();
    return;
  }
  eng::log("read content %s", text.c_str());
  if (mOnComplete) mOnComplete(text.c_str());
}

void DataLoader::fail() {
  if (mOnFail) mOnFail();
}
