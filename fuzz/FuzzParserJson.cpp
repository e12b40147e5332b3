// Feeds arbitrary bytes to the background list's JSON reader as the service's answer, and to the
// check that decides whether an answer may stand as the page's cached copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ParserData/ParserJson.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::setLogSink([](const std::string&) {});  // "Parse Err" for most inputs
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool list = ParserJson::readsAsList(text);
  {
    eng::RefVector<BgModel> models = ParserJson::getBgImage(text);
    for (BgModel* model : models) {
      // Every model the reader gives has an id and a link that can be read whole.
      volatile std::size_t length = model->getLink().size();
      (void)length;
    }
    // Whatever gives models reads as a list: no page the screen can browse is refused the cache.
    if (!models.empty() && !list) __builtin_trap();
  }
  eng::AutoreleasePool::getInstance()->clear();  // the end of a frame
  return 0;
}
