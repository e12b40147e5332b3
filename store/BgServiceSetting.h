#pragma once
// The base address (scheme, host and port) of the background-list service. It is the one
// setting that the user gives from outside (the desktop program's --bg-service); it is kept in
// the store under "KeyBgService". Without one, or with a stored value that is not a valid
// address, the sample service on this machine's loopback is used.
#include <string>

#include "store/StoreKeys.h"

class BgServiceSetting {
 public:
  BgServiceSetting() = delete;

  static constexpr const char* kKey = StoreKeys::kBgService;
  static constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8765";
  static constexpr const char* kListPath = "/MiniGame/service/lockscreen/getlockscreen?pageindex=";
  static constexpr const char* kPageSizeQuery = "&pagesize=10";

  // The base address the background setup requests its pages from.
  static std::string getBaseUrl();
  // Checks url and writes its normal form to the store (not flushed). False, with a message in
  // error and the store unchanged, when url is not http(s)://host[:port].
  static bool setBaseUrl(const std::string& url, std::string& error);
  // http:// or https:// (any case), a host name, an IPv4 address or a bracketed IPv6 address,
  // an optional port 1..65535 and an optional final "/"; nothing else. normal is the address
  // with the scheme in lower case and without the final "/".
  static bool checkBaseUrl(const std::string& url, std::string& normal, std::string& error);
  // The request URL of one page of the background list, page counted from 0.
  static std::string listPageUrl(int page);
};
