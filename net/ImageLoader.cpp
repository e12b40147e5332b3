#include "net/ImageLoader.h"

#include <unistd.h>

#include <atomic>
#include <memory>

#include "engine/base/FileUtils.h"
#include "engine/image/Texture2D.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "net/CachePath.h"

ImageLoader* ImageLoader::create() {
  auto* loader = new ImageLoader();
  loader->autorelease();
  loader->retain();  // its own, given up when it has finished
  return loader;
}

std::string ImageLoader::cachePathFor(const std::string& url) { return CachePath::forUrl(kCacheFolder, url, ".jpg"); }

std::uint64_t ImageLoader::loadImage(std::string url, BeginCallback onBegin, FailCallback onFail,
                                     CompleteCallback onComplete) {
  ImageLoader* loader = create();
  loader->mUrl = std::move(url);
  loader->mOnBegin = std::move(onBegin);
  loader->mOnFail = std::move(onFail);
  loader->mOnComplete = std::move(onComplete);
  const std::string path = cachePathFor(loader->mUrl);
  auto* files = eng::FileUtils::getInstance();
  if (files->isFileExist(path)) {
    if (eng::Texture2D::canDecode(path)) {
      loader->processData(path);
      loader->release();
      return 0;
    }
    // Damaged since it was stored (it was checked then): fetched again, once for this call.
    files->removeFile(path);
  }
  return loader->startDownloadImgNomalOrvik();
}

std::uint64_t ImageLoader::startDownloadImgNomalOrvik() {
  // The loader's own reference travels with the request's callback: it is given up when the
  // response has been handled, or with the request when the client is shut down first.
  std::shared_ptr<ImageLoader> self(this, [](ImageLoader* loader) { loader->release(); });
  eng::HttpRequest* request = eng::HttpRequest::create();
  request->setUrl(mUrl);
  request->setTimeout(kTimeoutSeconds);
  request->setResponseCallback([self](eng::HttpClient* client, eng::HttpResponse* response) {
    self->onHttpRequestCompletedNomal(client, response);
  });
  eng::HttpClient* client = eng::HttpClient::getInstance();
  client->setTimeoutForConnect(kConnectTimeoutSeconds);
  return client->send(request);
}

void ImageLoader::onHttpRequestCompletedNomal(eng::HttpClient*, eng::HttpResponse* response) {
  const bool ok = response && response->isSucceed() && response->getResponseCode() == 200;
  if (!ok) {
    if (mOnFail) mOnFail();
    return;
  }
  const std::vector<char>& data = *response->getResponseData();
  const std::string path = cachePathFor(mUrl);
  if (!storePicture(std::string(data.begin(), data.end()), path)) {
    if (mOnFail) mOnFail();
    return;
  }
  processData(path);
}

bool ImageLoader::storePicture(const std::string& body, const std::string& path) {
  auto* files = eng::FileUtils::getInstance();
  const std::string folder = CachePath::folderPath(kCacheFolder);
  files->createDirectory(folder);
  // Kept under a name of its own until it is known to be a picture: the cache file is never
  // refreshed, so neither a cut-short write nor a body that is no picture may ever stand there.
  static std::atomic<unsigned> counter{0};
  const std::string temp = folder + "/.download-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  if (!files->writeStringToFile(body, temp)) return false;
  if (!eng::Texture2D::canDecode(temp)) {
    files->removeFile(temp);
    return false;
  }
  if (!files->renameFile(temp, path)) {
    files->removeFile(temp);
    return false;
  }
  return true;
}

void ImageLoader::processData(const std::string& path) { processImageNormalOrvik(path); }

void ImageLoader::processImageNormalOrvik(const std::string& path) {
  if (mOnComplete) mOnComplete(path);
}
