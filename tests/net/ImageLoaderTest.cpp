// The picture loader: one download, then the file; what is kept under the ".jpg" name; the
// answers and links that fail; and the loader freeing itself in every case.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "net/ImageLoader.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NetFixture.h"

namespace {

using testsupport::LocalHttpServer;
using Reply = LocalHttpServer::Reply;

// The name a link is kept under: its standard base64 (OpenSSL's encoder, not the loader's),
// with '_' for '/', and ".jpg".
std::string keptName(const std::string& url) {
  // Base64 writes 4 symbols for each started group of 3 bytes, and EVP_EncodeBlock adds a closing
  // NUL. For 20 bytes that is 4 * (6 + 1) + 1 = 29, of which 28 are symbols; n leaves the NUL out.
  std::vector<unsigned char> out(4 * (url.size() / 3 + 1) + 1);
  const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(url.data()), int(url.size()));
  std::string name(reinterpret_cast<const char*>(out.data()), std::size_t(n));
  // A '/' left in the name would be taken for a folder separator.
  std::replace(name.begin(), name.end(), '/', '_');
  return name + ".jpg";
}

// The outcome of the read is not reported here, so tests that depend on the bytes assert first
// that they are not empty.
std::string readFile(const std::string& path) {
  std::string data;
  eng::FileUtils::getInstance()->getContents(path, data);
  return data;
}

class ImageLoaderTest : public testsupport::NetFixture {
 protected:
  struct Events {
    std::vector<std::string> log;
    std::string path;
  };
  // The callbacks hold a reference to events, so it has to outlive the load.
  void load(Events& events, const std::string& url) {
    ImageLoader::loadImage(
        url, [&events]() { events.log.push_back("begin"); }, [&events]() { events.log.push_back("fail"); },
        [&events](const std::string& path) {
          events.log.push_back("complete");
          events.path = path;
        });
  }
  Events loadAndWait(const std::string& url) {
    Events events;
    load(events, url);
    // The first callback of any kind ends the wait, so a "begin" would show up in the log and fail
    // the comparisons with a lone "complete" or "fail".
    EXPECT_TRUE(pumpUntil([&]() { return !events.log.empty(); }));
    frame();  // the end of the frame frees what is done
    return events;
  }
  // Files in the picture folder (temporaries included).
  std::size_t picturesKept() {
    // With the error_code overload a folder that was never created gives an empty iteration
    // instead of an exception, so it counts as 0.
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tempDir() + "/Tollith", ec)) {
      (void)entry;
      ++n;
    }
    return n;
  }
  using Log = std::vector<std::string>;
  // Read anew for each test's fixture and const, since the server's handlers use it from their own
  // threads.
  const std::string mJpeg = readFile(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg");
  const std::string mPng = readFile(std::string(VELMORA_TEST_DATA) + "/ref_frame.png");
};

TEST_F(ImageLoaderTest, FetchedOnceThenServedFromTheFileDuringTheCall) {
  ASSERT_FALSE(mJpeg.empty());
  LocalHttpServer server([this](const std::string&) { return Reply{200, mJpeg}; });
  const std::string url = server.url("/bg/1.jpg");
  // Taken after the server is up and before the first load, so a later difference comes from the
  // loading alone.
  const long live = eng::Ref::liveCount();
  Events first = loadAndWait(url);
  EXPECT_EQ(first.log, Log{"complete"}) << "begin is never run";
  EXPECT_EQ(first.path, tempDir() + "/Tollith/" + keptName(url));
  EXPECT_EQ(readFile(first.path), mJpeg) << "the body byte for byte";
  EXPECT_EQ(eng::Ref::liveCount(), live) << "the loader is gone once it has delivered";

  Events second;
  // There is no pumping between this call and the check of the log, which proves that the file is
  // delivered before loadImage returns.
  load(second, url);
  EXPECT_EQ(second.log, Log{"complete"});
  EXPECT_EQ(second.path, first.path);
  frame();
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_EQ(eng::Ref::liveCount(), live);
}

TEST_F(ImageLoaderTest, ACachedFileThatNoLongerDecodesIsFetchedAgainOnce) {
  std::atomic<bool> broken{false};  // read on the server's threads
  LocalHttpServer server([&](const std::string&) {
    return broken ? Reply{200, "still no picture"} : Reply{200, mJpeg};
  });
  const std::string url = server.url("/bg/damaged.jpg");
  const std::string path = ImageLoader::cachePathFor(url);
  eng::FileUtils::getInstance()->createDirectory(tempDir() + "/Tollith");
  // Cut short on the disk since it was stored.
  ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(mJpeg.substr(0, 100), path));
  Events again = loadAndWait(url);
  EXPECT_EQ(again.log, Log{"complete"});
  EXPECT_EQ(readFile(path), mJpeg);
  EXPECT_EQ(server.requestCount(), 1);

  // Damaged again, and the service now sends no picture either: one request, a failure, and
  // the damaged file is gone.
  ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile("garbage", path));
  // Switched only after the first download has finished, so that one still received the real
  // photo.
  broken = true;
  Events failed = loadAndWait(url);
  EXPECT_EQ(failed.log, Log{"fail"});
  // The count runs on from the first half of the test: 1 request before, 1 for this load.
  EXPECT_EQ(server.requestCount(), 2);
  EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(path));
}

