/*
 * Keeps a table of host functions under class, method and signature, and calls them with checked
 * arguments. A lookup copies the function into the caller's info; the call then works from that
 * copy alone, parsing the signature text again to check the arguments. The mutex covers the table,
 * not the call.
 */
#include "engine/platform/HostCalls.h"

#include <map>
#include <mutex>
#include <tuple>

#include "engine/base/Log.h"

namespace eng {
namespace {

enum class ArgKind { Int, String };

using MethodKey = std::tuple<std::string, std::string, std::string>;  // class, method, signature

std::mutex gMutex;
// Callers hold gMutex for as long as they use the returned reference.
std::map<MethodKey, HostMethod>& registry() {
  static std::map<MethodKey, HostMethod> methods;
  return methods;
}

// Reads the argument kinds of a JNI-style signature of a void method; false for anything this
// bridge cannot pass (other argument types, a non-void result, a malformed text).
bool parseVoidSignature(const std::string& signature, std::vector<ArgKind>& kinds) {
  static const std::string kString = "Ljava/lang/String;";
  if (signature.empty() || signature[0] != '(') return false;
  std::size_t i = 1;
  while (i < signature.size() && signature[i] != ')') {
    if (signature[i] == 'I') {
      kinds.push_back(ArgKind::Int);
      ++i;
    } else if (signature.compare(i, kString.size(), kString) == 0) {
      kinds.push_back(ArgKind::String);
      i += kString.size();
    } else {
      return false;
    }
  }
  // Exactly ")V" must remain. For "(I)V" the loop stops at i = 2 and 2 + 2 is the size, 4; for an
  // unclosed "(I" the sizes differ and the indexing after the && is never reached.
  return i + 2 == signature.size() && signature[i] == ')' && signature[i + 1] == 'V';
}

bool argsMatch(const std::vector<ArgKind>& kinds, const std::vector<HostArg>& args) {
  if (kinds.size() != args.size()) return false;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    bool isInt = std::holds_alternative<int>(args[i]);
    // A HostArg is either an int or a string, so this one comparison catches a mismatch in both
    // directions.
    if ((kinds[i] == ArgKind::Int) != isInt) return false;
  }
  return true;
}

std::string describeArgs(const std::vector<HostArg>& args) {
  std::string text = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += std::holds_alternative<int>(args[i]) ? "int" : "string";
  }
  return text + ")";
}

}  // namespace

HostCalls* HostCalls::getInstance() {
  static HostCalls instance;
  return &instance;
}

void HostCalls::registerStaticMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature, HostMethod method) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Registering the same three names again replaces the earlier method.
  registry()[MethodKey{className, methodName, signature}] = std::move(method);
}

void HostCalls::unregisterAll() {
  std::lock_guard<std::mutex> lock(gMutex);
  registry().clear();
}

bool HostCalls::getStaticMethodInfo(HostMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
  // Emptied first, so an info used for an earlier lookup cannot keep that method when this one
  // fails.
  info.method = nullptr;
  if (!className || !methodName || !signature) return false;
  // Filled in before the search, so that a failed lookup still leaves the names for the log line
  // of callStaticVoidMethod.
  info.className = className;
  info.methodName = methodName;
  info.signature = signature;
  std::lock_guard<std::mutex> lock(gMutex);
  auto found = registry().find(MethodKey{className, methodName, signature});
  // A method registered as an empty function counts as not found.
  if (found == registry().end() || !found->second) return false;
  // A copy, which stays callable after unregisterAll has cleared the table.
  info.method = found->second;
  return true;
}

void HostCalls::callStaticVoidMethod(const HostMethodInfo& info, const std::vector<HostArg>& args) {
  if (!info.method) {
    log("host call %s.%s%s: method not found", info.className.c_str(), info.methodName.c_str(), info.signature.c_str());
    return;
  }
  std::vector<ArgKind> kinds;
  if (!parseVoidSignature(info.signature, kinds)) {
    log("host call %s.%s%s: unsupported signature", info.className.c_str(), info.methodName.c_str(),
        info.signature.c_str());
    return;
  }
  if (!argsMatch(kinds, args)) {
    log("host call %s.%s%s: arguments %s do not match", info.className.c_str(), info.methodName.c_str(),
        info.signature.c_str(), describeArgs(args).c_str());
    return;
  }
  // Called outside the lock: the host may register or call back from inside.
  info.method(args);
}

std::string HostCalls::argToString(const HostArg& arg) {
  if (const int* value = std::get_if<int>(&arg)) return std::to_string(*value);
  return std::get<std::string>(arg);
}

}  // namespace eng
