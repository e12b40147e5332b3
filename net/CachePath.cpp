/*
 * Maps a URL to its cache file: fileName encodes or hashes it, folderPath finds the directory and
 * forUrl joins the two, so the same URL and extension give the same name again.
 */
#include "net/CachePath.h"

#include <openssl/evp.h>

#include "engine/base/FileUtils.h"
#include "net/Base64.h"

std::string CachePath::fileName(const std::string& url, const std::string& extension) {
  std::string name =
      base64_encode(reinterpret_cast<const unsigned char*>(url.data()), static_cast<unsigned int>(url.size()));
  // With ".jpg", 186 URL bytes make 248 + 4 = 252 characters and fit; 187 make 252 + 4 = 256 and
  // are hashed.
  if (name.size() + extension.size() <= kMaxFileName) return name + extension;
  // The encoding never makes a '-', so a digest name can never be taken for an encoded one.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(url.data(), url.size(), digest, &length, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex = "sha256-";
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex + extension;
}

std::string CachePath::folderPath(const std::string& folder) {
  return eng::FileUtils::getInstance()->getWritablePath() + folder;
}

std::string CachePath::forUrl(const std::string& folder, const std::string& url, const std::string& extension) {
  return folderPath(folder) + "/" + fileName(url, extension);
}
