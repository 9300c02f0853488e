// Bullet and missile flight, missile bursts and homing, and the player's hits on the enemies.
#include "game/world/projectiles.h"

#include <utility>

#include "engine/graphics/math.h"
#include "engine/world/collision.h"
#include "game/world/asset_names.h"
#include "game/world/enemies.h"
#include "game/world/particles.h"
#include "game/world/world_helpers.h"
#include "game/world/world_host.h"

using namespace platform::gfx;

namespace {

// Flight times and damage of the missile kinds.
constexpr std::uint32_t MissileFlightTime = 4000;
// Ends a frag missile's flight after 0.75 s, so it opens into fragments long before the 4 s that
// dumbfire and homing missiles get.
constexpr std::uint32_t FragFlightTime = 750;
constexpr int DumbfireDamage = 300;
constexpr int HomingDamage = 200;
constexpr int FragDamage = 300;
constexpr int SwarmDamage = 50;
constexpr int DumbfireFragments = 5;
constexpr float DumbfireSpreadX = 30;
constexpr float FragmentSpeed = 700;

// Credits for the player's hits.
constexpr int BulletHitCredits = 5000;
constexpr int MissileHitCredits = 20000;
constexpr int MissileKillCredits = 7000;
// An enemy with 100 hit points goes to 66, 32 and then -2, so the third bullet brings it down.
constexpr int BulletDamage = 34;

// Homing lock rules of the player's missiles.
constexpr float LockMinDistance = 10;
constexpr float LockMaxDistance = 900;
// Milliseconds after a lock during which no other missile can lock on the same enemy.
constexpr std::uint32_t LockCooldown = 750;
constexpr float HomingSlideSpeed = 40;

// A missile no longer flies at the enemy (it burst, struck or passed it): the enemy's lock marker
// goes with it, unless another missile in flight is still locked on the enemy.
void DropLock(Enemy& e, MissileId leaving, const std::vector<Missile>& missiles) {
  // A later missile may have taken the marker over, and then this one's leaving changes nothing.
  if (e.lockedBy != leaving) return;
  for (const Missile& other : missiles) {
    // Spent missiles are passed over because they stay in the list until their next update. If
    // missiles 4 and 5 both target the enemy and 4 leaves, the marker passes to 5 and the enemy
    // stays locked.
    if (other.id != leaving && !other.spent && other.target == e.id) {
      e.lockedBy = other.id;
      return;
    }
  }
  e.locked = false;
  e.lockedBy = NoId;
}

}  // namespace

// ---- Bullets ----

void BulletList::FireBullet(const Vec3& position, float speed, bool visible) {
  // Gives at most 2 units per second to either side, a drift of about 1.8 units over the bullet's
  // 900 ms.
  const float sideways = host_.RandomBetween(-20, 20) * 0.1f;
  AddBullet(position, {sideways, 0, speed}, visible);
}

void BulletList::AddBullet(const Vec3& position, const Vec3& velocity, bool visible) {
  Bullet b;
  b.visible = visible;
  b.position = position;
  b.velocity = velocity;
  b.spawnTime = host_.Now();
  bullets_.push_back(b);
}

// The spent flag is what counts: while the clock reads 900 or less, a spawn time of 0 alone would
// not make the bullet too old.
void BulletList::Expire(Bullet& bullet) {
  bullet.spawnTime = 0;
  bullet.spent = true;
}

void BulletList::Update(float helicopterX) {
  const std::uint32_t now = host_.Now();
  const float dt = host_.FrameTime();
  // Seen from beside the corridor's middle the flat quad shows best, from its edges the upright one.
  const bool flat = helicopterX >= -20 && helicopterX <= 20;
  if (renderer_) renderer_->SetCulling(Culling::None);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bullets_.size(); ++i) {
    Bullet& b = bullets_[i];
    // Comparing with a strict sign lets a bullet fly on at exactly 900 ms of age. Those skipped
    // here are overwritten by later survivors or cut off by the resize, which keeps the firing
    // order.
    if (b.spent || b.spawnTime + Lifetime < now) continue;
    DrawBullet(b, flat);
    b.position = b.position + b.velocity * dt;
    if (kept != i) bullets_[kept] = b;
    ++kept;
  }
  bullets_.resize(kept);
}

