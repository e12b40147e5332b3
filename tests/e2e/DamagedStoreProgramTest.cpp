// The lock through the real program over a store damaged the ways disks, crashes and careless
// tools damage files: it never closes itself, never opens on a wrong code, and where only the
// file was damaged (its copy is whole) the right code opens and every setting is back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/support/CodeDigest.h"
#include "tests/support/ProgramRunner.h"

using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

// The pattern 1-2-3-6-9, and a wrong one (1-2-3-6).
const char* kRightPattern =
    "down 135 800\nwait 0.05\nmove 360 800\nwait 0.05\nmove 585 800\nwait 0.05\n"
    "move 585 575\nwait 0.05\nmove 585 350\nwait 0.05\nup 585 350\nwait 0.3\n";
const char* kWrongPattern =
    "down 135 800\nwait 0.05\nmove 360 800\nwait 0.05\nmove 585 800\nwait 0.05\n"
    "move 585 575\nwait 0.05\nup 585 575\nwait 0.3\n";

void sql(const std::string& db, const std::string& statement) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(handle, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
  sqlite3_close(handle);
}

struct Damage {
  std::string name;
  // Damages the store in dir (settings.db and its copy settings.db.copy).
  std::function<void(const std::string& dir)> apply;
  bool rightCodeOpens;
  bool settingsBack = true;  // the store holds every setting as it was
};

void rewrite(const std::string& dir, const std::function<void(std::string&)>& change) {
  std::string bytes = readFile(dir + "/settings.db");
  change(bytes);
  writeFile(dir + "/settings.db", bytes);
}

std::vector<Damage> damages(std::size_t fileSize) {
  std::vector<Damage> list = {
      {"empty", [](const std::string& d) { rewrite(d, [](std::string& b) { b.clear(); }); }, true},
      {"zeroed", [](const std::string& d) { rewrite(d, [](std::string& b) { b.assign(b.size(), '\0'); }); }, true},
      {"cut in half", [](const std::string& d) { rewrite(d, [](std::string& b) { b.resize(b.size() / 2); }); }, true},
      {"header", [](const std::string& d) { rewrite(d, [](std::string& b) { b.replace(0, 16, 16, '\xa5'); }); }, true},
      {"missing", [](const std::string& d) { fs::remove(d + "/settings.db"); }, true},
      {"digest edited to non-hex",
       [](const std::string& d) {
         sql(d + "/settings.db", "UPDATE kv SET value = 'zz' || substr(value, 3) WHERE key = 'KeyPatternDigest'");
       },
       true},
      {"LockActive of the wrong type",
       [](const std::string& d) {
         sql(d + "/settings.db", "UPDATE kv SET type = 2, value = 'no' WHERE key = 'LockActive'");
       },
       true},
      {"LockActive an impossible bool",
       [](const std::string& d) { sql(d + "/settings.db", "UPDATE kv SET value = 0 WHERE key = 'LockActive'"); }, true},
      // Damage to the values with no copy to take them from: never off, never open on a code
      // that no longer matches.
      {"digest edited to non-hex, no copy",
       [](const std::string& d) {
         fs::remove(d + "/settings.db.copy");
         sql(d + "/settings.db", "UPDATE kv SET value = 'zz' || substr(value, 3) WHERE key = 'KeyPatternDigest'");
       },
       false, false},
      {"LockActive of the wrong type, no copy",
       [](const std::string& d) {
         fs::remove(d + "/settings.db.copy");
         sql(d + "/settings.db", "UPDATE kv SET type = 2, value = 'no' WHERE key = 'LockActive'");
       },
       true, false},
  };
  // Four bytes overwritten at offsets spread over the whole file.
  const std::size_t step = fileSize / 64 + 1;
  for (std::size_t offset = 0; offset + 4 <= fileSize; offset += step) {
    list.push_back({"4 bytes at " + std::to_string(offset),
                    [offset](const std::string& d) {
                      rewrite(d, [offset](std::string& b) {
                        for (std::size_t k = 0; k < 4; ++k) b[offset + k] = char((offset * 7 + k * 53 + 0xa5) & 0xff);
                      });
                    },
                    true});
  }
  return list;
}

// A store dump without the count of wrong codes, which the attempts of the run itself write.
std::string settingsOf(const std::string& dump) {
  std::string kept;
  std::size_t start = 0;
  for (std::size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = dump.substr(start, end + 1 - start);
    if (line.rfind("KeyWrongCode", 0) != 0) kept += line;
  }
  return kept;
}

class DamagedStoreProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/velmora-damage-XXXXXX";
    sPristine = mkdtemp(pattern);
    auto [salt, digest] = testsupport::digestOf("123690000");
    std::vector<std::vector<std::string>> settings = {
        {"LockActive", "bool", "true"},         {"KeyFirstUsing", "bool", "false"},
        {"KeyStyleLock", "int", "0"},           {"KeyPatternSalt", "string", salt},
        {"KeyPatternDigest", "string", digest}, {"KeyBackground", "string", "bg/bg_item2.jpg"},
    };
    for (int n = 0; n < 9; ++n)
      settings.push_back(
          {"KeyItemLock" + std::to_string(n), "string", "noel/noel_icon" + std::to_string(n + 1) + ".png"});
    for (const auto& s : settings) {
      auto r = runVelmora({"store", "set", "--data-dir", sPristine, s[0], s[1], s[2]});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    sDump = settingsOf(runVelmora({"store", "dump", "--data-dir", sPristine}).out);
  }
  static void TearDownTestSuite() { fs::remove_all(sPristine); }

  struct Outcome {
    testsupport::ProgramResult lock;
    bool upAfterTheWrongCode = false;
    std::string dump;
  };

  // A copy of the pristine store, damaged, then the lock: no input, a wrong code, the right code.
  static Outcome tryLock(const Damage& damage, const std::string& dir) {
    Outcome outcome;
    fs::copy(sPristine, dir, fs::copy_options::recursive);
    damage.apply(dir);
    const std::string shown = dir + "/after-wrong.json";
    writeFile(dir + "/script.txt", std::string("wait 0.5\n") + kWrongPattern + "dump " + shown + "\n" + kRightPattern);
    outcome.lock =
        runVelmora({"lock", "--headless", "--data-dir", dir, "--lang", "en", "--script", dir + "/script.txt"});
    outcome.upAfterTheWrongCode = fs::exists(shown);
    outcome.dump = settingsOf(runVelmora({"store", "dump", "--data-dir", dir}).out);
    return outcome;
  }

  static std::string sPristine;
  static std::string sDump;
};

std::string DamagedStoreProgramTest::sPristine;
std::string DamagedStoreProgramTest::sDump;

TEST_F(DamagedStoreProgramTest, NeverOpensWithoutTheRightCodeAndTheCopyBringsEverythingBack) {
  ASSERT_FALSE(sDump.empty());
  ASSERT_NE(sDump.find("KeyItemLock8 string noel/noel_icon9.png"), std::string::npos) << sDump;
  const std::vector<Damage> list = damages(fs::file_size(sPristine + "/settings.db"));
  char pattern[] = "/tmp/velmora-damaged-XXXXXX";
  const std::string root = mkdtemp(pattern);
  // A few programs at a time: each case is a lock run and a dump.
  constexpr std::size_t kAtOnce = 6;
  for (std::size_t first = 0; first < list.size(); first += kAtOnce) {
    std::vector<std::future<Outcome>> running;
    for (std::size_t i = first; i < list.size() && i < first + kAtOnce; ++i)
      running.push_back(std::async(std::launch::async, tryLock, list[i], root + "/case" + std::to_string(i)));
    for (std::size_t i = first; i < first + running.size(); ++i) {
      const Damage& damage = list[i];
      SCOPED_TRACE(damage.name);
      const Outcome outcome = running[i - first].get();
      EXPECT_TRUE(outcome.upAfterTheWrongCode) << "closed or opened without the right code\n" << outcome.lock.err;
      if (damage.rightCodeOpens) {
        EXPECT_EQ(outcome.lock.status, 0) << outcome.lock.err;
      } else {
        EXPECT_EQ(outcome.lock.status, 2) << "a damaged code matches nothing\n" << outcome.lock.err;
      }
      if (damage.settingsBack) {
        EXPECT_EQ(outcome.dump, sDump);
      }
    }
  }
  fs::remove_all(root);
}

// Whoever could damage both could switch the lock off too: this rare case starts afresh (the
// lock is then off) rather than lock the owner out for ever, and the menu says so.
TEST_F(DamagedStoreProgramTest, WithTheCopyDamagedTooTheSettingsStartAfreshAndSaySo) {
  char pattern[] = "/tmp/velmora-both-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  fs::copy(sPristine, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  writeFile(dir + "/settings.db", "");
  writeFile(dir + "/settings.db.copy", std::string(4096, '\0'));
  auto lock = runVelmora({"lock", "--headless", "--data-dir", dir});
  EXPECT_EQ(lock.status, 0) << lock.err;
  EXPECT_NE(lock.err.find("starting a new store"), std::string::npos) << lock.err;
  writeFile(dir + "/script.txt", "wait 0.6\ndump " + dir + "/menu.json\n");
  auto menu =
      runVelmora({"settings", "--headless", "--data-dir", dir, "--lang", "vi", "--script", dir + "/script.txt"});
  EXPECT_EQ(menu.status, 2) << menu.err;
  EXPECT_NE(readFile(dir + "/menu.json").find("\"Cài đặt bị hỏng và đã được đặt lại.\""), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
