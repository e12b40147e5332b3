#include "engine/scene/ParticleFlower.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/CpuFeatures.h"
#include "engine/base/PixelVectors.h"
#include "engine/image/PixelTarget.h"
#include "engine/scene/Renderer.h"

namespace eng {
namespace {
// The look of the effect.
constexpr float kLife = 4, kLifeVar = 1;
constexpr float kSpeed = 80, kSpeedVar = 10;
constexpr float kRadialAccel = -60, kTangentialAccel = 15;
constexpr float kAngle = 90, kAngleVar = 360;
constexpr float kSize = 30, kSizeVar = 10;
constexpr Color4F kStartColor{0.5f, 0.5f, 0.5f, 1}, kStartColorVar{0.5f, 0.5f, 0.5f, 0.5f};
constexpr Color4F kEndColor{0, 0, 0, 1};

// A soft round dot of a given pixel diameter, made once per diameter: each particle is then
// a plain (untransformed) mask of its colour, the cheapest thing to draw.
struct Dot {
  cairo_surface_t* surface = nullptr;
  const uint8_t* alpha = nullptr;  // its pixels, one byte each
  int stride = 0;
  // The diameter and clear columns after it, enough that every row's span widened to whole
  // steps of the wide adding stays within the dot.
  int width = 0;
  std::vector<std::pair<int, int>> spans;  // per row, the columns [first, last) that are not clear
};

// Diameters run from 1 to 512 pixels; each dot is made on first use.
struct DotCache {
  std::vector<Dot> dots = std::vector<Dot>(513);
  ~DotCache() {
    for (auto& dot : dots)
      if (dot.surface) cairo_surface_destroy(dot.surface);
  }
};

const Dot& dot(int diameter) {
  static DotCache cache;
  Dot& slot = cache.dots[std::size_t(std::clamp(diameter, 1, 512))];
  if (slot.surface) return slot;
  const double n = diameter;
  const int width = diameter + 8;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width, diameter);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* g = cairo_pattern_create_radial(n / 2, n / 2, 0, n / 2, n / 2, n / 2);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 1, 1, 0.7);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  Dot made;
  made.surface = s;
  made.alpha = cairo_image_surface_get_data(s);
  made.stride = cairo_image_surface_get_stride(s);
  made.width = width;
  for (int y = 0; y < diameter; ++y) {
    const uint8_t* row = made.alpha + std::size_t(y) * made.stride;
    int first = 0, last = diameter;
    while (first < last && !row[first]) ++first;
    while (last > first && !row[last - 1]) --last;
    made.spans.emplace_back(first, last);
  }
  return slot = made;
}

// A colour channel as cairo hands a solid colour to its compositor: rounded to 16 bits, then
// its high byte.
uint8_t channel8(double v) { return uint8_t(uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)) >> 8); }

// Adds colour * mask / 255 to n ARGB32 pixels, saturating, in the compositor's own rounding
// (t = c * m + 128; (t + (t >> 8)) >> 8): the pixels cairo's ADD of a solid colour through an
// alpha mask gives. colour is the premultiplied pixel (A, R, G, B from the high byte down).
VELMORA_PIXEL_INLINE void addRowLoop(uint32_t* out, const uint8_t* mask, int n, uint32_t colour) {
  using V8 = PixelVectors<8>;
  using V4 = PixelVectors<4>;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const V8::Mask m = V8::loadMask(mask + i);
    uint64_t any;
    std::memcpy(&any, &m, sizeof any);
    if (!any) continue;  // the dot's clear edge
    const V8::Words add = V8::scale(V8::Words{} + colour, V8::widen(m));
    V8::store(out + i, V8::Words(V8::addSaturated(V8::Bytes(V8::load(out + i)), V8::Bytes(add))));
  }
  for (; i + 4 <= n; i += 4) {
    const V4::Mask m = V4::loadMask(mask + i);
    uint32_t any;
    std::memcpy(&any, &m, sizeof any);
    if (!any) continue;
    const V4::Words add = V4::scale(V4::Words{} + colour, V4::widen(m));
    V4::store(out + i, V4::Words(V4::addSaturated(V4::Bytes(V4::load(out + i)), V4::Bytes(add))));
  }
  for (; i < n; ++i) {
    const unsigned m = mask[i];
    if (!m) continue;
    uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      unsigned t = ((colour >> shift) & 0xff) * m + 0x80;
      t = (t + (t >> 8)) >> 8;
      sum |= std::min(255u, ((out[i] >> shift) & 0xff) + t) << shift;
    }
    out[i] = sum;
  }
}

