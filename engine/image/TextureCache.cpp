/*
 * Turns picture paths into textures and keeps each one under a key made of the resolved path and
 * the box it must cover. The add functions all go through load, which looks first in the finished
 * textures, then among decodes running ahead, and decodes on the spot when neither has the key.
 * preload hands jobs to worker threads and leaves a future per key in mPending; load,
 * finishPreload or dropPending later takes the result out. Workers touch only their batch: the two
 * maps have no lock, so the cache's methods must not run concurrently.
 */
#include "engine/image/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RegularFile.h"
#include "engine/base/WorkerPool.h"
#include "engine/image/ImageHeader.h"
#include "engine/image/PictureRuns.h"

namespace eng {

namespace {
// One preload's decodes, shared by its workers.
struct PreloadBatch {
  struct Job {
    std::string full;
    Size cover;
    bool cut = false;
    std::promise<Texture2D::Decoded> result;
  };
  // Filled completely before a worker is posted, and not resized afterwards, so workers can index
  // it without a lock.
  std::vector<Job> jobs;
  std::atomic<std::size_t> next{0};
  int maxSide = 0;
  void work() {
    // The atomic increment gives each index to one worker. With 3 jobs and 2 workers, 0, 1 and 2
    // are handed out once each, then 3 and 4 end the two loops.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      Texture2D::Decoded decoded = Texture2D::decode(jobs[i].full, maxSide, jobs[i].cover, jobs[i].cut);
      // Done before set_value, because from then on the surface belongs to whoever takes the
      // future.
      if (decoded.surface) PictureRuns::of(decoded.surface);
      jobs[i].result.set_value(std::move(decoded));
    }
  }
};
}  // namespace

struct TextureCache::Impl {
  std::map<std::string, RefPtr<Texture2D>> textures;
};

// First reached through an existing cache, so this static is destroyed before the cache; the
// cache's destructor therefore must not use it.
TextureCache::Impl* TextureCache::impl() {
  static Impl instance;
  return &instance;
}

TextureCache* TextureCache::getInstance() {
  static TextureCache cache;
  return &cache;
}

Texture2D* TextureCache::addImage(const std::string& path) { return load(path, Size()); }

// Covering a square of this side means the shorter side reaches it. Zero or less gives an empty
// box, hence the full-size picture and its key.
Texture2D* TextureCache::addImageForShortSide(const std::string& path, int shortSide) {
  const float side = float(std::max(0, shortSide));
  return load(path, Size(side, side));
}

Texture2D* TextureCache::addImageToCover(const std::string& path, const Size& cover) { return load(path, cover); }

Texture2D* TextureCache::addImageCutToCover(const std::string& path, const Size& cover) {
  return load(path, cover, true);
}

// An empty box gives the bare path, whatever cut says. Otherwise 99.2 x 50 gives the path, a
// newline and "100x50", plus " cut" for a cut, so boxes that round up alike share one texture.
// removeTextureForKey relies on the newline to find these variants.
std::string TextureCache::keyFor(const std::string& full, const Size& cover, bool cut) {
  if (!(cover.width > 0 && cover.height > 0)) return full;
  return full + "\n" + std::to_string(int(std::ceil(cover.width))) + "x" +
         std::to_string(int(std::ceil(cover.height))) + (cut ? " cut" : "");
}

// A failure returns null and is not remembered, so the next call for the same picture tries again.
Texture2D* TextureCache::load(const std::string& path, const Size& cover, bool cut) {
  if (path.empty()) return nullptr;
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  std::string key = keyFor(full, cover, cut);
  auto& textures = impl()->textures;
  auto it = textures.find(key);
  if (it != textures.end()) return it->second.get();
  Texture2D* t = nullptr;
  auto pending = mPending.find(key);
  if (pending != mPending.end()) {
    // Being decoded already: wait for this one picture only.
    beforeWait(pending->second);
    // Blocks until the worker delivers. A future gives its value only once, so the entry is erased
    // right after.
    Texture2D::Decoded decoded = pending->second.decoded.get();
    mPending.erase(pending);
    if (decoded.surface) {
      t = Texture2D::createFromDecoded(decoded, full);
    } else if (!decoded.error.empty()) {
      logWarning("Texture2D: %s", decoded.error.c_str());
    }
  } else {
    Texture2D::Decoded decoded = Texture2D::decode(full, mMaxSide, cover, cut);
    if (decoded.surface) {
      t = Texture2D::createFromDecoded(decoded, full);
    } else if (!decoded.error.empty()) {
      logWarning("Texture2D: %s", decoded.error.c_str());
    }
  }
  if (!t) {
    log("can not open file %s", full.c_str());
    return nullptr;
  }
  ++mDecodes;
  textures[key] = t;
  return t;
}

