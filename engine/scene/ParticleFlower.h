#pragma once
// ParticleFlower: the built-in "flower" effect, soft glowing dots that swirl out of the
// emitter and fade. Particles live in the world frame: moving the emitter leaves a trail.
#include <random>
#include <vector>

#include "engine/scene/Node.h"

namespace eng {

class ParticleFlower : public Node {
 public:
  bool deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const override;
  static ParticleFlower* create();
  static ParticleFlower* createWithTotalParticles(int total);
  const char* kind() const override { return "ParticleFlower"; }

  int getTotalParticles() const { return mTotal; }
  int getParticleCount() const { return int(mParticles.size()); }
  void stopSystem() { mActive = false; }
  bool isActive() const { return mActive; }

  void onEnter() override;
  void update(float dt) override;
  bool isUpdateBusy() const override { return mActive || !mParticles.empty(); }
  void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
             bool parentCascades) override;

 private:
  ParticleFlower() = default;
  struct Particle {
    Vec2 pos;     // world, design points
    Vec2 origin;  // where it was emitted (world)
    Vec2 dir;     // velocity
    float radialAccel, tangentialAccel;
    Color4F color, deltaColor;
    float size, deltaSize;
    float life;
  };
  void emit();
  // Device pixels per design point of a dot and of its swirl: the view's smaller factor, so
  // that neither is stretched on a screen of another shape than the design area.
  static float dotScale(const Renderer& renderer);
  // Where a particle shows, in device pixels (origin top left).
  static Vec2 devicePoint(const Renderer& renderer, const Particle& p);

  int mTotal = 250;
  float mEmissionRate = 0, mEmitCounter = 0;
  bool mActive = true;
  std::vector<Particle> mParticles;
  std::mt19937 mRandom{12345};
};

}  // namespace eng
