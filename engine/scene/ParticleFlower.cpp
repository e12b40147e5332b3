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
// alpha mask gives. colour holds the premultiplied B, G, R, A bytes.
void addRow(uint8_t* out, const uint8_t* mask, int n, const uint8_t colour[4]) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i c =
      _mm_set_epi16(colour[3], colour[2], colour[1], colour[0], colour[3], colour[2], colour[1], colour[0]);
  const __m128i half = _mm_set1_epi16(0x80), k257 = _mm_set1_epi16(0x101), zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    uint32_t m4;
    std::memcpy(&m4, mask + i, 4);
    if (!m4) continue;
    __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(m4)), zero);  // m0 m1 m2 m3
    m = _mm_unpacklo_epi16(m, m);                                     // m0 m0 m1 m1 m2 m2 m3 m3
    // (t + (t >> 8)) >> 8 is the high half of t * 257 for every 16-bit t.
    const __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(c, _mm_unpacklo_epi32(m, m)), half), k257);
    const __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(c, _mm_unpackhi_epi32(m, m)), half), k257);
    __m128i* at = reinterpret_cast<__m128i*>(out + 4 * i);
    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), _mm_packus_epi16(lo, hi)));
  }
#endif
  for (; i < n; ++i) {
    const unsigned m = mask[i];
    if (!m) continue;
    for (int k = 0; k < 4; ++k) {
      unsigned t = colour[k] * m + 0x80;
      t = (t + (t >> 8)) >> 8;
      out[4 * i + k] = uint8_t(std::min(255u, out[4 * i + k] + t));
    }
  }
}

// A dot at (x, y) on an ARGB32 picture, within a box of it.
void addDot(const PixelRows& pixels, const PixelBox& box, int x, int y, const Dot& dot, int d,
            const uint8_t colour[4]) {
  const int y0 = std::max(box.y0 - y, 0), y1 = std::min(d, box.y1 - y);
  for (int row = y0; row < y1; ++row) {
    // The round dot's clear corners are left out.
    const int x0 = std::max(dot.spans[row].first, box.x0 - x), x1 = std::min(dot.spans[row].second, box.x1 - x);
    if (x0 < x1)
      addRow(reinterpret_cast<uint8_t*>(pixels.row(y + row) + x + x0), dot.alpha + std::size_t(row) * dot.stride + x0,
             x1 - x0, colour);
  }
}

#if defined(VELMORA_WIDE_PIXELS)
// The same, eight pixels a step where the processor has AVX2: a row is widened over the dot's
// clear padding to whole steps where the box allows, the rest is added as above.
__attribute__((target("avx2"))) void addDotWide(const PixelRows& pixels, const PixelBox& box, int x, int y,
                                                const Dot& dot, int d, const uint8_t colour[4]) {
  const __m256i c =
      _mm256_set_epi16(colour[3], colour[2], colour[1], colour[0], colour[3], colour[2], colour[1], colour[0],
                       colour[3], colour[2], colour[1], colour[0], colour[3], colour[2], colour[1], colour[0]);
  const __m256i half = _mm256_set1_epi16(0x80), k257 = _mm256_set1_epi16(0x101);
  const __m128i zero = _mm_setzero_si128();
  const int y0 = std::max(box.y0 - y, 0), y1 = std::min(d, box.y1 - y);
  for (int row = y0; row < y1; ++row) {
    const int x0 = std::max(dot.spans[row].first, box.x0 - x), x1 = std::min(dot.spans[row].second, box.x1 - x);
    if (x0 >= x1) continue;
    int n = x1 - x0;
    const int steps = (n + 7) / 8 * 8;
    if (x0 + steps <= dot.width && x + x0 + steps <= box.x1) n = steps;
    auto* out = reinterpret_cast<uint8_t*>(pixels.row(y + row) + x + x0);
    const uint8_t* mask = dot.alpha + std::size_t(row) * dot.stride + x0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t m8;
      std::memcpy(&m8, mask + i, 8);
      if (!m8) continue;
      const __m128i m = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(m8)), zero);  // m0 .. m7
      const __m128i m03 = _mm_unpacklo_epi16(m, m), m47 = _mm_unpackhi_epi16(m, m);
      // Each pixel's mask in its four lanes: pixels 0-3, then 4-7.
      const __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(m03, m03)),
                                                 _mm_unpackhi_epi32(m03, m03), 1);
      const __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(m47, m47)),
                                                 _mm_unpackhi_epi32(m47, m47), 1);
      const __m256i a = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, lo), half), k257);
      const __m256i b = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, hi), half), k257);
      // The pack works within halves (pixels 0 1 4 5 | 2 3 6 7): put them back in order.
      const __m256i sum = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xd8);
      auto* at = reinterpret_cast<__m256i*>(out + 4 * i);
      _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), sum));
    }
    if (i < n) addRow(out + 4 * i, mask + i, n - i, colour);
  }
}
#endif

// A dot as it lands on the target: its top left, diameter, shape and premultiplied colour.
struct PlacedDot {
  int x = 0, y = 0, d = 0;
  const Dot* shape = nullptr;
  uint8_t colour[4] = {};
};

// Dots added straight onto the target's pixels, within its clip.
void addDots(const PixelTarget& target, const std::vector<PlacedDot>& dots) {
#if defined(VELMORA_WIDE_PIXELS)
  const bool wide = cpuHasAvx2();
#endif
  for (const PlacedDot& p : dots) {
    for (const PixelBox& box : target.clip()) {
      if (p.x >= box.x1 || p.y >= box.y1 || p.x + p.d <= box.x0 || p.y + p.d <= box.y0) continue;
#if defined(VELMORA_WIDE_PIXELS)
      if (wide) {
        addDotWide(target.rows(), box, p.x, p.y, *p.shape, p.d, p.colour);
        continue;
      }
#endif
      addDot(target.rows(), box, p.x, p.y, *p.shape, p.d, p.colour);
    }
  }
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
  p.color = Color4F(
      clamp01(kStartColor.r + kStartColorVar.r * u(mRandom)), clamp01(kStartColor.g + kStartColorVar.g * u(mRandom)),
      clamp01(kStartColor.b + kStartColorVar.b * u(mRandom)), clamp01(kStartColor.a + kStartColorVar.a * u(mRandom)));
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
      placed.push_back({int(x) + offsetX,
                        int(y) + offsetY,
                        d,
                        &dot(d),
                        {channel8(b * a), channel8(g * a), channel8(r * a), channel8(a)}});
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
