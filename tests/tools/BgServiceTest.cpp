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
#include "store/BgServiceSetting.h"

namespace {

struct Reply {
  long status = 0;
  std::string body;
  std::string contentType;
};

// Starts tools/bg-service with extra arguments and reads its port from its first line.
class Service {
 public:
  explicit Service(const std::vector<std::string>& extra) {
    int out[2];
    if (pipe(out) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<std::string> args = {"python3", std::string(VELMORA_SOURCE_DIR) + "/tools/bg-service",
                                       "--port", "0", "--quiet"};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("python3", argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[64];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, std::size_t(n));
    }
    close(out[0]);
    if (line.find('\n') != std::string::npos) mPort = std::atoi(line.c_str());
  }

  // Stops it with SIGTERM; the exit status, or -1 when it had to be killed.
  int stop() {
    if (mPid <= 0) return -1;
    kill(mPid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(mPid, SIGKILL);
    waitpid(mPid, &status, 0);
    mPid = 0;
    return -1;
  }
  ~Service() { stop(); }

  int port() const { return mPort; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(mPort); }

 private:
  pid_t mPid = -1;
  int mPort = 0;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

Reply get(const std::string& url) {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type) reply.contentType = type;
  }
  curl_easy_cleanup(curl);
  return reply;
}

std::string page(const Service& s, int index) {
  return s.base() + BgServiceSetting::kListPath + std::to_string(index) + BgServiceSetting::kPageSizeQuery;
}

class BgServiceTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(picture.body.substr(0, 2), "\xff\xd8");

  EXPECT_GT(ParserJson::getBgImage(get(page(service, 2)).body).size(), 4u);  // three pages, 25 or more
  const Reply past = get(page(service, 3));
  EXPECT_EQ(past.status, 200);
  EXPECT_EQ(past.body.find("\"data\": []"), past.body.find("\"data\""));
  EXPECT_TRUE(ParserJson::getBgImage(past.body).empty());

  // Nothing outside its folder, and nothing but GET-able paths.
  EXPECT_EQ(get(service.base() + "/pictures/../bg-service").status, 404);
  EXPECT_EQ(get(service.base() + "/pictures/%2e%2e%2fbg-service").status, 404);
  EXPECT_EQ(get(service.base() + BgServiceSetting::kListPath + std::string("x")).status, 400);
  EXPECT_EQ(service.stop(), 0);  // SIGTERM ends it cleanly
}

TEST_F(BgServiceTest, FaultsAnswerAsAskedAndNotAsAPage) {
  struct Case {
    std::string fault;
    long status;
  } cases[] = {{"status-500", 500}, {"not-json", 200}};
  for (const Case& c : cases) {
    Service service({"--fault", c.fault});
    ASSERT_GT(service.port(), 0) << c.fault;
    const Reply reply = get(page(service, 0));
    EXPECT_EQ(reply.status, c.status) << c.fault;
    EXPECT_TRUE(ParserJson::getBgImage(reply.body).empty()) << c.fault;
  }
}

}  // namespace