void BulletList::Draw(float helicopterX) {
  if (!renderer_) return;
  const std::uint32_t now = host_.Now();
  const bool flat = helicopterX >= -20 && helicopterX <= 20;
  renderer_->SetCulling(Culling::None);
  for (const Bullet& b : bullets_) {
    if (!b.spent && b.spawnTime + Lifetime >= now) DrawBullet(b, flat);
  }
}

void BulletList::DrawBullet(const Bullet& b, bool flat) {
  if (b.visible && renderer_)
    renderer_->DrawBullet(flat, MatrixRotationY(Radians(90)) * TranslationTo(b.position));
}

// ---- Missiles ----

MissileList::MissileList(WorldHost& host, WorldRenderer* renderer, ParticleSystem& particles,
                         BulletList& bullets)
    : host_(host), renderer_(renderer), particles_(particles), bullets_(bullets) {
  blastSound_ = host_.LoadSound(asset::MissileBlastSound, true, 0);
}

// The reference points into the vector and holds only until the next missile is added or the list
// shrinks, so the launch methods fill in the remaining fields at once.
Missile& MissileList::Add(const Vec3& position, const Vec3& velocity, int damage, std::uint32_t flightTime) {
  Missile m;
  m.id = nextId_++;
  // When the counter wraps round to 0 it skips to 1, because 0 is NoId and would read as no
  // missile.
  if (nextId_ == NoId) nextId_ = 1;
  m.damage = damage;
  m.position = position;
  m.velocity = velocity;
  m.endTime = host_.Now() + flightTime;
  missiles_.push_back(m);
  return missiles_.back();
}

// On bursting it throws five undrawn bullets that spread sideways by up to 30 units per second and
// not at all vertically.
void MissileList::LaunchDumbfire(const Vec3& position, float velocityZ) {
  Missile& m = Add(position, {0, 0, velocityZ}, DumbfireDamage, MissileFlightTime);
  m.bursts = true;
  m.fragmentCount = DumbfireFragments;
  m.fragmentsVisible = false;
  m.fragmentSpreadX = DumbfireSpreadX;
  m.fragmentSpreadY = 0;
}

// The turn rate acts only on missiles with positive z velocity, in Update. The player's homing
// missiles get their target and their steering in HitEnemies.
void MissileList::LaunchHoming(const Vec3& position, float velocityZ, float turnRate) {
  Missile& m = Add(position, {0, 0, velocityZ}, HomingDamage, MissileFlightTime);
  m.homing = true;
  m.turnRate = turnRate;
}

void MissileList::LaunchFrag(const Vec3& position, float velocityZ, int fragmentCount, float spreadX,
                             float spreadY) {
  Missile& m = Add(position, {0, 0, velocityZ}, FragDamage, FragFlightTime);
  m.bursts = true;
  m.fragmentCount = fragmentCount;
  m.fragmentsVisible = true;
  m.fragmentSpreadX = spreadX;
  m.fragmentSpreadY = spreadY;
}

// Each missile draws its own sideways speeds and a flight time of 1 to 3 s, so a salvo fans out
// and ends in scattered blasts. These missiles leave no fragments.
void MissileList::LaunchSwarm(const Vec3& position, float velocityZ, int count, float spreadX,
                              float spreadY) {
  for (int i = 0; i < count; ++i) {
    const float vx = host_.RandomBetween(-spreadX, spreadX);
    const float vy = host_.RandomBetween(-spreadY, spreadY);
    const auto flightTime = static_cast<std::uint32_t>(host_.RandomBetween(1000, 3000));
    Missile& m = Add(position, {vx, vy, velocityZ}, SwarmDamage, flightTime);
    m.jitter = true;
  }
}

// Only marks the missile. Fragments, explosion and sound come from the next Update, while the
// spent flag keeps HitEnemies from using it again before then.
void MissileList::Strike(Missile& missile) {
  missile.endTime = host_.Now();
  missile.spent = true;
}

Missile* MissileList::Find(MissileId id) {
  if (id == NoId) return nullptr;
  for (Missile& m : missiles_)
    if (m.id == id) return &m;
  return nullptr;
}

