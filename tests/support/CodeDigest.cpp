/*
 * Derives a lock code's salt and digest directly with OpenSSL, so equal codes give equal pairs and
 * tests can compare them.
 */
#include "tests/support/CodeDigest.h"

#include <openssl/evp.h>

#include <cstdio>

namespace testsupport {
namespace {

std::string hex(const unsigned char* data, std::size_t n) {
  std::string out;
  // Two hex digits and the terminating zero.
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", data[i]);
    out += b;
  }
  return out;
}

}  // namespace

std::pair<std::string, std::string> digestOf(const std::string& code) {
  unsigned char salt[16];
  // The cast keeps the low byte: 11, 48, 85 and so on, with 270 wrapping to 14 at index 7.
  for (int i = 0; i < 16; ++i) salt[i] = (unsigned char)(i * 37 + 11);
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(code.data(), int(code.size()), salt, sizeof salt, 10000, EVP_sha256(), sizeof out, out);
  return {hex(salt, sizeof salt), hex(out, sizeof out)};
}

}  // namespace testsupport
