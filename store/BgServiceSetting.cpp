/*
 * Validates, normalizes and stores the address that background pages are requested from, and
 * builds each page's URL. Reading and writing go through the same check, so a stored value is
 * tested again each time it is read, and one that fails gives way to the default with a warning.
 * The check splits the text into scheme, host and port and puts it together again from those
 * parts. The page URL is built on whatever address that read returns.
 */
#include "store/BgServiceSetting.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"

namespace {

// The empty test is needed because all_of is true for an empty range; it keeps "" away from the
// std::stoi calls that follow this check.
bool isDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Letters, digits and inner hyphens in labels of 1..63 characters, 253 characters at most.
bool isHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    // Each pass takes one label up to the next dot, so "a..b" and a trailing dot give an empty
    // label and are refused.
    const std::size_t dot = host.find('.', start);
    const std::string label = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (unsigned char c : label)
      if (!std::isalnum(c) && c != '-') return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // All-numeric names are taken for IPv4 addresses and must be one.
  if (std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; })) {
    int parts = 0;
    std::size_t s = 0;
    while (true) {
      const std::size_t dot = host.find('.', s);
      const std::string part = host.substr(s, dot == std::string::npos ? std::string::npos : dot - s);
      if (!isDigits(part) || part.size() > 3 || std::stoi(part) > 255) return false;
      ++parts;
      if (dot == std::string::npos) break;
      s = dot + 1;
    }
    return parts == 4;
  }
  return true;
}

// Takes the text without its brackets. "::1" passes with two colons; "a:1" has one and is refused.
bool isIpv6(const std::string& text) {
  if (text.size() < 2 || text.size() > 45) return false;
  int colons = 0;
  for (unsigned char c : text) {
    if (c == ':')
      ++colons;
    else if (!std::isxdigit(c) && c != '.')
      return false;
  }
  return colons >= 2;
}

}  // namespace

bool BgServiceSetting::checkBaseUrl(const std::string& url, std::string& normal, std::string& error) {
  const auto refuse = [&](const std::string& why) {
    error = "the background service's address is scheme://host[:port] with http or https; '" + url + "' " + why;
    return false;
  };
  // error is written only on refusal and normal only on success, so a caller reads the one that
  // fits the result.
  if (url.size() > 300) return refuse("is too long");
  std::string lower = url;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  std::string scheme;
  if (lower.rfind("http://", 0) == 0)
    scheme = "http";
  else if (lower.rfind("https://", 0) == 0)
    scheme = "https";
  else
    return refuse("has another scheme or none");
  // Cut from url, not lower, so the host keeps its case; 3 is the length of "://".
  std::string rest = url.substr(scheme.size() + 3);
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find_first_of("/?#@ \t\r\n\\%") != std::string::npos) return refuse("has more than a host and a port");

  std::string host = rest, port;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos || !isIpv6(rest.substr(1, close - 1))) return refuse("has a bad IPv6 address");
    host = rest.substr(0, close + 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return refuse("has text after the host");
      port = after.substr(1);
      if (port.empty()) return refuse("has an empty port");
    }
  } else {
    // An IPv6 address without brackets splits at its first colon: "::1" leaves an empty host,
    // which isHostName refuses.
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
      host = rest.substr(0, colon);
      port = rest.substr(colon + 1);
      if (port.empty()) return refuse("has an empty port");
    }
    if (!isHostName(host)) return refuse("has no valid host");
  }
  // At most five digits reach std::stoi, which fits an int; "65536" gets that far and fails the
  // range.
  if (!port.empty() && (!isDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535))
    return refuse("has a port outside 1..65535");
  normal = scheme + "://" + host + (port.empty() ? "" : ":" + port);
  return true;
}

std::string BgServiceSetting::getBaseUrl() {
  const std::string stored = eng::UserDefault::getInstance()->getStringForKey(kKey);
  if (stored.empty()) return kDefaultBaseUrl;
  std::string normal, error;
  if (!checkBaseUrl(stored, normal, error)) {
    eng::logWarning("stored %s refused, using %s: %s", kKey, kDefaultBaseUrl, error.c_str());
    return kDefaultBaseUrl;
  }
  return normal;
}

bool BgServiceSetting::setBaseUrl(const std::string& url, std::string& error) {
  std::string normal;
  if (!checkBaseUrl(url, normal, error)) return false;
  eng::UserDefault::getInstance()->setStringForKey(kKey, normal);
  return true;
}

std::string BgServiceSetting::listPageUrl(int page) {
  const std::string base = getBaseUrl();
  // The 128 spare bytes hold the path, the page number, the size query and the terminating null; a
  // longer path or query must still fit.
  std::vector<char> url(base.size() + 128);
  std::snprintf(url.data(), url.size(), "%s%d%s", (base + kListPath).c_str(), page, kPageSizeQuery);
  return url.data();
}
