// Enemy kinds and the enemy list.
#include "game/world/enemies.h"

#include <algorithm>

#include "engine/graphics/math.h"
#include "engine/world/collision.h"
#include "game/world/asset_names.h"
#include "game/world/particles.h"
#include "game/world/projectiles.h"
#include "game/world/world_helpers.h"
#include "game/world/world_host.h"

using namespace platform::gfx;

namespace {

// Gives six enemy kinds their attack and death behaviour and runs them as one list. CreateEnemy
// picks the class through MakeEnemy and fills in the kind's numbers; Update then calls Attack,
// follows it with UpdateDying or UpdateAlive, and moves, draws and tests the enemy. The behaviours
// steer by changing velocity, roll and pitch, and pace themselves with count and nextActionTime,
// which is compared with the host's clock. The helicopter flies toward negative z, so an enemy or
// shot with positive velocity.z closes in on it. An enemy marked not alive stays in the list until
// the next Update removes it.
constexpr float InRangeDistance = 1000;
// Measured along z alone: an enemy this far behind the helicopter leaves play.
constexpr float EscapeDistance = 200;

class F16Fighter final : public Enemy {
 public:
  // Fires one shot per interval until count reaches burstSize, three by default. The count is not
  // reset, so each fighter has a single burst, and from then on every call within fireRange runs
  // the break-away code instead.
  void Attack(EnemyContext& c, float distance, const Vec3&) override {
    inRange = distance <= InRangeDistance;
    if (c.now < nextActionTime || distance >= fireRange) return;
    if (count < burstSize) {
      ++count;
      nextActionTime = c.now + shotInterval;
      const Vec3 muzzle{position.x, position.y, position.z + 20};
      if (special) {
        c.missiles.LaunchDumbfire(muzzle, 300);
      } else {
        c.bullets.FireBullet(muzzle, 700, true);
      }
      return;
    }
    // Burst done: break away, climbing and banking away from the corridor's middle.
    nextActionTime = 0;
    // These steps run once a frame with the time gate left open, so each rate is scaled by dt and
    // stops near its limit. From level flight the climb takes about two seconds to reach 30.
    if (velocity.y < 30) velocity.y += c.dt * 15.5f;
    if (position.x > 0) {
      if (roll < 4) roll += c.dt * 2;
      if (velocity.x < 35) velocity.x += c.dt * 35;
    } else {
      if (roll > -4) roll -= c.dt * 2;
      if (velocity.x > -35) velocity.x -= c.dt * 35;
    }
  }

  void UpdateDying(EnemyContext& c) override {
    if (roll < 360) roll += c.dt * 3;
    pitch += c.dt * static_cast<float>(spin);
    if (velocity.y > -200) velocity.y -= c.dt * 200;
    c.particles.AddSmoke({position.x, position.y, position.z - 20}, 1.0f, DarkSmokeTexture, true);
  }
};

class A10Missiler final : public Enemy {
 public:
  // With burstSize 1 this launches one volley of four missiles, two homing and two dumbfire, then
  // waits 300 ms. After that count blocks further volleys and the aircraft pulls up for as long as
  // it stays within fireRange.
  void Attack(EnemyContext& c, float distance, const Vec3&) override {
    inRange = distance <= InRangeDistance;
    if (c.now < nextActionTime || distance >= fireRange) return;
    if (count >= burstSize) {
      if (velocity.y < 100) velocity.y += c.dt * 20;
      if (pitch < 0.25f) pitch += c.dt * 0.25f;
      return;
    }
    ++count;
    nextActionTime = c.now + 300;
    const float y = position.y, z = position.z + 20;
    c.missiles.LaunchHoming({position.x - 5, y, z}, 300, 0.5f);
    c.missiles.LaunchDumbfire({position.x - 12, y, z}, 300);
    c.missiles.LaunchHoming({position.x + 5, y, z}, 300, 0.5f);
    c.missiles.LaunchDumbfire({position.x + 12, y, z}, 300);
  }

