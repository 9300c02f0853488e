// Particle life: smoke fading at 150 alpha per second, explosions lasting one second.
#include "game/world/particles.h"

#include <algorithm>

#include "engine/graphics/math.h"
#include "game/world/world_helpers.h"
#include "game/world/world_host.h"

using namespace platform::gfx;

// Keeps smoke puffs and explosions in one list, ages them each frame and draws them in the same
// pass. New particles go to the back and raise a flag that makes an update sort the list by z
// before drawing it. Smoke carries its own changing alpha, size and rotation, while an explosion
// stores its start time and has its frame and alpha worked out from its age. Without a renderer
// the drawing is skipped, but ageing and removal go on.
int ExplosionFrame(std::uint32_t age) {
  return static_cast<int>(std::min<std::uint32_t>(age / 63, 15));
}
// Falls by one every 4 ms: age 500 gives 130, and 1000, the last age drawn, gives 5. From 1024 on
// the result is negative, so callers compare the age with ExplosionLifetime first.
int ExplosionAlpha(std::uint32_t age) {
  return 255 - static_cast<int>(age / 4);
}

void ParticleSystem::AddSmoke(const Vec3& position, float size, int texture, bool fire) {
  Particle p;
  p.alpha = 255;
  p.size = size;
  p.rotation = host_.RandomBetween(0, 3.5f);
  p.position = position;
  p.texture = texture;
  p.spin = host_.RandomBetween(-1, 1);
  p.fire = fire;
  particles_.push_back(p);
  sortPending_ = true;
}

void ParticleSystem::AddExplosion(const Vec3& position) {
  Particle p;
  p.startTime = host_.Now();
  p.rotation = host_.RandomBetween(0, 3.5f);
  p.position = position;
  p.texture = static_cast<int>(host_.RandomBetween(3, 6));
  p.explosion = true;
  particles_.push_back(p);
  sortPending_ = true;
}

void ParticleSystem::Update(float farLimit, bool flat) {
  // Far particles first, so the nearer ones blend over them. Not worth it on a struggling machine.
  if (sortPending_ && host_.FrameRate() > 10) {
    // The flag stays up while the frame rate is 10 or less, so the sort is put off rather than
    // lost. Particles keep their positions, so only additions call for a new sort.
    sortPending_ = false;
    std::stable_sort(particles_.begin(), particles_.end(),
                     [](const Particle& a, const Particle& b) { return a.position.z < b.position.z; });
  }
  if (renderer_) renderer_->BeginParticles(flat);

  const float dt = host_.FrameTime();
  const std::uint32_t now = host_.Now();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    if (p.explosion) {
      // An explosion started at 5000 is still drawn at 6000 and dropped at 6001. Skipping the copy
      // below is what removes it.
      if (now > p.startTime + ExplosionLifetime) continue;
      DrawExplosion(p, now - p.startTime);
    } else {
      if (!(p.alpha > 0 && p.position.z < farLimit)) continue;
      // Fire shows only on a puff's first frame, while it is still at full alpha.
      const bool asFire = p.fire && p.alpha > 254;
      const int texture = asFire ? FireTexture : p.texture;
      // Fades only after asFire is decided, or no puff would ever show as fire. A 0.1 s frame
      // takes 15 off, so 255 lasts about 1.7 s.
      p.alpha = std::max(0.0f, p.alpha - dt * 150);
      p.size += dt * 0.75f;
      p.rotation += dt * p.spin;
      DrawSmoke(p, texture, asFire, flat);
    }
    if (kept != i) particles_[kept] = p;
    ++kept;
  }
  particles_.resize(kept);

  if (renderer_) renderer_->EndParticles(flat);
}

void ParticleSystem::Draw(float farLimit, bool flat) {
  if (!renderer_) return;
  renderer_->BeginParticles(flat);
  const std::uint32_t now = host_.Now();
  for (const Particle& p : particles_) {
    if (p.explosion) {
      if (now <= p.startTime + ExplosionLifetime) DrawExplosion(p, now - p.startTime);
    } else if (p.alpha > 0 && p.position.z < farLimit) {
      DrawSmoke(p, p.texture, false, flat);
    }
  }
  renderer_->EndParticles(flat);
}

void ParticleSystem::DrawExplosion(const Particle& p, std::uint32_t age) {
  if (!renderer_) return;
  const ArgbColor colour = MakeArgb(ExplosionAlpha(age), 255, 255, 255);
  renderer_->DrawExplosion(p.texture, ExplosionFrame(age), colour, p.rotation, p.position);
}

void ParticleSystem::DrawSmoke(const Particle& p, int texture, bool asFire, bool flat) {
  if (!renderer_) return;
  const ArgbColor colour = asFire ? 0x77FFFFFF : MakeArgb(static_cast<unsigned>(p.alpha), 255, 255, 255);
  // Scaling and turning come before the move, so the quad turns about its own centre.
  Matrix world = MatrixScaling(p.size, p.size, 1) * MatrixRotationZ(p.rotation);
  if (flat) world = world * MatrixRotationX(Radians(90));
  renderer_->DrawSmoke(texture, colour, world * TranslationTo(p.position));
}
