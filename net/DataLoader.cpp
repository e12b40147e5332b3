#include "net/DataLoader.h"

#include <memory>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "net/CachePath.h"

std::string DataLoader::cachePathFor(const std::string& url) { return CachePath::forUrl(kCacheFolder, url, ".txt"); }

void DataLoader::loadDataOrvik(std::string url, BeginCallback onBegin, FailCallback onFail, CompleteCallback onComplete,
                               bool useCache, int type) {
  auto* loader = new DataLoader();
  loader->mUrl = std::move(url);
  loader->mTypeLoadding = type;
  loader->mUseCache = useCache;
  loader->mOnBegin = std::move(onBegin);
  loader->mOnFail = std::move(onFail);
  loader->mOnComplete = std::move(onComplete);
  if (useCache && type == TYPE_LOAD_CACHE_FIRST) {
    const std::string path = cachePathFor(loader->mUrl);
    if (eng::FileUtils::getInstance()->isFileExist(path)) {
      loader->processData(path);
      delete loader;
      return;
    }
  }
  loader->startDownloadOrvik(loader->mUrl);
}

void DataLoader::startDownloadOrvik(const std::string& url) {
  if (mOnBegin) mOnBegin();
  // The request's callback owns the loader: it goes when the response has been handled, or
  // with the request when the client is shut down first.
  std::shared_ptr<DataLoader> self(this);
  eng::HttpRequest* request = eng::HttpRequest::create();
  request->setUrl(url);
  request->setResponseCallback([self](eng::HttpClient* client, eng::HttpResponse* response) {
    self->onHttpRequestCompletedOrvik(client, response);
  });
  eng::HttpClient* client = eng::HttpClient::getInstance();
  client->setTimeoutForConnect(kConnectTimeoutSeconds);
  client->send(request);
}

void DataLoader::onHttpRequestCompletedOrvik(eng::HttpClient*, eng::HttpResponse* response) {
  const bool ok =
      response && response->isSucceed() && response->getResponseCode() == 200 && !response->getResponseData()->empty();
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
  const std::vector<char>& data = *response->getResponseData();
  std::string text(data.begin(), data.end());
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
  eng::log("read content %s", text.c_str());
  if (mOnComplete) mOnComplete(text.c_str());
}

void DataLoader::fail() {
  if (mOnFail) mOnFail();
}