  void UpdateDying(EnemyContext& c) override {
    if (pitch > -1.5f) pitch -= c.dt;
    if (velocity.y > -100) velocity.y -= c.dt * 100;
    c.particles.AddSmoke({position.x - 5, position.y, position.z}, 1.0f, DarkSmokeTexture, true);
    c.particles.AddSmoke({position.x + 5, position.y, position.z}, 1.0f, DarkSmokeTexture, true);
  }
};

class Boss final : public Enemy {
 public:
  // Nothing happens until the boss has flown to within fireRange. From then on its z is set from
  // the helicopter's in each call, while x is left to velocity, so it drifts sideways instead of
  // jumping. Update adds velocity.z afterwards: at 150 units per second and a dt of 0.01 it ends
  // the frame 198.5 units ahead, back inside its range of 200.
  void Attack(EnemyContext& c, float distance, const Vec3& helicopter) override {
    inRange = distance <= InRangeDistance;
    if (distance >= fireRange) return;
    // Hold station ahead of the helicopter and slide across to meet it.
    position.z = helicopter.z - 200;
    if (position.x < helicopter.x) {
      if (velocity.x < 50) {
        velocity.x += c.dt * 75;
        if (roll < 1) roll += c.dt * 1.5f;
      }
    } else if (position.x > helicopter.x) {
      if (velocity.x > -50) {
        velocity.x -= c.dt * 75;
        if (roll > -1) roll -= c.dt * 1.5f;
      }
    } else {
      Approach(0, roll, c.dt * 1.5f);
    }

    // The shot below is fired on both branches, so a burstSize of 5 gives five bullets: four gaps
    // of 140 ms and then a pause of 1000 ms.
    if (c.now >= nextActionTime) {
      ++count;
      if (count >= burstSize) {
        count = 0;
        nextActionTime = c.now + 1000;
      } else {
        nextActionTime = c.now + 140;
      }
      c.bullets.AddBullet(position, {0, 0, 500}, true);
    }

    if (c.now >= salvoTime_) {
      // The old count decides the wait. Values 0 and 1 give 300 ms and value 2 the long random
      // pause, so a salvo is three pairs of homing missiles. salvoTime_ starts at 0, which lets
      // the first salvo go as soon as the boss is in range.
      const int previous = salvoCount_++;
      if (previous == 2) {
        salvoCount_ = 0;
        salvoTime_ = c.now + static_cast<std::uint32_t>(c.host.RandomInt(5000, 10000));
      } else {
        salvoTime_ = c.now + 300;
      }
      c.missiles.LaunchHoming({position.x - 2, position.y, position.z}, 300, 0.75f);
      c.missiles.LaunchHoming({position.x + 2, position.y, position.z}, 300, 0.75f);
    }
  }

  void UpdateDying(EnemyContext& c) override {
    if (pitch > -1.5f) pitch -= c.dt;
    if (velocity.y > -20) velocity.y -= c.dt * 20;
    // Carries the wreck along in the helicopter's own direction, faster than its trimmed speed of
    // about 250 units per second, so it burns ahead of the player while it sinks.
    velocity.z = -300;
    c.particles.AddSmoke({position.x - 5, position.y, position.z}, 1.0f, DarkSmokeTexture, true);
    c.particles.AddSmoke({position.x + 5, position.y, position.z}, 1.0f, DarkSmokeTexture, true);
    if (c.now >= explosionTime_) {
      explosionTime_ = c.now + 200;
      c.particles.AddExplosion(position);
    }
  }

  void UpdateAlive(EnemyContext& c) override {
    if (hitPoints > 2999 || c.now < smokeTime_) return;
    smokeTime_ = c.now + 100;
    // Smoke thickens with damage: 2999 hit points give a size of about 0.2, 1500 give 0.65 and
    // values near zero almost 1.1.
    const float size = (3000 - std::max(hitPoints, 0)) * 0.0003f + 0.2f;
    c.particles.AddSmoke({position.x, position.y + 2, position.z + 4}, size, DarkSmokeTexture,
                         hitPoints < 500);
  }

