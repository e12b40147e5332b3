#pragma once
// The stored form of a lock code, made independently of the program: PBKDF2-HMAC-SHA256 of its
// text, 10,000 rounds, 32 bytes, with a fixed 16-byte salt, both as lowercase hex.
#include <string>
#include <utility>

namespace testsupport {

// {salt, digest} of the code's text ("0129" for a passcode, "123690000" for a pattern).
std::pair<std::string, std::string> digestOf(const std::string& code);

}  // namespace testsupport
