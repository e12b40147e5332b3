#pragma once
// DesktopProgram: "velmora settings|lock [options]" runs the application as the phone's host
// would; "velmora store ..." looks into and edits the settings store (StoreCommand); "velmora
// help script" lists the script commands.
#include <string>
#include <vector>

class DesktopProgram {
 public:
  struct Options {
    std::string mode;  // "settings" or "lock"
    std::string dataDir;
    std::string lang;
    bool haveLang = false;
    std::string now;  // YYYY-MM-DDTHH:MM
    int width = 0, height = 0;
    bool headless = false;
    std::string script;
    std::string bgService;  // base address of the background-list service, checked; "" = keep the stored one
    std::string record;     // a window's input written as a script
    bool help = false;
    bool version = false;
    bool verbose = false;  // the diagnostic lines too
    bool quiet = false;    // errors only
    bool traceInput = false;
    bool stats = false;
    bool drawEveryFrame = false;
  };

  // The whole program; returns the exit status (0 the program ended itself, 2 a script ran
  // out while it was still running, 1 an error).
  static int main(int argc, char** argv);

  // Pieces the tests use.
  // The arguments after the program's name, parsed as getopt_long does (--opt=value and
  // --opt value, options and the mode in any order, "--" ends the options); false with a
  // one-line message.
  static bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
  // "WxH", each side 16..8192 pixels.
  static bool parseSize(const std::string& text, int& width, int& height);
  static bool parseNow(const std::string& text, long long& epoch);
  // Sets the writable folder from --data-dir (empty: the default) and creates it; false with
  // a message when there is none or it cannot be made.
  static bool useDataDir(const std::string& given, std::string& error);
  // The resources: share/velmora beside an installed program, else resources/ of the tree it
  // was built in; "" when there are none.
  static std::string findResourceRoot();
  static const char* usage();
  static const char* scriptHelp();
};
