/*
 * Throws out round dots in all directions, pulls them back with a slight swirl while they darken,
 * and draws them with additive blending. onEnter schedules update, which emits up to mTotal
 * particles, moves the living ones and erases the dead; visit then paints those left. Positions
 * are kept in world space, so dots already out stay behind when the node moves.
 */
#include "platform/ParticleFlower.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Renderer.h"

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
struct DotCache {
  std::map<int, cairo_surface_t*> dots;
  ~DotCache() {
    for (auto& [d, s] : dots) cairo_surface_destroy(s);
  }
};

// The cache owns the surface, so callers must not destroy it.
cairo_surface_t* dotSurface(int diameter) {
  static DotCache cache;
  auto& dots = cache.dots;
  auto it = dots.find(diameter);
  if (it != dots.end()) return it->second;
  const double n = diameter;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, diameter, diameter);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* g = cairo_pattern_create_radial(n / 2, n / 2, 0, n / 2, n / 2, n / 2);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 1, 1, 0.7);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_destroy(cr);
  dots[diameter] = s;
  return s;
}
}  // namespace

ParticleFlower* ParticleFlower::create() { return createWithTotalParticles(250); }

ParticleFlower* ParticleFlower::createWithTotalParticles(int total) {
  auto* p = new ParticleFlower();
  p->mTotal = std::max(1, total);
  // One full set per mean life, so births balance deaths near mTotal: 250 / 4 = 62.5 a second.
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
  p.color = Color4F(clamp01(kStartColor.r + kStartColorVar.r * u(mRandom)),
                    clamp01(kStartColor.g + kStartColorVar.g * u(mRandom)),
                    clamp01(kStartColor.b + kStartColorVar.b * u(mRandom)),
                    clamp01(kStartColor.a + kStartColorVar.a * u(mRandom)));
  // Rates per second that reach kEndColor as life ends: red 0.5 over 4 seconds changes by -0.125.
  // Alpha tends to 1, so a dot fades by turning black, which adds no light.
  p.deltaColor = Color4F((kEndColor.r - p.color.r) / p.life, (kEndColor.g - p.color.g) / p.life,
                         (kEndColor.b - p.color.b) / p.life, (kEndColor.a - p.color.a) / p.life);
  p.size = std::max(0.f, kSize + kSizeVar * u(mRandom));
  p.deltaSize = 0;
  mParticles.push_back(p);
}

void ParticleFlower::update(float dt) {
  // Needed before the step as well: when the last particles die below, the frame without them must
  // still be drawn.
  if (!mParticles.empty()) markDirty();
  if (mActive && mEmissionRate > 0) {
    float rate = 1.0f / mEmissionRate;
    // Time spent at the cap is not banked, or freed slots would refill in a burst. rate is the gap
    // between births: at 0.016 s, a counter of 0.05 emits three and keeps 0.002.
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
    // A particle still at its origin has no direction; the zero vector avoids a division by zero
    // and leaves it unaccelerated for this step.
    Vec2 radial = len > 0 ? offset * (1 / len) : Vec2();
    Vec2 tangential(-radial.y, radial.x);
    Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel;
    p.dir = p.dir + accel * dt;
    p.pos = p.pos + p.dir * dt;
    p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                      p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
  }
  mParticles.erase(std::remove_if(mParticles.begin(), mParticles.end(), [](const Particle& p) { return p.life <= 0; }),
                   mParticles.end());
  if (!mParticles.empty()) markDirty();
}

void ParticleFlower::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                           bool parentCascades) {
  if (!mVisible || mParticles.empty()) return;
  // Opacity 128 under a cascading parent at 128 gives 128 * 128 / 255 / 255, about 0.25; without
  // cascading, about 0.5.
  float alpha = (parentCascades ? mOpacity * parentOpacity / 255.f : mOpacity) / 255.f;
  cairo_t* cr = renderer.context();
  cairo_save(cr);
  renderer.setTransform(AffineTransform::identity());
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);  // glowing dots add up
  cairo_identity_matrix(cr);
  // Device pixels: the design area is stretched per axis, the dots stay round.
  const float sx = renderer.scaleX(), sy = renderer.scaleY(), k = (sx + sy) / 2;
  const float height = float(renderer.height());
  for (const auto& p : mParticles) {
    if (p.size <= 0) continue;
    float a = std::clamp(p.color.a, 0.f, 1.f) * alpha;
    if (a <= 0.004f) continue;
    // The clamp keeps the mask at least one pixel wide and the dot cache at 512 entries or fewer.
    const int d = std::clamp(int(std::lround(p.size * k)), 1, 512);
    // World y runs up and surface y down, hence the flip; half of d centres the dot. Whole pixels
    // keep the mask from being resampled.
    const double x = std::round(p.pos.x * sx - d / 2.0), y = std::round(height - p.pos.y * sy - d / 2.0);
    cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, a);
    cairo_mask_surface(cr, dotSurface(d), x, y);
  }
  cairo_restore(cr);
}

}  // namespace eng