// A dot at (x, y) on an ARGB32 picture, within a box of it. A row is widened over the dot's
// clear padding to whole steps of eight where the box allows, so that it seldom ends pixel by
// pixel.
VELMORA_PIXEL_INLINE void addDot(const PixelRows& pixels, const PixelBox& box, int x, int y, const Dot& dot, int d,
                                 uint32_t colour) {
  const int y0 = std::max(box.y0 - y, 0), y1 = std::min(d, box.y1 - y);
  for (int row = y0; row < y1; ++row) {
    // The round dot's clear corners are left out.
    const int x0 = std::max(dot.spans[row].first, box.x0 - x), x1 = std::min(dot.spans[row].second, box.x1 - x);
    if (x0 >= x1) continue;
    int n = x1 - x0;
    const int steps = (n + 7) / 8 * 8;
    if (x0 + steps <= dot.width && x + x0 + steps <= box.x1) n = steps;
    addRowLoop(pixels.row(y + row) + x + x0, dot.alpha + std::size_t(row) * dot.stride + x0, n, colour);
  }
}

// A dot as it lands on the target: its top left, diameter, shape and premultiplied colour.
struct PlacedDot {
  int x = 0, y = 0, d = 0;
  const Dot* shape = nullptr;
  uint32_t colour = 0;
};

// Dots added straight onto the target's pixels, within its clip.
VELMORA_PIXEL_INLINE void addDotsLoop(const PixelTarget& target, const std::vector<PlacedDot>& dots) {
  for (const PlacedDot& p : dots) {
    for (const PixelBox& box : target.clip()) {
      if (p.x >= box.x1 || p.y >= box.y1 || p.x + p.d <= box.x0 || p.y + p.d <= box.y0) continue;
      addDot(target.rows(), box, p.x, p.y, *p.shape, p.d, p.colour);
    }
  }
}

#if defined(VELMORA_AVX2_FORMS)
VELMORA_AVX2_FORM void addDotsAvx2(const PixelTarget& target, const std::vector<PlacedDot>& dots) {
  addDotsLoop(target, dots);
}
#endif

// The processor's own form of all the dots at once: a dot's row is often a few pixels.
void addDots(const PixelTarget& target, const std::vector<PlacedDot>& dots) {
#if defined(VELMORA_AVX2_FORMS)
  if (cpuHasAvx2()) return addDotsAvx2(target, dots);
#endif
  addDotsLoop(target, dots);
}
}  // namespace

ParticleFlower* ParticleFlower::create() { return createWithTotalParticles(250); }

ParticleFlower* ParticleFlower::createWithTotalParticles(int total) {
  auto* p = new ParticleFlower();
  p->mTotal = std::max(1, total);
  p->mEmissionRate = p->mTotal / kLife;
  p->mParticles.reserve(p->mTotal);
  p->autorelease();
  return p;
}

void ParticleFlower::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleFlower::emit() {
  std::uniform_real_distribution<float> u(-1, 1);
  Particle p;
  p.origin = p.pos = convertToWorldSpace(Vec2(0, 0));
  float angle = (kAngle + kAngleVar * u(mRandom)) * float(M_PI) / 180;
  float speed = kSpeed + kSpeedVar * u(mRandom);
  p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
  p.radialAccel = kRadialAccel;
  p.tangentialAccel = kTangentialAccel;
  p.life = std::max(0.1f, kLife + kLifeVar * u(mRandom));
  auto clamp01 = [](float v) { return std::clamp(v, 0.f, 1.f); };
  // One draw a statement: the order in which a call's arguments are worked out is the
  // compiler's, and the x86-64 and arm64 builds took these four in different orders.
  const float alpha = clamp01(kStartColor.a + kStartColorVar.a * u(mRandom));
  const float blue = clamp01(kStartColor.b + kStartColorVar.b * u(mRandom));
  const float green = clamp01(kStartColor.g + kStartColorVar.g * u(mRandom));
  const float red = clamp01(kStartColor.r + kStartColorVar.r * u(mRandom));
  p.color = Color4F(red, green, blue, alpha);
  p.deltaColor = Color4F((kEndColor.r - p.color.r) / p.life, (kEndColor.g - p.color.g) / p.life,
                         (kEndColor.b - p.color.b) / p.life, (kEndColor.a - p.color.a) / p.life);
  p.size = std::max(0.f, kSize + kSizeVar * u(mRandom));
  p.deltaSize = 0;
  mParticles.push_back(p);
}

