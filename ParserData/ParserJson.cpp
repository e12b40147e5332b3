/*
 * Turns the text of a background-list answer into models, or tells whether the text is a list
 * page. Both paths apply the same size, syntax and NUL checks before looking for "data". To tell
 * an empty page from a failed one, a caller needs readsAsList, since getBgImage gives an empty
 * list for both.
 */
#include "ParserData/ParserJson.h"

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/base/RefVector.h"

eng::RefVector<BgModel> ParserJson::getBgImage(const std::string& text) {
  eng::RefVector<BgModel> models;
  // The size is checked before parsing, so an oversized answer builds no document; exactly 1048576
  // bytes still pass.
  if (text.size() > kMaxTextBytes) {
    eng::log("Parse Err");
    eng::logWarning("background list of %zu bytes refused", text.size());
    return models;
  }
  rapidjson::Document document;
  // The iterative parser keeps deep nesting off the call stack. The reader would take a NUL
  // for the end of the text; JSON has no raw NUL anywhere, so one makes the text unreadable.
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (document.HasParseError() || text.find('\0') != std::string::npos) {
    eng::log("Parse Err");
    return models;
  }
  if (!document.IsObject()) return models;
  const auto data = document.FindMember("data");
  if (data == document.MemberEnd() || !data->value.IsArray()) return models;

  for (const rapidjson::Value& element : data->value.GetArray()) {
    if (!element.IsObject()) continue;
    const auto id = element.FindMember("id");
    // IsInt takes whole numbers that fit an int, so 2147483648, 1.5 and "7" leave their element
    // out while the loop goes on.
    if (id == element.MemberEnd() || !id->value.IsInt()) continue;
    BgModel* model = BgModel::create();
    model->setId(id->value.GetInt());
    const auto link = element.FindMember("link");
    if (link != element.MemberEnd()) model->setLink(getString(link->value));
    models.pushBack(model);
  }
  return models;
}

bool ParserJson::readsAsList(const std::string& text) {
  rapidjson::Document document;
  if (text.size() <= kMaxTextBytes) document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (text.size() > kMaxTextBytes || document.HasParseError() || text.find('\0') != std::string::npos) {
    eng::log("Parse Err");
    return false;
  }
  if (!document.IsObject()) return false;
  const auto data = document.FindMember("data");
  return data != document.MemberEnd() && data->value.IsArray();
}

std::string ParserJson::getString(const rapidjson::Value& value) {
  if (!value.IsString()) return "";
  // The explicit length keeps a NUL that arrived as an escape; the pointer alone would end the
  // string there.
  return std::string(value.GetString(), value.GetStringLength());
}