TEST_F(ImageLoaderTest, APngUnderTheJpgNameStillLoads) {
  ASSERT_FALSE(mPng.empty());
  LocalHttpServer server([this](const std::string&) { return Reply{200, mPng}; });
  Events events = loadAndWait(server.url("/frame.jpg"));
  ASSERT_EQ(events.log, Log{"complete"});
  EXPECT_EQ(events.path.substr(events.path.size() - 4), ".jpg");
  // The path ends in ".jpg" while the bytes are PNG, so a decoder chosen by the extension would
  // fail here.
  eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(events.path);
  ASSERT_NE(texture, nullptr) << "recognised by its content, not by its name";
  EXPECT_GT(texture->getPixelsWide(), 0);
}

TEST_F(ImageLoaderTest, WhatIsNoPictureFailsAndNothingIsKept) {
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  // The body of "/cut" is filled in by the handler, because it is made from the photo: its first
  // 200 bytes. Its opening bytes are intact, so only an attempt to decode it shows that it is no
  // whole picture.
  const Case cases[] = {{"/missing", 404, "gone"},
                        {"/error", 500, ""},
                        {"/text", 200, "<html>not a picture</html>"},
                        {"/empty", 200, ""},
                        {"/cut", 200, ""}};
  LocalHttpServer server([&](const std::string& path) {
    for (const Case& c : cases)
      if (path == c.path) return Reply{c.status, path == std::string("/cut") ? mJpeg.substr(0, 200) : c.body};
    return Reply{404, ""};
  });
  const long live = eng::Ref::liveCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Events events = loadAndWait(server.url(c.path));
    EXPECT_EQ(events.log, Log{"fail"});
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(ImageLoader::cachePathFor(server.url(c.path))));
    EXPECT_EQ(picturesKept(), 0u) << "no temporary is left behind either";
    // Compared inside the loop, so a loader that stays alive is reported under the link that
    // caused it.
    EXPECT_EQ(eng::Ref::liveCount(), live);
  }
}

TEST_F(ImageLoaderTest, TheNetworkOffFailsOnceAndWritesNothing) {
  Events events = loadAndWait("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/a.jpg");
  // Leaves time for a late write to reach the folder before it is counted.
  pumpFor(0.2);
  EXPECT_EQ(events.log, Log{"fail"});
  EXPECT_EQ(picturesKept(), 0u);
}

TEST_F(ImageLoaderTest, OnlyWebLinksAreDownloaded) {
  LocalHttpServer server([this](const std::string&) { return Reply{200, mJpeg}; });
  const std::string local = std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg";
  // The first two name a photo that exists and decodes, so they can only fail because of the kind
  // of link, not for want of a picture.
  const std::string refused[] = {"file://" + local, local,
                                 "ftp://127.0.0.1:" + std::to_string(server.port()) + "/a.jpg"};
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    EXPECT_EQ(loadAndWait(url).log, Log{"fail"});
  }
  EXPECT_EQ(picturesKept(), 0u);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ImageLoaderTest, AFolderThatCannotBeWrittenFails) {
  LocalHttpServer server([this](const std::string&) { return Reply{200, mJpeg}; });
  // A plain file takes the folder's name, so the folder cannot be created. The answer itself is a
  // good photo, which leaves storing as the only step that can fail; as the loader delivers a
  // path, it has nothing to hand over without the file.
  ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile("in the way", tempDir() + "/Tollith"));
  EXPECT_EQ(loadAndWait(server.url("/a.jpg")).log, Log{"fail"});
}

TEST_F(ImageLoaderTest, ALoaderInFlightAtShutdownIsFreedAndNeverDelivers) {
  LocalHttpServer server([](const std::string&) {
    Reply r{200, ""};
    // The body is held back after the headers, so the download cannot finish before the client is
    // destroyed.
    r.stallAfterHeaders = true;
    return r;
  });
  const long live = eng::Ref::liveCount();
  Events events;
  load(events, server.url("/slow.jpg"));
  // Without this wait the client could be destroyed before the request had reached the server, and
  // the test would not cover a transfer under way.
  ASSERT_TRUE(pumpUntil([&]() { return server.requestCount() == 1; }));
  eng::HttpClient::destroyInstance();
  // Gives a stray callback the chance to run while events still exists.
  pumpFor(0.2);
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(eng::Ref::liveCount(), live);
}

TEST_F(ImageLoaderTest, ALongUrlIsKeptUnderItsDigest) {
  LocalHttpServer server([this](const std::string&) { return Reply{200, mJpeg}; });
  // The part after the host alone has 307 bytes, which encode to 412 symbols, far more than the
  // 252 bytes that a name may have with its ending.
  const std::string url = server.url("/p.jpg?" + std::string(300, 'z'));
  Events events = loadAndWait(url);
  ASSERT_EQ(events.log, Log{"complete"});
  EXPECT_NE(events.path.find("/Tollith/sha256-"), std::string::npos);
  EXPECT_EQ(readFile(events.path), mJpeg);
}

}  // namespace