 private:
  int salvoCount_ = 0;
  std::uint32_t salvoTime_ = 0;
  std::uint32_t explosionTime_ = 0;
  std::uint32_t smokeTime_ = 0;
};

// Tanks and gun boats burn where they stand: eleven explosions creeping along the wreck.
class GroundUnit : public Enemy {
 public:
  void UpdateDying(EnemyContext& c) override {
    velocity.z = 0;
    if (explosions_ >= 11) {
      // Once the helicopter is beyond z -200, a wreck at z 0 counts as left behind and the escape
      // test in Update takes it out. Its hit points are below 1, so no escape is counted.
      position.z = 0;
      return;
    }
    if (c.now <= burnTime_) return;
    // Raised before use, so the eleven explosions run from z offset -9 to +1.
    ++burnOffset_;
    ++explosions_;
    burnTime_ = c.now + static_cast<std::uint32_t>(c.host.RandomInt(30, 100));
    const float dx = static_cast<float>(c.host.RandomInt(-2, 2));
    c.particles.AddExplosion({position.x + dx, position.y, position.z + burnOffset_});
  }

 private:
  float burnOffset_ = -10;
  int explosions_ = 0;
  std::uint32_t burnTime_ = 0;
};

class Tank final : public GroundUnit {
 public:
  // Uses its own range of 400 instead of fireRange. The count that reaches burstSize starts the
  // pause without firing, so a burstSize of 20 gives 19 bullets and then a second of rest. At most
  // one bullet leaves per call, so frames longer than 20 ms stretch the burst.
  void Attack(EnemyContext& c, float distance, const Vec3&) override {
    inRange = distance <= InRangeDistance;
    if (distance >= 400 || c.now < nextActionTime) return;
    ++count;
    if (count >= burstSize) {
      count = 0;
      nextActionTime = c.now + 1000;
      return;
    }
    nextActionTime = c.now + 20;
    const float vx = static_cast<float>(c.host.RandomInt(-30, 30));
    c.bullets.AddBullet({position.x, position.y + 4, position.z - 4}, {vx, 5, 600}, true);
  }
};

class GunBoat final : public GroundUnit {
 public:
  // Alternates between two steps: launch one homing missile and wait 250 ms, then reset count and
  // wait 1000 ms. That makes one missile about every 1250 ms. Neither burstSize nor fireRange is
  // read here.
  void Attack(EnemyContext& c, float distance, const Vec3&) override {
    inRange = distance <= InRangeDistance;
    if (distance > InRangeDistance || c.now < nextActionTime) return;
    ++count;
    if (count <= 1) {
      nextActionTime = c.now + 250;
      c.missiles.LaunchHoming(position, 300, 1.0f);
    } else {
      count = 0;
      nextActionTime = c.now + 1000;
    }
  }
};

// The cruise missile flies at the helicopter and bursts into five missiles when it gets there.
class CruiseMissile final : public Enemy {
 public:
  void Attack(EnemyContext& c, float distance, const Vec3&) override {
    if (distance < 3) {
      inRange = true;
      for (int i = -2; i <= 2; ++i) c.missiles.LaunchDumbfire({position.x + i, position.y, position.z}, 100);
      // Ends the missile itself. Update tests the hit points again after Attack, so the dying
      // behaviour starts in this same frame and the burst is not repeated.
      hitPoints = 0;
    } else if (distance <= InRangeDistance) {
      inRange = true;
      if (c.now >= nextActionTime) {
        // Asks for a puff of smoke, at most one every 10 ms. UpdateAlive runs right after Attack
        // in the same frame and clears the flag.
        launchFlag_ = true;
        nextActionTime = c.now + 10;
      }
    }
  }

  void UpdateDying(EnemyContext& c) override {
    if (velocity.y > -200) velocity.y -= c.dt * 200;
    pitch -= c.dt;
    if (c.now <= explosionTime_) return;
    const float dx = static_cast<float>(c.host.RandomInt(-2, 2));
    c.particles.AddExplosion({position.x + dx, position.y, position.z});
    explosionTime_ = c.now + static_cast<std::uint32_t>(c.host.RandomInt(50, 100));
  }

