/*
 * Packs every three input bytes into 24 bits and writes them as four six-bit symbols, then fills a
 * last group of one or two bytes up to four characters.
 */
#include "net/Base64.h"

namespace {
// '_' in place of the usual '/', which would split the name into folders.
const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_";
}  // namespace

std::string base64_encode(const unsigned char* data, unsigned int length) {
  std::string out;
  // Four characters for each started group of three: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((length + 2) / 3 * 4);
  unsigned int i = 0;
  for (; i + 3 <= length; i += 3) {
    const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
    out += kSymbols[(v >> 18) & 63];
    out += kSymbols[(v >> 12) & 63];
    out += kSymbols[(v >> 6) & 63];
    out += kSymbols[v & 63];
  }
  const unsigned rest = length - i;
  if (rest > 0) {
    unsigned v = unsigned(data[i]) << 16;
    if (rest == 2) v |= unsigned(data[i + 1]) << 8;
    out += kSymbols[(v >> 18) & 63];
    out += kSymbols[(v >> 12) & 63];
    out += rest == 2 ? kSymbols[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}