// Handles each missile in one of two ways: those still flying steer, leave smoke, move and are
// kept, and those spent or out of time burst and are dropped. With no enemy list everything still
// runs except the release of locks.
void MissileList::Update(const Vec3& helicopter, EnemyList* enemies) {
  const std::uint32_t now = host_.Now();
  const float dt = host_.FrameTime();
  // The locks of the missiles that burst this frame, let go once the list holds only those flying.
  std::vector<std::pair<EnemyId, MissileId>> gone;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < missiles_.size(); ++i) {
    Missile& m = missiles_[i];
    if (!m.spent && now < m.endTime) {
      // The enemies' homing missiles steer harder the farther they are from the helicopter.
      if (m.velocity.z > 0 && m.homing) {
        const float d = PointDistance(m.position, helicopter);
        // The turn is added to the velocity, so it builds up over frames. With dt 0.02, a distance
        // of 300 and a turn rate of 0.5, x velocity changes by 3 units per second and y by a tenth
        // of that, 0.3.
        const float turn = dt * d * m.turnRate;
        if (m.position.x < helicopter.x) {
          m.velocity.x += turn;
        } else if (m.position.x > helicopter.x) {
          m.velocity.x -= turn;
        }
        if (helicopter.y > m.position.y) {
          m.velocity.y += turn * 0.1f;
        } else if (m.position.y > helicopter.y) {
          m.velocity.y -= turn * 0.1f;
        } else {
          m.velocity.y = 0;
        }
      }
      if (m.jitter) {
        m.velocity.x += host_.RandomBetween(-20, 20);
        m.velocity.y += host_.RandomBetween(-2, 2);
      }
      // The puff is left before the move, so the trail begins at the launch point.
      particles_.AddSmoke(m.position, 0.25f, SmokeTexture, true);
      m.position = m.position + m.velocity * dt;
      DrawMissile(m);
      if (kept != i) missiles_[kept] = m;
      ++kept;
      continue;
    }

    if (m.bursts) {
      // Drawn once for the whole burst, so all its fragments share a forward speed between 525 and
      // 1050.
      const float u = host_.RandomBetween(0.75f, 1.5f);
      // Keeps the missile's direction, since the sign of the z velocity decides whether HitEnemies
      // counts the fragments as the player's.
      const float vz = (m.velocity.z > 0 ? FragmentSpeed : -FragmentSpeed) * u;
      for (int f = 0; f < m.fragmentCount; ++f) {
        const float vx = host_.RandomBetween(-m.fragmentSpreadX, m.fragmentSpreadX);
        const float vy = host_.RandomBetween(-m.fragmentSpreadY, m.fragmentSpreadY);
        bullets_.AddBullet(m.position, {vx, vy, vz}, m.fragmentsVisible);
      }
    }
    particles_.AddExplosion(m.position);
    host_.SetSoundPosition(blastSound_, m.position);
    host_.SetSoundVelocity(blastSound_, m.velocity);
    // Bursts close to the helicopter stay silent.
    if (m.position.z < helicopter.z - 200) host_.PlaySound(blastSound_, false);
    // A missile that struck an enemy has already had its target cleared by HitEnemies, so this
    // collects only those that ran out of time while locked.
    if (m.target != NoId) gone.push_back({m.target, m.id});
  }
  // Must come before the locks are released: a missile that ran out of time is not flagged as
  // spent, so DropLock could otherwise hand the marker to one that has just burst.
  missiles_.resize(kept);
  if (!enemies) return;
  for (const auto& [enemy, missile] : gone) {
    // The lookup by id can find nothing, as the enemy may have left its list before the missile
    // did.
    if (Enemy* target = enemies->Find(enemy)) DropLock(*target, missile, missiles_);
  }
}

void MissileList::Draw() {
  const std::uint32_t now = host_.Now();
  for (const Missile& m : missiles_) {
    if (!m.spent && now < m.endTime) DrawMissile(m);
  }
}

void MissileList::DrawMissile(const Missile& m) {
  if (!renderer_) return;
  // Points the model along its flight, whichever side fired it. The roll depends on z alone, 0.01
  // radians per unit, so it turns once in about 628 units and stands still while paused.
  const float a = Radians(m.velocity.z > 0 ? -90.0f : 90.0f);
  renderer_->DrawMissile(MatrixRotationY(-a) * MatrixRotationZ(m.position.z * 0.01f) *
                         TranslationTo(m.position));
}

// ---- The player's hits ----