void ParticleFlower::update(float dt) {
  if (!mParticles.empty()) markDirty();
  if (mActive && mEmissionRate > 0) {
    float rate = 1.0f / mEmissionRate;
    if (int(mParticles.size()) < mTotal) mEmitCounter += dt;
    while (int(mParticles.size()) < mTotal && mEmitCounter > rate) {
      emit();
      mEmitCounter -= rate;
    }
  }
  for (auto& p : mParticles) {
    p.life -= dt;
    if (p.life <= 0) continue;
    Vec2 offset = p.pos - p.origin;
    float len = offset.length();
    Vec2 radial = len > 0 ? offset * (1 / len) : Vec2();
    Vec2 tangential(-radial.y, radial.x);
    Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel;
    p.dir = p.dir + accel * dt;
    p.pos = p.pos + p.dir * dt;
    p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
                      p.color.a + p.deltaColor.a * dt);
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
  }
  mParticles.erase(std::remove_if(mParticles.begin(), mParticles.end(), [](const Particle& p) { return p.life <= 0; }),
                   mParticles.end());
  if (!mParticles.empty()) markDirty();
}

float ParticleFlower::dotScale(const Renderer& renderer) { return std::min(renderer.scaleX(), renderer.scaleY()); }

Vec2 ParticleFlower::devicePoint(const Renderer& renderer, const Particle& p) {
  // The point it was emitted from follows the design area's stretch (it is where the finger
  // was); the swirl around it keeps its own shape, as the dots keep theirs: round.
  const float sx = renderer.scaleX(), sy = renderer.scaleY(), k = dotScale(renderer);
  const float height = float(renderer.height());
  return Vec2(p.origin.x * sx + (p.pos.x - p.origin.x) * k, height - (p.origin.y * sy + (p.pos.y - p.origin.y) * k));
}

bool ParticleFlower::deviceBounds(const Renderer& renderer, const AffineTransform&, Rect& out) const {
  // Dots live in the world, wherever they were emitted: the box of them all.
  const float k = dotScale(renderer);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const auto& p : mParticles) {
    if (p.size <= 0) continue;
    const float r = std::clamp(p.size * k, 1.f, 512.f) / 2 + 2;
    const Vec2 at = devicePoint(renderer, p);
    const float x = at.x, y = at.y;
    x0 = std::min(x0, x - r), y0 = std::min(y0, y - r), x1 = std::max(x1, x + r), y1 = std::max(y1, y + r);
  }
  out = x0 <= x1 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
  return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

void ParticleFlower::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                           bool parentCascades) {
  if (!mVisible) return;
  noteDrawn(renderer, parentToWorld);
  if (mParticles.empty()) return;
  float alpha = (parentCascades ? mOpacity * parentOpacity / 255.f : mOpacity) / 255.f;
  cairo_t* cr = renderer.context();
  cairo_save(cr);
  renderer.setTransform(AffineTransform::identity());
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);  // glowing dots add up
  cairo_identity_matrix(cr);
  const float k = dotScale(renderer);
  // Hundreds of small dots: added straight onto the target's pixels, within its clip, when
  // that is made of whole-pixel rectangles, which spares cairo's set-up of every single mask;
  // the pixels are the same.
  PixelTarget target(cr);
  const bool direct = target.usable();
  const int offsetX = target.offsetX(), offsetY = target.offsetY();
  std::vector<PlacedDot> placed;
  if (direct) placed.reserve(mParticles.size());
  for (const auto& p : mParticles) {
    if (p.size <= 0) continue;
    float a = std::clamp(p.color.a, 0.f, 1.f) * alpha;
    if (a <= 0.004f) continue;
    const int d = std::clamp(int(std::lround(p.size * k)), 1, 512);
    const Vec2 at = devicePoint(renderer, p);
    const double x = std::round(at.x - d / 2.0), y = std::round(at.y - d / 2.0);
    if (direct) {
      const double r = std::clamp(double(p.color.r), 0.0, 1.0), g = std::clamp(double(p.color.g), 0.0, 1.0),
                   b = std::clamp(double(p.color.b), 0.0, 1.0);
      placed.push_back({int(x) + offsetX, int(y) + offsetY, d, &dot(d),
                        uint32_t(channel8(a)) << 24 | uint32_t(channel8(r * a)) << 16 | uint32_t(channel8(g * a)) << 8 |
                            channel8(b * a)});
    } else {
      cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, a);
      cairo_mask_surface(cr, dot(d).surface, x, y);
    }
  }
  if (direct) addDots(target, placed);
  if (direct) target.wrote();
  cairo_restore(cr);
}

}  // namespace eng
