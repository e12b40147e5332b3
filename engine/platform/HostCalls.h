#pragma once
// Host calls: static methods of host classes, looked up by class, name and signature and
// called with strings or ints. The host registers what it offers; a lookup that fails is
// reported to the caller (false), never thrown.
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

using HostArg = std::variant<int, std::string>;
using HostMethod = std::function<void(const std::vector<HostArg>&)>;

struct HostMethodInfo {
  std::string className;
  std::string methodName;
  std::string signature;
  HostMethod method;  // empty until a lookup succeeds
};

class HostCalls {
 public:
  static HostCalls* getInstance();

  // Host side: offers a static method. The signature is JNI-style, e.g. "(Ljava/lang/String;)V".
  void registerStaticMethod(const std::string& className, const std::string& methodName, const std::string& signature,
                            HostMethod method);
  void unregisterAll();

  // Native side: finds a static method; false when the class or the method is missing.
  bool getStaticMethodInfo(HostMethodInfo& info, const char* className, const char* methodName, const char* signature);
  // Calls a method found by getStaticMethodInfo. Arguments must match its signature
  // ("I" for int, "Ljava/lang/String;" for string); a mismatch is logged and the call skipped.
  void callStaticVoidMethod(const HostMethodInfo& info, const std::vector<HostArg>& args = {});

  static std::string argToString(const HostArg& arg);
};

}  // namespace eng
