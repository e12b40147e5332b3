#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/EngineLoop.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/SharedLibrary.h"
#include "engine/net/HttpResponse.h"

namespace eng {
namespace {

HttpClient* gClient = nullptr;
// Request numbers run on across clients, so that a number kept from a client that has gone
// never names a request of the next one.
std::atomic<std::uint64_t> gLastRequestId{0};

// The calls made of libcurl, opened with the first client: most starts never fetch anything.
struct Curl {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
};

// Null when the library or one of its calls is missing; then every request fails.
const Curl* curl() {
  static const Curl* loaded = []() -> const Curl* {
    SharedLibrary* lib = SharedLibrary::open("libcurl.so.4");
    static Curl c;
    if (!lib || !lib->bind(c.global_init, "curl_global_init") || !lib->bind(c.easy_init, "curl_easy_init") ||
        !lib->bind(c.easy_setopt, "curl_easy_setopt") || !lib->bind(c.easy_getinfo, "curl_easy_getinfo") ||
        !lib->bind(c.easy_strerror, "curl_easy_strerror") || !lib->bind(c.easy_cleanup, "curl_easy_cleanup") ||
        !lib->bind(c.multi_init, "curl_multi_init") || !lib->bind(c.multi_add_handle, "curl_multi_add_handle") ||
        !lib->bind(c.multi_remove_handle, "curl_multi_remove_handle") ||
        !lib->bind(c.multi_perform, "curl_multi_perform") || !lib->bind(c.multi_info_read, "curl_multi_info_read") ||
        !lib->bind(c.multi_poll, "curl_multi_poll") || !lib->bind(c.multi_wakeup, "curl_multi_wakeup") ||
        !lib->bind(c.multi_cleanup, "curl_multi_cleanup") || !lib->bind(c.url, "curl_url") ||
        !lib->bind(c.url_set, "curl_url_set") || !lib->bind(c.url_get, "curl_url_get") ||
        !lib->bind(c.url_cleanup, "curl_url_cleanup") || !lib->bind(c.free, "curl_free")) {
      logWarning("HttpClient: libcurl is missing or too old; nothing can be fetched");
      return nullptr;
    }
    c.global_init(CURL_GLOBAL_DEFAULT);
    return &c;
  }();
  return loaded;
}

// What the worker needs of a request: the Ref itself never leaves the main thread.
struct Job {
  std::uint64_t id = 0;
  std::string url;
  long connectSeconds = 0;
  long lowSpeedSeconds = 0;
  long timeoutSeconds = 0;
  std::size_t maxBodySize = 0;
  std::string trustedCertificates;
};

struct Result {
  bool succeed = false;
  long code = 0;
  std::vector<char> data;
  std::string error;
};

struct Transfer {
  std::uint64_t id = 0;
  CURL* easy = nullptr;
  std::vector<char> body;
  std::size_t maxBodySize = 0;
  bool overCap = false;
  char error[CURL_ERROR_SIZE] = {};
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // A body without a length (or with a false one) is cut off here rather than filling memory.
  if (length > transfer->maxBodySize - std::min(transfer->maxBodySize, transfer->body.size())) {
    transfer->overCap = true;
    return 0;
  }
  transfer->body.insert(transfer->body.end(), data, data + length);
  return length;
}

}  // namespace

// Main-thread side: the requests waiting for their responses. Queued deliveries hold it, so
// one that runs after the client has gone finds it closed and does nothing.
struct HttpClient::Delivery {
  HttpClient* client = nullptr;
  bool open = true;
  std::map<std::uint64_t, RefPtr<HttpRequest>> pending;

  void deliver(std::uint64_t id, Result& result) {
    if (!open) return;
    auto found = pending.find(id);
    if (found == pending.end()) return;
    RefPtr<HttpRequest> request = found->second;
    pending.erase(found);
    HttpResponse response;
    response.mSucceed = result.succeed;
    response.mResponseCode = result.code;
    response.mData = std::move(result.data);
    response.mError = std::move(result.error);
    // Whatever the callback keeps alive goes as soon as it has run.
    HttpRequest::Callback callback = request->getResponseCallback();
    request->setResponseCallback(nullptr);
    if (callback) callback(client, &response);
  }
};

struct HttpClient::Worker {
  CURLM* multi = nullptr;
  Scheduler* scheduler = nullptr;
  std::shared_ptr<Delivery> delivery;
  std::mutex mutex;
  std::vector<Job> queue;
  std::vector<std::uint64_t> cancels;
  bool stopping = false;
  std::thread thread;

