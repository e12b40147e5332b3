// The text loader and the cache names: the name encoding, long URLs, the two loading types,
// the order of the callbacks, the cached copy standing in for the network, and what counts
// as a failure.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "net/Base64.h"
#include "net/CachePath.h"
#include "net/DataLoader.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NetFixture.h"

namespace {

using testsupport::LocalHttpServer;
using Reply = LocalHttpServer::Reply;

std::string encode(const std::string& s) {
  return base64_encode(reinterpret_cast<const unsigned char*>(s.data()), unsigned(s.size()));
}

TEST(CacheNameTest, EncodesLikeBase64WithAnUnderscoreFor63) {
  EXPECT_EQ(encode("abc"), "YWJj");
  EXPECT_EQ(encode("ab"), "YWI=");
  EXPECT_EQ(encode("a"), "YQ==");
  EXPECT_EQ(encode(""), "");
  // A '?' at a position leaving 2 when divided by 3 gives the value 63.
  const std::string url = "http://x/pp?q=1&r=2";
  ASSERT_EQ(url.find('?') % 3, 2u);
  for (const std::string& s : {url, std::string("\xff\xff\xff\xfe", 4), std::string("ab?")}) {
    unsigned char standard[64];
    int n = EVP_EncodeBlock(standard, reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
    std::string expected(reinterpret_cast<char*>(standard), std::size_t(n));
    ASSERT_NE(expected.find('/'), std::string::npos) << "the case must hit the value 63";
    std::replace(expected.begin(), expected.end(), '/', '_');
    EXPECT_EQ(encode(s), expected);
  }
  EXPECT_EQ(encode("ab?"), "YWI_");
}

TEST(CacheNameTest, ANameTooLongForTheFileSystemIsTheDigestOfTheUrl) {
  // 186 bytes encode to 248 symbols: with ".txt", 252 fit; 187 bytes need 256.
  const std::string fits = "http://h/" + std::string(186 - 9, 'a');
  const std::string over = fits + "b";
  // "htt" "p:/" "/h/" are aHR0 cDov L2gv; each "aaa" is YWFh.
  std::string fitsName = "aHR0cDovL2gv";
  for (int i = 0; i < 59; ++i) fitsName += "YWFh";
  EXPECT_EQ(CachePath::fileName(fits, ".txt"), fitsName + ".txt");
  const std::string digest = CachePath::fileName(over, ".txt");
  // The SHA-256 of the link, as the system's sha256sum gives it.
  EXPECT_EQ(digest, "sha256-3b30a9b92ccbf370e697a3082047e652261d812f70979fff18159cdb5aff4e32.txt");
  EXPECT_NE(CachePath::fileName(over + "c", ".txt"), digest);
  EXPECT_EQ(CachePath::fileName(over, ".txt"), digest) << "the same for writing and lookup";
  EXPECT_EQ(CachePath::fileName(std::string(5000, 'u'), ".jpg").size(), 7 + 64 + 4u);
}

class DataLoaderTest : public testsupport::NetFixture {
 protected:
  struct Events {
    std::vector<std::string> log;
    std::string text;
    bool done() const { return !log.empty() && log.back() != "begin"; }
  };
  // Loads and records the callbacks in order; withFail = false leaves out the failure callback.
  void load(Events& events, const std::string& url, int type, bool useCache = true, bool withFail = true,
            DataLoader::AcceptCallback accept = nullptr) {
    DataLoader::FailCallback onFail;
    if (withFail) onFail = [&events]() { events.log.push_back("fail"); };
    DataLoader::loadDataOrvik(
        url, [&events]() { events.log.push_back("begin"); }, onFail,
        [&events](const char* text) {
          events.log.push_back("complete");
          events.text = text;
        },
        useCache, type, std::move(accept));
  }
  Events loadAndWait(const std::string& url, int type, bool useCache = true) {
    Events events;
    load(events, url, type, useCache);
    EXPECT_TRUE(pumpUntil([&]() { return events.done(); }));
    return events;
  }
  std::string cached(const std::string& url) {
    std::string text;
    eng::FileUtils::getInstance()->getContents(DataLoader::cachePathFor(url), text);
    return text;
  }
  void seedCache(const std::string& url, const std::string& text) {
    eng::FileUtils::getInstance()->createDirectory(tempDir() + "/LockScreen");
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(text, DataLoader::cachePathFor(url)));
  }
  using Log = std::vector<std::string>;
};

TEST_F(DataLoaderTest, TheCacheFileSitsUnderTheWritablePath) {
  const std::string url = "http://127.0.0.1:1/MiniGame/service/lockscreen/getlockscreen?pageindex=0&pagesize=10";
  // The link in standard base64 (the system's base64 tool gives the same), no '/' among it.
  EXPECT_EQ(DataLoader::cachePathFor(url), tempDir() +
                                               "/LockScreen/"
                                               "aHR0cDovLzEyNy4wLjAuMToxL01pbmlHYW1lL3NlcnZpY2UvbG9ja3NjcmVlbi9nZXRsb2N"
                                               "rc2NyZWVuP3BhZ2VpbmRleD0wJnBhZ2VzaXplPTEw"
                                               ".txt");
}

TEST_F(DataLoaderTest, NetworkFirstBeginsAtOnceDeliversLaterAndRewritesTheCacheEachTime) {
  std::string body = "page one";
  LocalHttpServer server([&body](const std::string&) { return Reply{200, body}; });
  const std::string url = server.url("/list?pageindex=0");
  Events first;
  load(first, url, TYPE_LOAD_NETWORK_FIRST);
  EXPECT_EQ(first.log, Log{"begin"}) << "begin runs before anything is sent, within the call";
  ASSERT_TRUE(pumpUntil([&]() { return first.done(); }));
  EXPECT_EQ(first.log, (Log{"begin", "complete"}));
  EXPECT_EQ(first.text, "page one");
  EXPECT_EQ(cached(url), "page one");

  body = "page one, newer\nover two lines";
  Events second = loadAndWait(url, TYPE_LOAD_NETWORK_FIRST);
  EXPECT_EQ(second.text, body);
  EXPECT_EQ(cached(url), body) << "an older copy is replaced";
  EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(DataLoaderTest, WhenTheDownloadFailsNetworkFirstFallsBackToTheLastGoodCopy) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  const Case cases[] = {{"not found", 404, "gone"}, {"server error", 500, "oops"}, {"empty body", 200, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server([&c](const std::string&) { return Reply{c.status, c.body}; });
    const std::string known = server.url("/known"), unknown = server.url("/unknown");
    seedCache(known, "last good\nsecond line\n");
    Events fallback = loadAndWait(known, TYPE_LOAD_NETWORK_FIRST);
    EXPECT_EQ(fallback.log, (Log{"begin", "complete"}));
    EXPECT_EQ(fallback.text, "last good\nsecond line\n") << "a cached body over several lines comes whole";
    EXPECT_EQ(cached(known), "last good\nsecond line\n") << "a failure leaves the cache as it was";
    EXPECT_EQ(loadAndWait(unknown, TYPE_LOAD_NETWORK_FIRST).log, (Log{"begin", "fail"}));
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(DataLoader::cachePathFor(unknown)));
  }
}

TEST_F(DataLoaderTest, WithTheNetworkOffOnlyAPageFetchedBeforeIsDelivered) {
  std::string seen, never;
  {
    LocalHttpServer server([](const std::string&) { return Reply{200, "{\"data\":[]}"}; });
    seen = server.url("/page0");
    never = server.url("/page1");
    EXPECT_EQ(loadAndWait(seen, TYPE_LOAD_NETWORK_FIRST).text, "{\"data\":[]}");
  }  // the server is gone; nothing listens on its port
  Events offline = loadAndWait(seen, TYPE_LOAD_NETWORK_FIRST);
  EXPECT_EQ(offline.log, (Log{"begin", "complete"}));
  EXPECT_EQ(offline.text, "{\"data\":[]}");
  EXPECT_EQ(loadAndWait(never, TYPE_LOAD_NETWORK_FIRST).log, (Log{"begin", "fail"}));
  // The fallback looks for the copy whatever the cache flag; only type 0 falls back.
  EXPECT_EQ(loadAndWait(seen, TYPE_LOAD_NETWORK_FIRST, false).log, (Log{"begin", "complete"}));
  EXPECT_EQ(loadAndWait(never, TYPE_LOAD_CACHE_FIRST).log, (Log{"begin", "fail"}));
}

// What the caller takes for a good document: a page of the list in JSON, say.
bool isList(const std::string& text) { return text.rfind("{\"data\"", 0) == 0; }

TEST_F(DataLoaderTest, AnAnswerThatIsNotAGoodDocumentNeverReplacesTheLastGoodCopy) {
  std::mutex mutex;  // the server answers on threads of its own
  std::string body;
  LocalHttpServer server([&body, &mutex](const std::string&) {
    std::lock_guard<std::mutex> lock(mutex);
    return Reply{200, body};
  });
  const std::string url = server.url("/list?pageindex=0");
  const std::string good = "{\"data\": [1]}";
  struct Case {
    const char* name;
    std::string cachedBefore;  // "" for no copy
    std::string answer;
    Log log;
    std::string text;  // delivered
    std::string cachedAfter;
  };
  const Case cases[] = {
      {"a good answer is cached", "", good, {"begin", "complete"}, good, good},
      {"HTML: the good copy stands in", good, "<html>busy</html>", {"begin", "complete"}, good, good},
      {"HTML and no copy: a failure", "", "<html>busy</html>", {"begin", "fail"}, "", ""},
      // A copy written by an older program, before answers were checked.
      {"a cached copy that is not good is not delivered",
       "<html>old</html>",
       "<html>busy</html>",
       {"begin", "fail"},
       "",
       "<html>old</html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(DataLoader::cachePathFor(url));
    if (!c.cachedBefore.empty()) seedCache(url, c.cachedBefore);
    {
      std::lock_guard<std::mutex> lock(mutex);
      body = c.answer;
    }
    Events events;
    load(events, url, TYPE_LOAD_NETWORK_FIRST, true, true, isList);
    ASSERT_TRUE(pumpUntil([&]() { return events.done(); }));
    EXPECT_EQ(events.log, c.log);
    EXPECT_EQ(events.text, c.text);
    EXPECT_EQ(cached(url), c.cachedAfter);
  }
}

TEST_F(DataLoaderTest, AFailureWithoutAFailureCallbackDeliversNothingEvenWithACachedCopy) {
  const std::string url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/p";
  seedCache(url, "cached");
  Events events;
  load(events, url, TYPE_LOAD_NETWORK_FIRST, true, false);
  pumpFor(0.5);
  EXPECT_EQ(events.log, Log{"begin"});
  EXPECT_EQ(eng::HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(DataLoaderTest, CacheFirstDeliversACachedCopyDuringTheCallWithoutARequest) {
  LocalHttpServer server([](const std::string&) { return Reply{200, "fresh"}; });
  const std::string url = server.url("/p");
  seedCache(url, "stored");
  Events events;
  load(events, url, TYPE_LOAD_CACHE_FIRST);
  EXPECT_EQ(events.log, Log{"complete"}) << "no begin, and before the call returns";
  EXPECT_EQ(events.text, "stored");
  pumpFor(0.2);
  EXPECT_EQ(server.requestCount(), 0);

  // An empty cached copy is a failure, also during the call.
  seedCache(url, "");
  Events empty;
  load(empty, url, TYPE_LOAD_CACHE_FIRST);
  EXPECT_EQ(empty.log, Log{"fail"});

  // Without the cache flag the copy is not used first, and the download is not kept.
  seedCache(url, "stored");
  Events uncached = loadAndWait(url, TYPE_LOAD_CACHE_FIRST, false);
  EXPECT_EQ(uncached.log, (Log{"begin", "complete"}));
  EXPECT_EQ(uncached.text, "fresh");
  EXPECT_EQ(cached(url), "stored");

  // Cache first with no copy goes to the network and keeps what came.
  const std::string other = server.url("/other");
  EXPECT_EQ(loadAndWait(other, TYPE_LOAD_CACHE_FIRST).text, "fresh");
  EXPECT_EQ(cached(other), "fresh");
}

TEST_F(DataLoaderTest, ACacheThatCannotBeWrittenStillDeliversTheDocument) {
  LocalHttpServer server([](const std::string&) { return Reply{200, "doc"}; });
  ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile("not a folder", tempDir() + "/LockScreen"));
  Events events = loadAndWait(server.url("/p"), TYPE_LOAD_NETWORK_FIRST);
  EXPECT_EQ(events.log, (Log{"begin", "complete"}));
  EXPECT_EQ(events.text, "doc");
}

TEST_F(DataLoaderTest, ALongUrlIsCachedUnderItsDigestAndReadBack) {
  LocalHttpServer server([](const std::string&) { return Reply{200, "long"}; });
  const std::string url = server.url("/p?" + std::string(400, 'q'));
  EXPECT_EQ(loadAndWait(url, TYPE_LOAD_NETWORK_FIRST).text, "long");
  const std::string path = DataLoader::cachePathFor(url);
  EXPECT_NE(path.find("/LockScreen/sha256-"), std::string::npos);
  EXPECT_EQ(cached(url), "long");
  Events again;
  load(again, url, TYPE_LOAD_CACHE_FIRST);
  EXPECT_EQ(again.log, Log{"complete"});
  // Only the cache file is left in the folder: no temporary stays behind.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tempDir() + "/LockScreen")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);

  // The longest name that is kept as it is (252 bytes) is written too.
  std::string edge = server.url("/p?");
  edge += std::string(186 - edge.size(), 'e');
  ASSERT_EQ(CachePath::fileName(edge, ".txt").size(), 252u);
  EXPECT_EQ(loadAndWait(edge, TYPE_LOAD_NETWORK_FIRST).text, "long");
  EXPECT_EQ(cached(edge), "long");
}

}  // namespace
