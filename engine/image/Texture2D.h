#pragma once
// Texture2D: a decoded picture held as a cairo surface (premultiplied ARGB32, or RGB24 when opaque).
// Pictures much larger than any use are kept downscaled, and a background only as far as it
// shows; their content size stays the size of the original picture, so layout never sees the
// difference.
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class Texture2D : public Ref {
 public:
  // Null when the file is missing or cannot be decoded.
  // maxSide: longest side kept; cover (when not empty): a picture only ever drawn that large
  // (in pixels) is kept no larger than needed to cover a box of that size; cut: of that, only
  // the part a box of that size centred on the picture shows (a background) is kept.
  static Texture2D* createFromFile(const std::string& fullPath, int maxSide, const Size& cover = Size(),
                                   bool cut = false);
  static Texture2D* createWithSurface(cairo_surface_t* surface, const Size& contentSize);  // takes the surface

  // A picture decoded, not yet a texture; safe to make on any thread.
  struct Decoded {
    cairo_surface_t* surface = nullptr;  // owned by whoever holds it
    Size contentSize;
    bool hasAlpha = true;
    // A cut: the whole picture at the kept scale is wholeW x wholeH pixels, of which the
    // surface holds the part from (cutX, cutY). Zero sizes: the surface is the whole picture.
    int cutX = 0, cutY = 0, wholeW = 0, wholeH = 0;
    std::string error;  // why there is no surface
  };
  // Only regular files, and only pictures whose header gives a size within the pixel budget.
  static Decoded decode(const std::string& fullPath, int maxSide, const Size& cover, bool cut = false);
  // The same from an open seekable stream, positioned at its start.
  static Decoded decodeStream(std::FILE* file, int maxSide, const Size& cover, bool cut = false);
  static Texture2D* createFromDecoded(const Decoded& decoded, const std::string& fullPath);
  // Whether the file holds a picture that decodes (checked at a small size, so it is cheap).
  static bool canDecode(const std::string& fullPath);

  cairo_surface_t* getSurface() const { return mSurface; }
  // The picture's size in its own pixels (before any downscaling).
  const Size& getContentSize() const { return mContentSize; }
  int getPixelsWide() const { return mPixelsWide; }
  int getPixelsHigh() const { return mPixelsHigh; }
  // Stored pixels per picture pixel (1 unless downscaled).
  float getStoredScale() const { return mStoredScale; }
  // The whole picture at the stored scale, in pixels; the surface holds it from (getCutX(),
  // getCutY()) on, all of it unless the picture was cut to what a background shows.
  int getWholePixelsWide() const { return mWholeWide; }
  int getWholePixelsHigh() const { return mWholeHigh; }
  int getCutX() const { return mCutX; }
  int getCutY() const { return mCutY; }
  const std::string& getPath() const { return mPath; }
  bool hasAlpha() const { return mHasAlpha; }

  // The picture, or a rectangle of it (in content units), painted once at w x h pixels and
  // shared by every sprite that draws it so (nine bubbles keep one copy, not nine). It goes
  // with the last holder.
  class DrawnCopy : public Ref {
   public:
    cairo_surface_t* surface() const { return mSurface; }

   private:
    friend class Texture2D;
    DrawnCopy() = default;
    ~DrawnCopy() override;
    Texture2D* mTexture = nullptr;  // retained
    Rect mRect;
    int mW = 0, mH = 0;
    bool mFlipX = false, mFlipY = false;
    cairo_surface_t* mSurface = nullptr;
  };
  // The shared copy for these parameters, painted now when nobody holds one (built is then
  // true). The caller retains it.
  DrawnCopy* drawnCopy(const Rect& rect, int w, int h, bool flipX, bool flipY, bool& built);
  static bool matches(const DrawnCopy* copy, const Texture2D* texture, const Rect& rect, int w, int h, bool flipX,
                      bool flipY) {
    return copy && copy->mTexture == texture && copy->mRect.equals(rect) && copy->mW == w && copy->mH == h &&
           copy->mFlipX == flipX && copy->mFlipY == flipY;
  }

 private:
  Texture2D() = default;
  ~Texture2D() override;
  std::vector<DrawnCopy*> mCopies;  // not owned: a copy leaves the list when it goes
  cairo_surface_t* mSurface = nullptr;
  Size mContentSize;
  int mPixelsWide = 0, mPixelsHigh = 0;
  int mWholeWide = 0, mWholeHigh = 0, mCutX = 0, mCutY = 0;
  float mStoredScale = 1;
  bool mHasAlpha = true;
  std::string mPath;
};

}  // namespace eng