  void UpdateAlive(EnemyContext& c) override {
    if (!launchFlag_) return;
    launchFlag_ = false;
    c.particles.AddSmoke({position.x, position.y, position.z - 20}, 1.0f, SmokeTexture, true);
  }

 private:
  bool launchFlag_ = false;
  std::uint32_t explosionTime_ = 0;
};

std::unique_ptr<Enemy> MakeEnemy(int kind) {
  switch (kind) {
    case EnemyF16:
      return std::make_unique<F16Fighter>();
    case EnemyA10:
      return std::make_unique<A10Missiler>();
    case EnemyCC:
      return std::make_unique<Boss>();
    case EnemyT80:
      return std::make_unique<Tank>();
    case EnemyCRZ:
      return std::make_unique<CruiseMissile>();
    case EnemyBOT:
      return std::make_unique<GunBoat>();
    default:
      return nullptr;
  }
}

}  // namespace

EnemyList::EnemyList(WorldHost& host, WorldRenderer* renderer, ParticleSystem& particles, int altitude)
    : host_(host), renderer_(renderer), particles_(particles), altitude_(altitude) {
  groundSound_ = host_.LoadSound(asset::GroundHitSound, true, 4);
  killSound_ = host_.LoadSound(asset::AirHitSound, true, 4);
  hitSound_ = host_.LoadSound(asset::BulletHitSound, true, 0);
}

// The list owns the enemy. The returned pointer survives growth of the vector, since the elements
// are unique_ptrs, but dies when Update removes the enemy. An unknown kind returns before an id is
// used up.
Enemy* EnemyList::CreateEnemy(int kind, const Vec3& position) {
  std::unique_ptr<Enemy> e = MakeEnemy(kind);
  if (!e) return nullptr;
  e->id = nextId_++;
  // NoId means no enemy in Find and in a missile's target, so the counter steps over it.
  if (nextId_ == NoId) nextId_ = 1;
  e->kind = kind;
  e->position = position;
  e->nextActionTime = host_.Now();
  e->spin = host_.RandomInt(-1, 1);
  switch (kind) {
    case EnemyF16:
      e->velocity.z = 150;
      e->orientation = MatrixRotationY(Radians(180));
      e->special = host_.RandomInt(0, 20) == 17;
      if (e->special) {
        e->burstSize = 1;
        e->shotInterval = 500;
      }
      break;
    case EnemyA10:
      e->hitPoints = 750;
      e->velocity.z = 150;
      e->hitRadius = 25;
      e->burstSize = 1;
      e->shotInterval = 300;
      e->orientation = MatrixRotationX(Radians(-90));
      break;
    case EnemyCC:
      e->hitPoints = 5000;
      e->velocity.z = 150;
      e->hitRadius = 4;
      e->burstSize = 5;
      e->orientation = MatrixRotationX(Radians(-90)) * MatrixRotationY(Radians(-180));
      e->pitch = -0.2f;
      // Matches the 200 units at which Attack holds station; a smaller range would make the boss
      // drop out of its attack as soon as it took its place.
      e->fireRange = 200;
      break;
    case EnemyT80:
      e->hitPoints = 500;
      e->velocity.z = 50;
      e->burstSize = 20;
      // Ground kinds sit exactly at the altitude, whatever height was asked for. The ground test
      // in Update is strict, so they do not count as crashed.
      e->position.y = static_cast<float>(altitude_);
      break;
    case EnemyCRZ:
      e->hitPoints = 800;
      e->velocity.z = 200;
      e->burstSize = 0;
      e->orientation = MatrixScaling(4, 4, 4) * MatrixRotationY(Radians(90));
      break;
    case EnemyBOT:
      e->hitPoints = 20;
      e->velocity.z = 100;
      e->burstSize = 1;
      e->orientation = MatrixScaling(0.3f, 0.3f, 0.3f) * MatrixRotationY(Radians(90));
      e->position.y = static_cast<float>(altitude_);
      break;
  }
  // Scaling must follow the switch, which sets the base hit points; the F16 comes through with the
  // default 100.
  e->hitPoints = ScalePercent(e->hitPoints, host_.DifficultyScaling().enemyHitPoints);
  enemies_.push_back(std::move(e));
  return enemies_.back().get();
}

