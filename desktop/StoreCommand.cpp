/*
 * Runs one store command from the command line against the settings store of a data folder. run
 * first checks what needs no store: the options, the command word, the count of words, and the
 * type and value of a set; a mistake there ends in refuse. Only then does it point FileUtils at
 * the folder, get the store and list, change or remove entries, with failures going to fail. A
 * change counts as done only once flush has succeeded. Results go to standard output, errors and
 * warnings to standard error, so the output can be piped.
 */
#include "desktop/StoreCommand.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "store/StoreKeys.h"

namespace {
using Type = eng::UserDefault::Type;

// For a command line that is wrong in itself, so it points to the help. fail is for one that was
// understood but could not be carried out.
int refuse(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\nTry 'velmora store --help'.\n", message.c_str());
  return 1;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "velmora: %s\n", message.c_str());
  return 1;
}

bool typeFromName(const std::string& name, Type& type) {
  if (name == "bool") {
    type = Type::Bool;
  } else if (name == "int") {
    type = Type::Int;
  } else if (name == "string") {
    type = Type::String;
  } else {
    return false;
  }
  return true;
}

void printKeys() {
  for (const StoreKeys::KnownKey& key : StoreKeys::kKnownKeys) {
    std::string name = key.name;
    // A key with a count stands for a numbered family: the name level with a count of 3 is shown
    // as level0..level2.
    if (key.count > 0) name += "0.." + name + std::to_string(key.count - 1);
    std::printf("%-28s %-6s %s\n", name.c_str(), eng::UserDefault::typeName(key.type), key.meaning);
  }
}

// The value a command line gives, checked against its type; false with a message.
bool checkValue(Type type, const std::string& value, std::string& error) {
  switch (type) {
    case Type::Bool:
      if (value == "true" || value == "false" || value == "1" || value == "0") return true;
      error = "a bool is true or false, got '" + value + "'";
      return false;
    case Type::Int: {
      char* end = nullptr;
      // strtoll sets errno on overflow but does not clear it, so an old ERANGE would fail a good
      // value. 12x fails on *end, an empty value on its own test, and 3000000000 fits a long long
      // but not an int.
      errno = 0;
      const long long v = std::strtoll(value.c_str(), &end, 10);
      if (!value.empty() && !*end && errno != ERANGE && v >= INT_MIN && v <= INT_MAX) return true;
      error = "not an int: '" + value + "'";
      return false;
    }
    case Type::String:
      return true;
  }
  return false;
}

// A value checkValue passed.
void storeValue(eng::UserDefault* store, const std::string& key, Type type, const std::string& value) {
  switch (type) {
    case Type::Bool:
      store->setBoolForKey(key.c_str(), value == "true" || value == "1");
      break;
    case Type::Int:
      store->setIntegerForKey(key.c_str(), int(std::strtoll(value.c_str(), nullptr, 10)));
      break;
    case Type::String:
      store->setStringForKey(key.c_str(), value);
      break;
  }
}
// A key the program does not read, or reads as another type, is stored with a warning.
void warnOfUnreadKey(const std::string& key, Type type) {
  // A key known as a bool but set as an int is told as: reads it as a bool; an int there reads as
  // its default. The value has been stored by then, so the warning does not change the exit
  // status.
  const StoreKeys::KnownKey* known = StoreKeys::findKnownKey(key);
  auto article = [](Type t) { return t == Type::Int ? "an" : "a"; };
  if (!known) {
    std::fprintf(stderr, "velmora: warning: the program reads no key '%s' (see 'velmora store keys')\n", key.c_str());
  } else if (known->type != type) {
    std::fprintf(stderr, "velmora: warning: the program reads '%s' as %s %s; %s %s there reads as its default\n",
                 key.c_str(), article(known->type), eng::UserDefault::typeName(known->type), article(type),
                 eng::UserDefault::typeName(type));
  }
}
}  // namespace

const char* StoreCommand::usage() {
  return "usage: velmora store dump [--data-dir DIR]\n"
         "       velmora store keys\n"
         "       velmora store get [--data-dir DIR] KEY\n"
         "       velmora store set [--data-dir DIR] KEY bool|int|string VALUE\n"
         "       velmora store unset [--data-dir DIR] KEY\n"
         "\n"
         "  dump    every stored key with its type and value\n"
         "  keys    the keys the program reads, with their types\n"
         "  get     the value stored under KEY (exit 1 when there is none)\n"
         "  set     stores VALUE under KEY (a key the program does not read is stored with a warning)\n"
         "  unset   removes KEY\n"
         "\n"
         "  --data-dir DIR   the data folder (default: the XDG data folder, as for the program)\n"
         "  -h, --help       this text\n";
}

