#pragma once
// Reads the background-list service's answer: {"total": n, "data": [{"id": n, "link": "..."}]}.
// Nothing in the answer is trusted: a member of the wrong type counts as absent.
#include <rapidjson/fwd.h>

#include <string>

#include "ParserData/BgModel.h"
#include "engine/base/RefVector.h"

class ParserJson {
 public:
  ParserJson() = delete;

  // Answers larger than this are refused as unreadable; a page of ten entries is about 1 KB.
  static constexpr std::size_t kMaxTextBytes = 1 << 20;

  // One model per element of "data", in order. An element without an integer "id" is left
  // out; a "link" that is not a string gives "". Text that is not JSON (or too large) logs
  // "Parse Err" and gives an empty list, as does a document without a "data" array.
  static eng::RefVector<BgModel> getBgImage(const std::string& text);

  // Whether text is a page of the list at all: JSON within the size limit whose "data" is an
  // array (an empty one is the end of the list). Only such an answer may stand for the page.
  // Text that is not JSON logs "Parse Err".
  static bool readsAsList(const std::string& text);

  // The string of a string value; "" for null and for any other type.
  static std::string getString(const rapidjson::Value& value);
};
