/*
 * Feeds page documents to ParserJson::getBgImage and compares the returned list, flattened to
 * pairs of id and link, with the expected one; getString is tested separately on single values. A
 * log sink held around a call tells two outcomes apart: text that is refused logs "Parse Err" and
 * gives an empty list, while valid JSON with unusable members is read in silence and only loses
 * those members. The fixture empties the autorelease pool after each test, as no frame loop runs
 * here to do it.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "ParserData/ParserJson.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefVector.h"

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// The copies hold no reference to the models, so the result can be compared after the list is
// gone.
Entries entriesOf(const eng::RefVector<BgModel>& models) {
  Entries out;
  for (BgModel* m : models) out.emplace_back(m->getId(), m->getLink());
  return out;
}

// Captures the engine's log while it lives.
class LogCapture {
 public:
  // The sink keeps a pointer to this object, so two captures must not overlap: the destructor of
  // either one removes the sink of both.
  LogCapture() {
    eng::setLogSink([this](const std::string& line) { mLines.push_back(line); });
  }
  ~LogCapture() { eng::setLogSink(nullptr); }
  // Compares whole lines, so a longer line that merely contains the text does not count.
  bool has(const std::string& line) const {
    for (const auto& l : mLines)
      if (l == line) return true;
    return false;
  }

 private:
  std::vector<std::string> mLines;
};

// page(20, 3) gives the ids 20, 21 and 22; the total stays 25 whatever the count.
std::string page(int first, int count) {
  std::string text = "{\"total\":25,\"data\":[";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",";
    text += "{\"id\":" + std::to_string(first + i) + ",\"link\":\"http://127.0.0.1:8765/bg/" +
            std::to_string(first + i) + ".jpg\"}";
  }
  return text + "]}";
}

class ParserJsonTest : public ::testing::Test {
 protected:
  void TearDown() override { eng::AutoreleasePool::getInstance()->clear(); }
};

TEST_F(ParserJsonTest, FullAndShortPagesKeepTheirOrder) {
  for (int count : {10, 3}) {
    const Entries got = entriesOf(ParserJson::getBgImage(page(20, count)));
    // Stops the test on a wrong size, because the loop below indexes up to count.
    ASSERT_EQ(got.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(got[i].first, 20 + i);
      EXPECT_EQ(got[i].second, "http://127.0.0.1:8765/bg/" + std::to_string(20 + i) + ".jpg");
    }
  }
}

TEST_F(ParserJsonTest, ModelsOutliveTheFrameOnlyWhileTheListKeepsThem) {
  // Only the difference matters: objects alive before the test are in both numbers.
  const long before = eng::Ref::liveCount();
  {
    eng::RefVector<BgModel> models = ParserJson::getBgImage(page(0, 2));
    eng::AutoreleasePool::getInstance()->clear();  // end of frame: the list still holds them
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models.at(1)->getId(), 1);
  }
  // The list ended with the block above and held the last references, so both models must be gone.
  EXPECT_EQ(eng::Ref::liveCount(), before);
}

// Valid JSON whose members do not all fit: what is left of each document.
TEST_F(ParserJsonTest, MembersOfTheWrongTypeOrMissing) {
  struct Case {
    const char* name;
    const char* text;
    Entries expected;
  };
  // An element without an id that fits an int is dropped, but an unusable link only becomes empty:
  // {"id":1,"link":7} gives {1, ""}, while {"id":"1","link":"a"} gives nothing.
  const std::vector<Case> cases = {
      {"empty data", R"({"total":25,"data":[]})", {}},
      {"no total", R"({"data":[{"id":4,"link":"a"}]})", {{4, "a"}}},
      {"no data", R"({"total":25})", {}},
      {"data null", R"({"data":null})", {}},
      {"data an object", R"({"data":{"id":1,"link":"a"}})", {}},
      {"data a string", R"({"data":"[{\"id\":1}]"})", {}},
      {"root an array", R"([{"id":1,"link":"a"}])", {}},
      {"root a number", "42", {}},
      {"link null", R"({"data":[{"id":1,"link":null}]})", {{1, ""}}},
      {"link absent", R"({"data":[{"id":1}]})", {{1, ""}}},
      {"link a number", R"({"data":[{"id":1,"link":7}]})", {{1, ""}}},
      {"link an object", R"({"data":[{"id":1,"link":{"u":"x"}}]})", {{1, ""}}},
      {"id missing", R"({"data":[{"link":"a"},{"id":2,"link":"b"}]})", {{2, "b"}}},
      {"id a string", R"({"data":[{"id":"1","link":"a"}]})", {}},
      {"id a fraction", R"({"data":[{"id":1.5,"link":"a"}]})", {}},
      {"id null, true", R"({"data":[{"id":null},{"id":true},{"id":3}]})", {{3, ""}}},
      {"elements not objects", R"({"data":[1,"x",null,[],{"id":5,"link":"e"}]})", {{5, "e"}}},
      {"negative id", R"({"data":[{"id":-7,"link":"n"}]})", {{-7, "n"}}},
      {"int limits", R"({"data":[{"id":2147483647},{"id":-2147483648}]})", {{2147483647, ""}, {-2147483648, ""}}},
      {"ids past int", R"({"data":[{"id":2147483648},{"id":-2147483649},{"id":1e30},{"id":9223372036854775808}]})", {}},
      {"huge number elsewhere", R"({"total":1e300,"data":[{"id":1}]})", {{1, ""}}},
      {"first of duplicate members", R"({"data":[{"id":1,"id":2,"link":"a","link":"b"}]})", {{1, "a"}}},
      {"escapes in a link", R"({"data":[{"id":1,"link":"http:\/\/h\/\u00e1.jpg"}]})", {{1, "http://h/\xc3\xa1.jpg"}}},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a line logged by an earlier one can not be taken for this
    // one's.
    LogCapture log;
    EXPECT_EQ(entriesOf(ParserJson::getBgImage(c.text)), c.expected) << c.name;
    EXPECT_FALSE(log.has("Parse Err")) << c.name;
  }
}

TEST_F(ParserJsonTest, TextThatIsNotJsonLogsAndGivesNothing) {
  // The text with the NUL needs its length given: 19 bytes of JSON, the NUL and 7 bytes of garbage
  // make 27, and without it the string would end at the NUL and be valid.
  const std::vector<std::string> texts = {
      "",
      "   ",
      "<html><body>502 Bad Gateway</body></html>",
      R"({"data":[{"id":1,"link":"a"}])",     // cut short
      R"({"data":[{"id":1,"link":"a"}]} x)",  // trailing text
      R"({'data':[]})",
      std::string("{\"data\":[{\"id\":1}]}\0garbage", 27),  // a NUL does not end the document
      R"({"total":1e400,"data":[{"id":1}]})",               // beyond a double: the reader refuses the document
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    LogCapture log;
    EXPECT_TRUE(ParserJson::getBgImage(texts[i]).empty()) << i;
    EXPECT_TRUE(log.has("Parse Err")) << i;
  }
}

TEST_F(ParserJsonTest, DeepNestingAndOversizedTextDoNotCrash) {
  // Far deeper than the call stack would take if the parser recursed.
  const std::size_t depth = 200000;
  // The brackets are balanced and sit in a member the list does not use, so the document is valid
  // and id 1 must still come out.
  std::string deep = "{\"data\":[{\"id\":1,\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}]}";
  EXPECT_EQ(entriesOf(ParserJson::getBgImage(deep)), (Entries{{1, ""}}));
  {
    // The block ends this capture before the next one sets its sink.
    LogCapture log;
    EXPECT_TRUE(ParserJson::getBgImage(std::string(depth, '[')).empty());
    EXPECT_TRUE(log.has("Parse Err"));
  }
  LogCapture log;
  std::string big = page(0, 10);
  // The page ends in "]}", so the pad goes in before the last brace and the JSON stays valid. The
  // pad alone is kMaxTextBytes long, so only the size can be the reason for the refusal.
  big.insert(big.size() - 1, ",\"pad\":\"" + std::string(ParserJson::kMaxTextBytes, 'x') + "\"");
  EXPECT_TRUE(ParserJson::getBgImage(big).empty());
  EXPECT_TRUE(log.has("Parse Err"));
}

TEST_F(ParserJsonTest, GetStringOfEachType) {
  rapidjson::Document d;
  d.Parse(R"({"s":"abc","e":"","n":null,"i":3,"o":{},"z":"a\u0000b"})");
  // Reading members of a document that failed to parse would trip rapidjson's own assertions.
  ASSERT_FALSE(d.HasParseError());
  EXPECT_EQ(ParserJson::getString(d["s"]), "abc");
  EXPECT_EQ(ParserJson::getString(d["e"]), "");
  EXPECT_EQ(ParserJson::getString(d["n"]), "");
  EXPECT_EQ(ParserJson::getString(d["i"]), "");
  EXPECT_EQ(ParserJson::getString(d["o"]), "");
  // Three characters with a NUL in the middle: a copy that stopped at the NUL would give just "a".
  EXPECT_EQ(ParserJson::getString(d["z"]), std::string("a\0b", 3));
}

}  // namespace