Size TextureCache::pictureSize(const std::string& path) {
  if (path.empty()) return Size();
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  auto& textures = impl()->textures;
  // Looks up the bare path only: a copy kept for a box does not count, and the header is read
  // instead.
  auto it = textures.find(full);
  if (it != textures.end()) return it->second->getContentSize();
  std::string why;
  FILE* f = RegularFile::openStream(full, why);
  if (!f) return Size();
  ImageHeader header;
  const bool read = ImageHeader::read(f, header) && header.withinBudget();
  std::fclose(f);
  return read ? Size(float(header.uprightWidth()), float(header.uprightHeight())) : Size();
}

void TextureCache::preload(const std::vector<Wanted>& pictures) {
  auto batch = std::make_shared<PreloadBatch>();
  batch->maxSide = mMaxSide;
  auto& textures = impl()->textures;
  for (const Wanted& wanted : pictures) {
    if (wanted.path.empty()) continue;
    std::string full = FileUtils::getInstance()->fullPathForFilename(wanted.path);
    std::string key = keyFor(full, wanted.cover, wanted.cut);
    // Also skips a repeat within the same list, since the first occurrence is already in mPending.
    if (textures.count(key) || mPending.count(key)) continue;
    batch->jobs.push_back({full, wanted.cover, wanted.cut, {}});
    mPending[key] = Pending{full, batch->jobs.back().result.get_future()};
  }
  if (batch->jobs.empty()) return;
  WorkerPool* pool = WorkerPool::shared();
  // One task per thread at most, as each task keeps taking jobs: 10 pictures on 4 threads make 4
  // tasks.
  const unsigned count = std::min<unsigned>(unsigned(batch->jobs.size()), pool->threadCount());
  // The captured shared_ptr keeps the batch alive after preload returns, until the last task is
  // done.
  for (unsigned w = 0; w < count; ++w) pool->post([batch]() { batch->work(); });
}

bool TextureCache::isDecoding(const std::string& path, const Size& cover, bool cut) {
  if (path.empty()) return false;
  auto it = mPending.find(keyFor(FileUtils::getInstance()->fullPathForFilename(path), cover, cut));
  // A zero wait only polls. A decode that is done but not yet taken counts as not decoding.
  return it != mPending.end() && it->second.decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void TextureCache::beforeWait(const Pending& pending) {
  if (!mBeforeWait || pending.decoded.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return;
  // Moved out and cleared before it runs, so work that itself loads a picture cannot start itself
  // again.
  std::function<void()> work = std::move(mBeforeWait);
  mBeforeWait = nullptr;
  work();
}

void TextureCache::finishPreload() {
  // Textures are made here, on the main thread; what could not be read is left to the
  // ordinary load, which logs it.
  auto& textures = impl()->textures;
  for (auto& [key, pending] : mPending) {
    beforeWait(pending);
    Texture2D::Decoded decoded = pending.decoded.get();
    if (!decoded.surface) continue;
    ++mDecodes;
    textures[key] = Texture2D::createFromDecoded(decoded, pending.full);
  }
  mPending.clear();
}

// A started decode is not cancelled: get() waits for it, and its surface, which no texture took
// over, is destroyed here.
void TextureCache::dropPending(const std::function<bool(const std::string&)>& matches) {
  for (auto it = mPending.begin(); it != mPending.end();) {
    if (!matches(it->first)) {
      ++it;
      continue;
    }
    Texture2D::Decoded decoded = it->second.decoded.get();
    if (decoded.surface) cairo_surface_destroy(decoded.surface);
    it = mPending.erase(it);
  }
}

// The pool is made first, so that it is destroyed after the cache, whose pending decodes it
// still finishes.
TextureCache::TextureCache() { WorkerPool::shared(); }

TextureCache::~TextureCache() {
  dropPending([](const std::string&) { return true; });
}

void TextureCache::removeAllTextures() {
  dropPending([](const std::string&) { return true; });
  impl()->textures.clear();
}

// Removes the full-size picture and every boxed or cut variant. For "a.png" the key "a.png",
// newline, "100x50" matches, while "a.png2" does not.
void TextureCache::removeTextureForKey(const std::string& path) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  auto matches = [&full](const std::string& key) { return key == full || key.rfind(full + "\n", 0) == 0; };
  dropPending(matches);
  auto& textures = impl()->textures;
  for (auto it = textures.begin(); it != textures.end();) {
    it = matches(it->first) ? textures.erase(it) : std::next(it);
  }
}

// Counts finished textures only, not pending decodes. The cast is needed because impl() is not
// const.
std::size_t TextureCache::size() const { return const_cast<TextureCache*>(this)->impl()->textures.size(); }

}  // namespace eng
