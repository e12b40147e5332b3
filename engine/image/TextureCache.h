#pragma once
// TextureCache: every picture decoded once and kept by path (decoded ahead on the worker pool
// when asked).
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/image/Texture2D.h"

namespace eng {

// Pictures decoded once, by full path.
class TextureCache {
 public:
  static TextureCache* getInstance();
  Texture2D* addImage(const std::string& path);  // null when it cannot be loaded
  // The same picture kept only as large as a use whose shorter side is at most shortSide
  // pixels needs (photos cut into small discs); cached apart from the full-size one.
  Texture2D* addImageForShortSide(const std::string& path, int shortSide);
  // The same, kept only as large as needed to cover a box of cover pixels (a background
  // stretched over the screen); an empty box is the full-size picture.
  Texture2D* addImageToCover(const std::string& path, const Size& cover);
  // The same, of which only the part a box of cover pixels centred on the picture shows is
  // kept (a background over the whole screen, placed at its centre); cached apart.
  Texture2D* addImageCutToCover(const std::string& path, const Size& cover);
  // The picture's size in pixels as its header gives it, without decoding it (the decoded
  // picture's own when it is in the cache already); zero when it cannot be read.
  Size pictureSize(const std::string& path);
  // Starts decoding pictures not yet in the cache on worker threads and returns at once; an
  // add of one of them waits for its own decode only. The workers also find where each
  // picture is opaque, translucent and clear, which its first drawing would otherwise do. A screen names the pictures
  // it will show before it builds, and does other work (fonts) meanwhile.
  struct Wanted {
    std::string path;
    Size cover;        // the box the picture must cover; empty for the full-size picture
    bool cut = false;  // only the part a centred box shows (addImageCutToCover)
  };
  void preload(const std::vector<Wanted>& pictures);
  // The picture, kept to cover a box (empty for the full-size one), is being decoded ahead
  // and not done yet.
  bool isDecoding(const std::string& path, const Size& cover, bool cut = false);
  // Waits for every picture still being decoded.
  void finishPreload();
  // Work for the main thread the first time it would wait for a picture still decoding (a
  // window opening beside the first screen's decoding); run then, once. Empty: none.
  void setBeforeWait(std::function<void()> work) { mBeforeWait = std::move(work); }
  void removeAllTextures();
  void removeTextureForKey(const std::string& path);
  // Longest stored side; larger pictures are downscaled when decoded.
  void setMaxTextureSide(int side) { mMaxSide = side; }
  int getMaxTextureSide() const { return mMaxSide; }
  std::size_t size() const;
  unsigned long decodeCount() const { return mDecodes; }

 private:
  struct Impl;
  Impl* impl();
  TextureCache();
  ~TextureCache();
  Texture2D* load(const std::string& path, const Size& cover, bool cut = false);
  // Waits for and throws away pending decodes whose key matches.
  void dropPending(const std::function<bool(const std::string&)>& matches);
  static std::string keyFor(const std::string& full, const Size& cover, bool cut);
  // Decodes started by preload and not yet taken, by cache key.
  struct Pending {
    std::string full;
    std::future<Texture2D::Decoded> decoded;
  };
  // Runs the work given to setBeforeWait, when a decode is still running.
  void beforeWait(const Pending& pending);
  std::map<std::string, Pending> mPending;
  std::function<void()> mBeforeWait;
  int mMaxSide = 2048;
  unsigned long mDecodes = 0;
};

}  // namespace eng
