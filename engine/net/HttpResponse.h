#pragma once
// HttpResponse: what a request brought back: its status, its body, or why it failed.
#include <string>
#include <vector>

namespace eng {

class HttpResponse {
 public:
  // True when the transfer completed, whatever the HTTP status; false for no connection, a
  // time-out, a stalled transfer, a refused link, a body over the size cap or a cancel.
  bool isSucceed() const { return mSucceed; }
  long getResponseCode() const { return mResponseCode; }
  const std::vector<char>* getResponseData() const { return &mData; }
  const std::string& getErrorBuffer() const { return mError; }

  bool mSucceed = false;
  long mResponseCode = 0;
  std::vector<char> mData;
  std::string mError;
};

}  // namespace eng
