#pragma once
// The name encoding of the download caches: Base64 with "=" padding, except that the value 63
// is written as '_' so that a name is always one file-name component. Nothing decodes it.
#include <string>

std::string base64_encode(const unsigned char* data, unsigned int length);
