// The sample background-list service, run as a separate process on an ephemeral loopback port.
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ParserData/ParserJson.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefVector.h"
#include "store/BgServiceSetting.h"
#include "tests/support/BgServiceProcess.h"

namespace {

using Service = testsupport::BgServiceProcess;

// status and contentType are filled only when the transfer completes. body keeps what arrived
// before a failure or timeout, and status then stays 0.
struct Reply {
  long status = 0;
  std::string body;
  std::string contentType;
};

// libcurl may call this many times for one body, with data that has no terminating null. Returning
// anything but the number of bytes received would make it abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// seconds limits the whole transfer, not just the connecting.
Reply get(const std::string& url, long seconds = 10) {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, seconds);
  // Without this libcurl would resolve "/../" itself before sending, and the request for a path
  // outside the folder would never reach the service in that form.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the curl handle, so it is copied before the cleanup; it is null when
    // the reply had no such header.
    if (type) reply.contentType = type;
  }
  curl_easy_cleanup(curl);
  return reply;
}

// Built from the constants in BgServiceSetting, so that a change of the path or the page size
// query there reaches these tests too.
std::string page(const Service& s, int index) {
  return s.base() + BgServiceSetting::kListPath + std::to_string(index) + BgServiceSetting::kPageSizeQuery;
}

class BgServiceTest : public ::testing::Test {
 protected:
  // Empties the pool after each test, so that objects left in it do not live on into the next one.
  void TearDown() override { eng::AutoreleasePool::getInstance()->clear(); }
};

TEST_F(BgServiceTest, PagesOfTenThenTheRestThenEmptyAndThePicturesBehindTheLinks) {
  Service service({});
  ASSERT_GT(service.port(), 0) << "the service did not say its port";

  const Reply first = get(page(service, 0));
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.contentType.rfind("application/json", 0), 0u);
  const eng::RefVector<BgModel> models = ParserJson::getBgImage(first.body);
  ASSERT_EQ(models.size(), 10u);
  for (std::size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models.at(i)->getId(), int(i));
  // The links lead back to the same service, and what they give is a JPEG.
  ASSERT_EQ(models.at(3)->getLink().rfind(service.base() + "/pictures/", 0), 0u) << models.at(3)->getLink();
  const Reply picture = get(models.at(3)->getLink());
  ASSERT_EQ(picture.status, 200);
  EXPECT_EQ(picture.contentType, "image/jpeg");
  ASSERT_GT(picture.body.size(), 1000u);
  // ff d8 is the marker that a JPEG file starts with, so the body is checked as well as the
  // declared type.
  EXPECT_EQ(picture.body.substr(0, 2), "\xff\xd8");

  EXPECT_GT(ParserJson::getBgImage(get(page(service, 2)).body).size(), 4u);  // three pages, 25 or more
  const Reply past = get(page(service, 3));
  EXPECT_EQ(past.status, 200);
  // Equal positions show that the first "data" key is the one followed by an empty list.
  EXPECT_EQ(past.body.find("\"data\": []"), past.body.find("\"data\""));
  EXPECT_TRUE(ParserJson::getBgImage(past.body).empty());

  // Nothing outside its folder, and nothing but GET-able paths.
  EXPECT_EQ(get(service.base() + "/pictures/../bg-service").status, 404);
  // The same step out of the folder with its dots and slash percent-encoded, which libcurl sends
  // as written; it has to be refused after decoding too.
  EXPECT_EQ(get(service.base() + "/pictures/%2e%2e%2fbg-service").status, 404);
  EXPECT_EQ(get(service.base() + BgServiceSetting::kListPath + std::string("x")).status, 400);
  EXPECT_EQ(service.stop(), 0);  // SIGTERM ends it cleanly
}

TEST_F(BgServiceTest, FaultsAnswerAsAskedAndNotAsAPage) {
  struct Case {
    std::string fault;
    long status;
  } cases[] = {{"status-500", 500}, {"not-json", 200}};
  // The second case answers 200 with a body that yields no models, so the status alone does not
  // tell a good page from a bad one.
  for (const Case& c : cases) {
    Service service({"--fault", c.fault});
    ASSERT_GT(service.port(), 0) << c.fault;
    const Reply reply = get(page(service, 0));
    EXPECT_EQ(reply.status, c.status) << c.fault;
    EXPECT_TRUE(ParserJson::getBgImage(reply.body).empty()) << c.fault;
  }
}

TEST_F(BgServiceTest, ADrippingServiceSendsTheRightAnswerAByteAtATime) {
  Service service({"--fault", "drip", "--drip", "0.1", "--fault-on", "list"});
  ASSERT_GT(service.port(), 0);
  // Cut off after two seconds: some of the page, never all of it.
  const Reply partial = get(page(service, 0), 2);
  // At 0.1 s a byte, two seconds bring about 20 bytes; the bounds of 5 and 40 leave room for a
  // slow start and for uneven timing.
  EXPECT_GT(partial.body.size(), 5u);
  EXPECT_LT(partial.body.size(), 40u);
  // What did arrive is the beginning of a real page, not an error text.
  EXPECT_EQ(partial.body.rfind("{\"total\"", 0), 0u);
}

TEST_F(BgServiceTest, OddLinksAreWrittenUnencodedAndServedWhenEncoded) {
  Service service({"--fault", "odd-links"});
  ASSERT_GT(service.port(), 0);
  const Reply first = get(page(service, 0));
  const eng::RefVector<BgModel> models = ParserJson::getBgImage(first.body);
  ASSERT_EQ(models.size(), 10u);
  const std::string link = models.at(0)->getLink();
  const std::string odd = service.base() + "/pictures/\xe1\xba\xa3nh n\xe1\xbb\x81n ";  // "ảnh nền "
  ASSERT_EQ(link.rfind(odd, 0), 0u) << link;
  // The same prefix encoded by hand: the bytes e1 ba a3 become %E1%BA%A3 and each space %20. The
  // rest of the name is appended as it stands.
  const std::string encoded = service.base() + "/pictures/%E1%BA%A3nh%20n%E1%BB%81n%20" + link.substr(odd.size());
  const Reply picture = get(encoded);
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.body.substr(0, 2), "\xff\xd8");
  // Without the odd prefix the name is not found, which shows that the service matches the whole
  // decoded name and not just its ending.
  EXPECT_EQ(get(service.base() + "/pictures/" + link.substr(odd.size())).status, 404);
}

}  // namespace
