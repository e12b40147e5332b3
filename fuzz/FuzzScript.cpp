// Feeds arbitrary bytes to the script parser as a script, and their words to the option
// parser as a command line. Every accepted number must lie in the ranges the runner converts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/DesktopProgram.h"
#include "desktop/ScriptRunner.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::setLogSink([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ScriptRunner runner;
  std::string error;
  if (!runner.load(text, error) && error.empty()) std::abort();  // a refusal always says why

  // The same bytes as arguments, split at spaces and line ends.
  std::vector<std::string> args;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      args.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  args.push_back(word);
  DesktopProgram::Options options;
  std::string optionError;
  if (DesktopProgram::parseOptions(args, options, optionError)) {
    if (!options.help && !options.version && options.mode != "settings" && options.mode != "lock") std::abort();
    if (options.width != 0 && (options.width < 16 || options.width > 8192)) std::abort();
    if (options.height != 0 && (options.height < 16 || options.height > 8192)) std::abort();
  } else if (optionError.empty()) {
    std::abort();
  }
  return 0;
}