void HitEnemies(WorldHost& host, EnemyList& enemies, BulletList& bullets, MissileList& missiles) {
  const std::uint32_t now = host.Now();
  const float dt = host.FrameTime();
  const int paid = host.DifficultyScaling().creditsPaid;
  for (const auto& owned : enemies.enemies_) {
    Enemy& e = *owned;
    if (!e.alive || e.hitPoints <= 0) continue;
    const BoundingSphere sphere(e.position.x, e.position.y, e.position.z, e.hitRadius);

    for (Bullet& b : bullets.Bullets()) {
      // Once down, an enemy pays nothing for the rest of the frame's projectiles.
      if (e.hitPoints <= 0) break;
      // Skips the enemies' own shots, which fly towards positive z, and bullets that already
      // struck something.
      if (b.velocity.z >= 0 || b.spent) continue;
      // Tests the whole path of the coming step, not just the end point. At 1000 units per second
      // a 0.05 s frame covers 50 units, enough to jump over a small sphere.
      if (!SegmentHitsSphere(b.position, b.position + b.velocity * dt, sphere)) continue;
      // Spending the bullet at once keeps it from hitting the enemies that come later in the loop.
      BulletList::Expire(b);
      host.Stores().credits += ScalePercent(BulletHitCredits, paid);
      host.SetSoundPosition(enemies.hitSound_, e.position);
      host.SetSoundVelocity(enemies.hitSound_, e.velocity);
      host.PlaySound(enemies.hitSound_, false);
      e.hitPoints -= BulletDamage;
      if (e.hitPoints < 1) {
        EnemyList::ReleaseLock(e, missiles);
        // Comes on top of the credits for the hit itself.
        host.Stores().credits += ScalePercent(e.killReward, paid);
        host.SetSoundPosition(enemies.killSound_, e.position);
        host.SetSoundVelocity(enemies.killSound_, e.velocity);
        host.PlaySound(enemies.killSound_, false);
        if (!e.exploded) {
          e.exploded = true;
          enemies.particles_.AddExplosion(e.position);
        }
      }
    }

    for (Missile& m : missiles.Missiles()) {
      if (m.velocity.z >= 0 || m.spent) continue;
      if (SegmentHitsSphere(m.position, m.position + m.velocity * dt, sphere)) {
        // An enemy brought down earlier in this call does not stop the missile, which flies on and
        // can strike another.
        if (e.hitPoints <= 0) continue;
        host.Stores().credits += ScalePercent(MissileHitCredits, paid);
        e.hitPoints -= m.damage;
        const EnemyId target = m.target;
        // Cleared before the missile bursts, so its next Update does not release the same lock
        // again.
        m.target = NoId;
        missiles.Strike(m);
        // The missile may have struck an enemy that stood in the way of its target, so the lock is
        // released on the target and not on e.
        if (Enemy* locked = enemies.Find(target)) DropLock(*locked, m.id, missiles.Missiles());
        if (e.hitPoints <= 0) {
          // Added to the hit credits: before scaling, a missile that kills earns 20000 + 7000 =
          // 27000.
          host.Stores().credits += ScalePercent(MissileKillCredits, paid);
          enemies.particles_.AddExplosion(e.position);
        }
      } else if (m.homing && m.target == NoId) {
        const float d = PointDistance(m.position, e.position);
        // The cooldown belongs to the enemy, so a second homing missile fired shortly after the
        // first passes it over and can pick another. A lock made at 5000 blocks new ones up to and
        // including 5750.
        if (d > LockMinDistance && d < LockMaxDistance && now > e.lockCooldown) {
          m.target = e.id;
          e.locked = true;
          // Takes the marker even from an earlier missile, which keeps its own target. DropLock
          // compares ids for this reason.
          e.lockedBy = m.id;
          e.lockCooldown = now + LockCooldown;
        }
      } else if (m.target == e.id) {
        // The player's missiles fly towards negative z, so a smaller z means it has passed the
        // enemy. With its target cleared it is free to lock on another.
        if (m.position.z < e.position.z) {
          m.target = NoId;
          DropLock(e, m.id, missiles.Missiles());
        }
        // Moves the missile's position directly and leaves its velocity alone. A 0.05 s frame
        // slides it up to 2 units on each axis, and Approach stops it exactly in line with the
        // enemy.
        Approach(e.position.x, m.position.x, dt * HomingSlideSpeed);
        Approach(e.position.y, m.position.y, dt * HomingSlideSpeed);
      }
    }
  }
}