  void post(std::uint64_t id, Result result) {
    scheduler->performFunctionInMainThread(
        [delivery = delivery, id, result = std::move(result)]() mutable { delivery->deliver(id, result); });
  }

  void start(const Job& job, std::map<CURL*, std::unique_ptr<Transfer>>& active) {
    CURL* easy = curl()->easy_init();
    if (!easy) {
      Result failed;
      failed.error = "can not start a transfer";
      post(job.id, std::move(failed));
      return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = job.id;
    transfer->easy = easy;
    transfer->maxBodySize = job.maxBodySize;
    curl()->easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl()->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl()->easy_setopt(easy, CURLOPT_USERAGENT, "Velmora");
#if LIBCURL_VERSION_NUM >= 0x075500
    curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl()->easy_setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.trustedCertificates.empty()) curl()->easy_setopt(easy, CURLOPT_CAINFO, job.trustedCertificates.c_str());
    curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, job.connectSeconds);
    curl()->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl()->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, job.lowSpeedSeconds);
    // A service that trickles stays above the low-speed limit: the deadline ends it all the same.
    curl()->easy_setopt(easy, CURLOPT_TIMEOUT, job.timeoutSeconds);
    // A declared length over the cap fails before any of the body is read.
    curl()->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job.maxBodySize));
    curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl()->easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl()->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    if (curl()->multi_add_handle(multi, easy) != CURLM_OK) {
      curl()->easy_cleanup(easy);
      Result failed;
      failed.error = "can not start a transfer";
      post(job.id, std::move(failed));
      return;
    }
    active[easy] = std::move(transfer);
  }

  void finish(CURL* easy, CURLcode code, std::map<CURL*, std::unique_ptr<Transfer>>& active) {
    auto found = active.find(easy);
    if (found == active.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    active.erase(found);
    Result result;
    result.succeed = code == CURLE_OK;
    curl()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.code);
    if (transfer->overCap) {
      result.error = "the body is larger than " + std::to_string(transfer->maxBodySize) + " bytes";
    } else if (code != CURLE_OK) {
      result.error = transfer->error[0] ? transfer->error : curl()->easy_strerror(code);
    }
    if (result.succeed) result.data = std::move(transfer->body);
    curl()->multi_remove_handle(multi, easy);
    curl()->easy_cleanup(easy);
    post(transfer->id, std::move(result));
  }

  // A cancelled transfer goes without a word: the main thread has already forgotten it.
  void drop(std::uint64_t id, std::vector<Job>& jobs, std::map<CURL*, std::unique_ptr<Transfer>>& active) {
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [id](const Job& job) { return job.id == id; }), jobs.end());
    for (auto it = active.begin(); it != active.end(); ++it) {
      if (it->second->id != id) continue;
      curl()->multi_remove_handle(multi, it->first);
      curl()->easy_cleanup(it->first);
      active.erase(it);
      return;
    }
  }

  void run() {
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
      std::vector<Job> jobs;
      std::vector<std::uint64_t> cancelled;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) break;
        jobs.swap(queue);
        cancelled.swap(cancels);
      }
      for (std::uint64_t id : cancelled) drop(id, jobs, active);
      for (const Job& job : jobs) start(job, active);
      int running = 0;
      curl()->multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl()->multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result, active);
      }
      // Woken early by a new request or by the stop.
      curl()->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Cancelled: what is in flight is dropped without a word.
    for (auto& [easy, transfer] : active) {
      curl()->multi_remove_handle(multi, easy);
      curl()->easy_cleanup(easy);
    }
  }
};

HttpClient* HttpClient::getInstance() {
  if (!gClient) gClient = new HttpClient();
  return gClient;
}

void HttpClient::destroyInstance() {
  HttpClient* client = gClient;
  gClient = nullptr;
  delete client;
}

bool HttpClient::hasInstance() { return gClient != nullptr; }

HttpClient::HttpClient() : mWorker(std::make_unique<Worker>()), mDelivery(std::make_shared<Delivery>()) {
  mDelivery->client = this;
  // Answers are handed to the main loop's queue; the client ends with the engine.
  mWorker->scheduler = EngineLoop::scheduler();
  EngineLoop::addEndHook(this, [] { HttpClient::destroyInstance(); });
  mWorker->delivery = mDelivery;
  // Without libcurl there is no worker, and every request is answered with a failure.
  if (curl()) mWorker->multi = curl()->multi_init();
  if (mWorker->multi) mWorker->thread = std::thread([worker = mWorker.get()]() { worker->run(); });
}