void EnemyList::CreateEnemies(std::span<const EnemyPlacement> placements) {
  for (const EnemyPlacement& p : placements) CreateEnemy(p.type, {p.x, p.y, p.z});
}

void EnemyList::ReleaseLock(Enemy& enemy, MissileList& missiles) {
  enemy.locked = false;
  if (Missile* m = missiles.Find(enemy.lockedBy)) {
    // The missile may have taken another target since, and that one must be left alone.
    if (m->target == enemy.id) m->target = NoId;
  }
  enemy.lockedBy = NoId;
}

Enemy* EnemyList::Find(EnemyId id) {
  if (id == NoId) return nullptr;
  for (const auto& e : enemies_)
    if (e->id == id) return e.get();
  return nullptr;
}

float EnemyList::KillRatio() const {
  // Avoids dividing by zero before anything is counted. Three kills and one escape give 0.75.
  if (kills_ + escapes_ == 0) return 0;
  return static_cast<float>(kills_) / static_cast<float>(kills_ + escapes_);
}

int EnemyList::Update(const Vec3& helicopter, BulletList& bullets, MissileList& missiles) {
  EnemyContext c{host_, particles_, bullets, missiles, host_.FrameTime(), host_.Now()};
  int drawn = 0;
  // Survivors are packed to the front in their old order: from A, dead, C, the third moves to slot
  // 1 and the list is cut to two.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < enemies_.size(); ++i) {
    Enemy& e = *enemies_[i];
    if (!e.alive) {
      // The lock must be released before the enemy is destroyed, or its missile would keep the id
      // of an enemy no longer in the list.
      ReleaseLock(e, missiles);
      enemies_[i].reset();
      continue;
    }
    if (e.hitPoints >= 1) e.Attack(c, PointDistance(e.position, helicopter), helicopter);
    if (e.hitPoints < 1) {
      e.UpdateDying(c);
    } else {
      e.UpdateAlive(c);
    }
    e.position = e.position + e.velocity * c.dt;

    if (DrawEnemy(e)) ++drawn;

    if (static_cast<float>(altitude_) > e.position.y) {
      host_.SetSoundPosition(groundSound_, e.position);
      host_.SetSoundVelocity(groundSound_, e.velocity);
      host_.PlaySound(groundSound_, false);
      e.alive = false;
      ++kills_;
      particles_.AddExplosion(e.position);
    }
    if (helicopter.z + EscapeDistance <= e.position.z) {
      e.alive = false;
      // A wreck that falls behind before it lands leaves play without being counted as an escape.
      if (e.hitPoints > 0) ++escapes_;
    }
    if (kept != i) enemies_[kept] = std::move(enemies_[i]);
    ++kept;
  }
  enemies_.resize(kept);
  return drawn;
}

bool EnemyList::DrawEnemy(const Enemy& e) {
  if (!renderer_ || !renderer_->IsVisible(e.position)) return false;
  // Factors apply from left to right: the fixed orientation first, then roll and pitch, and the
  // move into the world last.
  const Matrix world =
      e.orientation * MatrixRotationZ(-e.roll) * MatrixRotationX(-e.pitch) * TranslationTo(e.position);
  renderer_->SetCulling(e.kind == EnemyF16 ? Culling::Clockwise : Culling::CounterClockwise);
  renderer_->DrawEnemy(e.kind, world);
  return true;
}

void EnemyList::Draw() {
  for (const auto& e : enemies_) {
    // Enemies marked by the last Update are still in the list and must not reappear while paused.
    if (e->alive) DrawEnemy(*e);
  }
}
