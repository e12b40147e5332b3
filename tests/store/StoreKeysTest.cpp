// The key table the store commands read: every key named in StoreKeys.h is in it (a key added
// there and not to the table would be unknown to "velmora store keys" and warned of by "set"),
// and a numbered key is found only within its count.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "store/StoreKeys.h"

namespace {

TEST(StoreKeysTest, EveryKeyOfTheHeaderIsInTheTable) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/store/StoreKeys.h");
  ASSERT_TRUE(in) << "StoreKeys.h not found";
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  const std::regex constant(R"re(inline constexpr const char\* (k\w+) = "(\w+)";)re");
  int found = 0;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), constant); it != std::sregex_iterator(); ++it) {
    ++found;
    const std::string name = (*it)[1], key = (*it)[2];
    const bool stem = name.size() > 4 && name.compare(name.size() - 4, 4, "Stem") == 0;
    const StoreKeys::KnownKey* known = StoreKeys::findKnownKey(stem ? key + "0" : key);
    EXPECT_NE(known, nullptr) << name << " (\"" << key << "\") is not in kKnownKeys";
  }
  EXPECT_GT(found, 10);
}

TEST(StoreKeysTest, NumberedKeysAreFoundWithinTheirCount) {
  const struct {
    const char* key;
    bool known;
  } cases[] = {
      {"KeyItemLock0", true},   {"KeyItemLock8", true},   {"KeyItemLock9", false}, {"KeyItemLock", false},
      {"KeyItemLock01", false}, {"KeyItemLock-1", false}, {"number_pin3", true},   {"number_pin4", false},
      {"KeyPosLock8", true},    {"LockActive", true},     {"LockActive0", false},  {"lockactive", false},
  };
  for (const auto& c : cases) EXPECT_EQ(StoreKeys::findKnownKey(c.key) != nullptr, c.known) << c.key;
}

}  // namespace