HttpClient::~HttpClient() {
  EngineLoop::removeEndHook(this);
  mDelivery->open = false;
  {
    std::lock_guard<std::mutex> lock(mWorker->mutex);
    mWorker->stopping = true;
  }
  if (mWorker->multi) {
    curl()->multi_wakeup(mWorker->multi);
    mWorker->thread.join();
    curl()->multi_cleanup(mWorker->multi);
  }
  // The requests go, and with them whatever their callbacks kept alive (also when someone else
  // still holds a request).
  std::map<std::uint64_t, RefPtr<HttpRequest>> pending;
  pending.swap(mDelivery->pending);
  for (auto& [id, request] : pending) request->setResponseCallback(nullptr);
  pending.clear();
}

bool HttpClient::isFetchableUrl(const std::string& url) {
  auto startsWith = [&url](const char* prefix) {
    std::size_t n = std::char_traits<char>::length(prefix);
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  // A control character is never cut off or passed on: the whole link is refused.
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return startsWith("http://") || startsWith("https://");
}

std::string HttpClient::encodeUrl(const std::string& url) {
  if (!isFetchableUrl(url) || !curl()) return "";
  CURLU* handle = curl()->url();
  if (!handle) return "";
  std::string encoded;
  char* out = nullptr;
  if (curl()->url_set(handle, CURLUPART_URL, url.c_str(), CURLU_URLENCODE) == CURLUE_OK &&
      curl()->url_get(handle, CURLUPART_URL, &out, 0) == CURLUE_OK && out) {
    encoded = out;
  }
  if (out) curl()->free(out);
  curl()->url_cleanup(handle);
  return encoded;
}

std::uint64_t HttpClient::send(HttpRequest* request) {
  if (!request) return 0;
  const std::uint64_t id = ++gLastRequestId;
  mDelivery->pending[id] = request;
  if (!isFetchableUrl(request->getUrl())) {
    const bool printable = std::none_of(request->getUrl().begin(), request->getUrl().end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f;
    });
    if (printable)
      logWarning("HttpClient: not an http or https link: %s", request->getUrl().c_str());
    else
      logWarning("HttpClient: a link with a control character is not fetched");
    Result refused;
    refused.error = "only http and https links are fetched";
    mWorker->post(id, std::move(refused));
    return id;
  }
  if (!mWorker->multi) {
    Result failed;
    failed.error = "no HTTP library";
    mWorker->post(id, std::move(failed));
    return id;
  }
  const std::string wire = encodeUrl(request->getUrl());
  if (wire.empty()) {
    logWarning("HttpClient: not a valid link: %s", request->getUrl().c_str());
    Result refused;
    refused.error = "not a valid link";
    mWorker->post(id, std::move(refused));
    return id;
  }
  Job job;
  job.id = id;
  job.url = wire;
  job.connectSeconds = mConnectSeconds;
  job.lowSpeedSeconds = mLowSpeedSeconds;
  const int own = request->getTimeout();
  job.timeoutSeconds = own > 0 && (mTimeoutSeconds <= 0 || own < mTimeoutSeconds) ? own : mTimeoutSeconds;
  job.maxBodySize = mMaxBodySize;
  job.trustedCertificates = mTrustedCertificates;
  {
    std::lock_guard<std::mutex> lock(mWorker->mutex);
    mWorker->queue.push_back(std::move(job));
  }
  curl()->multi_wakeup(mWorker->multi);
  return id;
}

void HttpClient::cancel(std::uint64_t id) {
  auto found = mDelivery->pending.find(id);
  if (found == mDelivery->pending.end()) return;
  RefPtr<HttpRequest> request = found->second;
  mDelivery->pending.erase(found);
  // Whatever the callback keeps alive goes now, even if someone else still holds the request.
  request->setResponseCallback(nullptr);
  if (!mWorker->multi) return;
  {
    std::lock_guard<std::mutex> lock(mWorker->mutex);
    mWorker->cancels.push_back(id);
  }
  curl()->multi_wakeup(mWorker->multi);
}

std::size_t HttpClient::pendingCount() const { return mDelivery->pending.size(); }

}  // namespace eng