int StoreCommand::run(const std::vector<std::string>& args) {
  // getopt_long skips the first entry as the program name and may reorder the pointers, so it gets
  // a copy with a name in front and a null at the end. argvText owns the characters and must
  // outlive argv.
  std::vector<std::string> argvText;
  argvText.reserve(args.size() + 1);
  argvText.emplace_back("velmora store");
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argvText.size() + 1);
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Above any char value, so it cannot clash with a short option.
  enum { kDataDir = 1000 };
  static const option kOptions[] = {{"data-dir", required_argument, nullptr, kDataDir},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  std::string dataDir;
  bool help = false;
  optind = 0;  // a fresh scan (GNU)
  opterr = 0;
  const int argc = int(argv.size()) - 1;
  // The leading colon makes a missing value come back as ':' rather than '?', so the two mistakes
  // get their own messages.
  for (int c; (c = getopt_long(argc, argv.data(), ":h", kOptions, nullptr)) != -1;) {
    // optind already points past the word just read: for get --data-dir it is 3, and the word is
    // argv[2].
    const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    switch (c) {
      case 'h':
        help = true;
        break;
      case kDataDir:
        dataDir = optarg;
        if (dataDir.empty()) return refuse("--data-dir needs a folder, got ''");
        break;
      case ':':
        return refuse("option '" + given + "' needs a value");
      default:
        return refuse("unknown option '" + given + "'");
    }
  }
  // Looked at after the whole scan, so a bad option is refused even beside --help, while wrong or
  // missing command words are not looked at.
  if (help) {
    std::printf("%s", usage());
    return 0;
  }
  // getopt_long moved the words that are not options behind them.
  const std::vector<std::string> rest(argv.begin() + optind, argv.end() - 1);
  if (rest.empty()) return refuse("say dump, keys, get, set or unset");
  const std::string& command = rest[0];
  const std::size_t wanted = command == "dump" || command == "keys"   ? 1
                             : command == "get" || command == "unset" ? 2
                             : command == "set"                       ? 4
                                                                      : 0;
  if (wanted == 0) return refuse("unknown store command '" + command + "'");
  // Past this check rest[1] can be read for get and unset, and rest[1] to rest[3] for set.
  if (rest.size() != wanted)
    return refuse("store " + command + " takes " +
                  (wanted == 1   ? std::string("nothing")
                   : wanted == 2 ? "KEY"
                                 : "KEY TYPE VALUE"));
  if (command == "keys") {
    printKeys();
    return 0;
  }

  Type type = Type::String;
  if (command == "set") {
    if (!typeFromName(rest[2], type)) return refuse("TYPE is bool, int or string, got '" + rest[2] + "'");
    std::string error;
    if (!checkValue(type, rest[3], error)) return refuse(error);
  }

  // These commands inspect and edit: nothing is made that is not there, and a store they
  // cannot read is left exactly as it is (restoring it is the program's work at its start).
  auto* files = eng::FileUtils::getInstance();
  const std::string dir =
      dataDir.empty() ? eng::FileUtils::defaultWritablePath() : eng::FileUtils::absolutePath(dataDir);
  if (dir.empty() || !files->isDirectoryExist(dir))
    return fail("the data folder " + (dir.empty() ? std::string("(none)") : dir) + " does not exist");
  files->setWritablePath(dir);
  eng::UserDefault::setRepairs(false);
  // The one line below says why; the store's own log would say it twice.
  eng::setLogSink([](const std::string&) {});
  struct stat st {};
  // lstat does not follow a link, so a link to a missing file counts as a store that is there. An
  // error other than ENOENT goes on too and is left for the store to report. set is let through
  // because it may be the first to store something.
  if (command != "set" && ::lstat(eng::UserDefault::storePath().c_str(), &st) != 0 && errno == ENOENT) {
    // Nothing stored: nothing to show or remove, and no file is made for it.
    return command == "get" ? fail("no value is stored under '" + rest[1] + "'") : 0;
  }
  auto* store = eng::UserDefault::getInstance();
  if (!store->isOpen()) return fail(store->lastError());
  if (command == "dump" || command == "get") {
    std::vector<eng::UserDefault::Entry> entries;
    if (!store->listEntries(entries)) return fail(store->lastError());
    // get looks through the same list as dump, so it needs no TYPE from the user.
    for (const auto& e : entries) {
      if (command == "dump") {
        std::printf("%s %s %s\n", e.key.c_str(), eng::UserDefault::typeName(e.type), e.value.c_str());
      } else if (e.key == rest[1]) {
        std::printf("%s\n", e.value.c_str());
        return 0;
      }
    }
    if (command == "get") return fail("no value is stored under '" + rest[1] + "'");
    return 0;
  }
  if (command == "set") {
    storeValue(store, rest[1], type, rest[3]);
  } else {
    store->removeKey(rest[1].c_str());
  }
  // The calls above are not checked one by one; a failed write turns up here, as exit status 1.
  if (!store->flush()) return fail("could not write the store: " + store->lastError());
  // Stored all the same; told once the store took it, so that a refusal stays one line.
  if (command == "set") warnOfUnreadKey(rest[1], type);
  return 0;
}
