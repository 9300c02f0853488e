// The player's helicopter.
#include "game/world/helicopter.h"

#include "engine/graphics/math.h"
#include "engine/world/collision.h"
#include "game/world/asset_names.h"
#include "game/world/particles.h"
#include "game/world/projectiles.h"
#include "game/world/world_helpers.h"
#include "game/world/world_host.h"

using namespace platform::gfx;

namespace {

// Flies the player's helicopter toward negative z and carries it from control to wreck. The action
// methods change speed and strafe or fire; Update then takes hits, draws, moves the helicopter
// and, once armour is below 1, burns and sinks it. Actions belong before the frame's Update, which
// clears the strafed flag they set. The ended flag, set by a landed wreck or by EndFlight, stops
// hits, forward flight and the controls.
constexpr float MaxSpeed = 0.25f;
// Speed times 1000 is units per second, so the trim runs from 100 to about 250. The same number
// tilts the nose, in radians.
constexpr float MinSpeed = 0.1f;
constexpr float MaxStrafe = 0.5f;
constexpr int GunRoundPrice = 50;
constexpr std::uint32_t MuzzleFlashTime = 30;

}  // namespace

// Holds references to the host, particles, bullets and missiles, so they must outlive the
// helicopter. The renderer may be null, and the callers of DrawSubsets test for that.
Helicopter::Helicopter(WorldHost& host, WorldRenderer* renderer, ParticleSystem& particles,
                       BulletList& bullets, MissileList& missiles, int altitude)
    : host_(host),
      renderer_(renderer),
      particles_(particles),
      bullets_(bullets),
      missiles_(missiles),
      altitude_(altitude) {
  rotorSound_ = host_.LoadSound(asset::RotorSound, false, 4);
  host_.SetSoundVolume(rotorSound_, -500);
  shotSound_ = host_.LoadSound(asset::GunSound, false, 0);
  host_.SetSoundVolume(shotSound_, -1000);
  ricochetSound_ = host_.LoadSound(asset::RicochetSound, false, 0);
  rocketSound_ = host_.LoadSound(asset::RocketSound, false, 2);
  downSound_ = host_.LoadSound(asset::FallingSound, false, 2);
  boomSound_ = host_.LoadSound(asset::ExplosionSound, false, 2);
}

void Helicopter::SpeedUp() {
  if (!Controllable()) return;
  // Holding the action takes about 0.6 seconds to go from the lowest trim to the highest.
  if (speed < MaxSpeed) speed += host_.FrameTime() * 0.25f;
}

void Helicopter::SlowDown() {
  if (!Controllable()) return;
  if (speed > MinSpeed) speed -= host_.FrameTime() * 0.25f;
  // A step can pass the minimum: at dt 0.01, 0.101 drops to 0.0985 and is set back to 0.1, so the
  // helicopter keeps moving forward.
  if (speed < MinSpeed) speed = MinSpeed;
}

void Helicopter::StrafeLeft() {
  if (!Controllable()) return;
  strafed = true;
  // Strafe is both the bank angle in radians and the measure of sideways speed. It builds up at 2
  // per second and levels out at 1, so full bank takes a quarter of a second.
  if (strafe < MaxStrafe) strafe += host_.FrameTime() * 2;
}

void Helicopter::StrafeRight() {
  if (!Controllable()) return;
  strafed = true;
  if (strafe > -MaxStrafe) strafe -= host_.FrameTime() * 2;
}

void Helicopter::Fire(bool missile) {
  if (!Controllable()) return;
  if (missile) {
    OwnedMissiles& owned = host_.Stores().missiles;
    // Leaves before the launcher changes sides or a sound plays, so an empty rack has no effect at
    // all.
    if (owned.Empty()) return;
    const Vec3 launch{position.x + (launcherSide ? 2.0f : -2.0f), position.y, position.z};
    launcherSide = !launcherSide;
    host_.SetSoundPosition(rocketSound_, position);
    host_.SetSoundVelocity(rocketSound_, velocity);
    host_.PlaySound(rocketSound_, false);
    switch (owned.Selected()) {
      case DumbfireMissile:
        missiles_.LaunchDumbfire(launch, -500);
        break;
      case HomingMissile:
        missiles_.LaunchHoming(launch, -400, 30);
        break;
      case FragMissile:
        missiles_.LaunchFrag(launch, -400, 150, 70, 40);
        break;
      case SwarmMissile:
        missiles_.LaunchSwarm(launch, -400, 25, 40, 5);
        break;
      default:
        break;
    }
    // Has to follow the switch, which still needs the selected kind.
    if (!host_.Cheats().unlimitedAmmunition) owned.RemoveSelected();
    return;
  }

  PlayerStores& stores = host_.Stores();
  int& rounds = stores.ammunition;
  int& credits = stores.credits;
  if (rounds == 0 && credits == 0) return;
  // Out of rounds, the gun is paid for from the credits.
  if (!host_.Cheats().unlimitedAmmunition) {
    if (rounds > 0) {
      --rounds;
    } else {
      // The last credits buy a round even when they fall short: 120 leaves 70, while 30 leaves 0
      // and the shot is still fired.
      credits = credits > GunRoundPrice ? credits - GunRoundPrice : 0;
    }
  }
  shotCount = (shotCount + 1) % 5;
  muzzleFlash.startTime = host_.Now();
  muzzleFlash.angle = Radians(host_.RandomBetween(0, 180));
  bullets_.FireBullet({position.x, position.y, position.z - 15}, -1000, true);
  host_.SetSoundPosition(shotSound_, {position.x, position.y, position.z - 2});
  host_.PlaySound(shotSound_, false);
}

// Tests the path each shot covers in this frame, not just its position: at 700 units per second
// and a dt of 0.02 a bullet moves 14 units and could jump right over a sphere 6 wide.
void Helicopter::TakeEnemyFire(float dt) {
  const BoundingSphere sphere(position.x, position.y, position.z, HitRadius);
  for (Bullet& b : bullets_.Bullets()) {
    // Direction tells the sides apart: enemy shots fly toward positive z and the player's own
    // toward negative z. Spent shots are skipped so that one hit is not charged twice.
    if (b.velocity.z <= 0 || b.spent) continue;
    if (!SegmentHitsSphere(b.position, b.position + b.velocity * dt, sphere)) continue;
    TakeArmourDamage(1);
    host_.SetSoundPosition(ricochetSound_, position);
    host_.SetSoundVelocity(ricochetSound_, velocity);
    host_.PlaySound(ricochetSound_, false);
    BulletList::Expire(b);
    host_.DamageFlash(20);
  }
  for (Missile& m : missiles_.Missiles()) {
    if (m.velocity.z <= 0 || m.spent) continue;
    if (!SegmentHitsSphere(m.position, m.position + m.velocity * dt, sphere)) continue;
    TakeArmourDamage(15);
    host_.SetSoundPosition(boomSound_, position);
    host_.SetSoundVelocity(boomSound_, velocity);
    host_.PlaySound(boomSound_, false);
    missiles_.Strike(m);
    host_.DamageFlash(50);
  }
}

void Helicopter::TakeArmourDamage(int points) {
  if (host_.Cheats().godMode) return;
  // Scaled damage is kept in hundredths of a point, so that a fraction of a point is not lost.
  armourDamageOwed_ += points * host_.DifficultyScaling().enemyFire;
  armour -= armourDamageOwed_ / 100;
  armourDamageOwed_ %= 100;
}

// Advances the rotors and keeps the rotor sound in place even when nothing is drawn, so it belongs
// to running frames; a paused world uses Draw, which leaves the angles alone.
void Helicopter::DrawModel(bool drawModel) {
  const float dt = host_.FrameTime();
  mainRotorAngle += dt * 50;
  tailRotorAngle += dt * 50;
  if (!rotorStarted_) {
    // The loop is started once, and its channel is kept so that later frames can move it and the
    // crash can stop it.
    rotorStarted_ = true;
    rotorChannel_ = host_.PlaySound(rotorSound_, true);
  }
  host_.SetChannelPosition(rotorChannel_, position);
  host_.SetChannelVelocity(rotorChannel_, velocity);
  if (!renderer_ || !drawModel || ended) return;
  DrawSubsets();
}

void Helicopter::Draw(bool drawModel) {
  if (!renderer_ || !renderer_->HelicopterLoaded() || !drawModel || ended) return;
  DrawSubsets();
}

void Helicopter::DrawSubsets() {
  // Banks by strafe, tilts by speed, turns by yaw and only then moves into place, so the rotations
  // stay about the model's own origin.
  const Matrix body =
      MatrixRotationZ(-strafe) * MatrixRotationX(-speed) * MatrixRotationY(yaw) * TranslationTo(position);
  const int subsets = renderer_->HelicopterSubsetCount();
  // Subsets 0 and 1 follow the body as they are, 4 and 5 get a rotor turn of their own, and 2, 3
  // and those from 6 on are not drawn.
  for (int i = 0; i < subsets; ++i) {
    Matrix extra;
    if (i == 4) {
      extra = MatrixRotationY(-mainRotorAngle);
    } else if (i == 5) {
      // The tail rotor turns about its own hub.
      extra = MatrixTranslation(0, -0.93f, -11.375f) * MatrixRotationX(tailRotorAngle) *
              MatrixTranslation(0, 0.93f, 11.375f);
    } else if (i > 1) {
      continue;
    }
    renderer_->DrawHelicopterSubset(i, extra * body);
  }
}

int Helicopter::Update(bool drawModel, bool flatFlash) {
  const float dt = host_.FrameTime();
  const std::uint32_t now = host_.Now();

  // A flight that has ended (the mission won, or the wreck down) takes no more hits: a won mission
  // stays won.
  if (!ended) TakeEnemyFire(dt);

  // A start time of 0 means no flash. A shot at 5000 shows it up to and including 5030, and the
  // first later frame switches it off.
  if (muzzleFlash.startTime != 0) {
    if (now <= muzzleFlash.startTime + MuzzleFlashTime) {
      if (renderer_) {
        Matrix world = MatrixRotationZ(muzzleFlash.angle);
        if (flatFlash) world = world * MatrixRotationX(Radians(90));
        const Vec3 at{position.x, position.y - speed * 3, position.z - 6};
        renderer_->DrawMuzzleFlash(world * TranslationTo(at));
      }
    } else {
      muzzleFlash.startTime = 0;
    }
  }

  if (!renderer_ || renderer_->HelicopterLoaded()) DrawModel(drawModel);

  // Rebuilt from zero each frame, so the sideways part disappears once strafe is 0. Sounds placed
  // earlier in Update still use the previous frame's value.
  velocity = {};
  if (!ended) {
    if (armour >= 1) {
      position.z -= dt * speed * 1000;
    } else {
      position.z -= 0.5f;
    }
    velocity.z = speed * 1000;
  }

  if (position.x > CorridorHalfWidth) position.x = CorridorHalfWidth;
  if (position.x < -CorridorHalfWidth) position.x = -CorridorHalfWidth;
  if (strafe != 0) {
    // Full strafe of 0.5 gives 35 units per second, or 0.35 in a 10 ms frame.
    const float move = dt * strafe * 70;
    position.x += move;
    velocity.x = move;
  }

  // Let go of the controls and the helicopter levels out.
  if (!strafed) Approach(0, strafe, dt);
  // Cleared each frame, so holding a bank needs a fresh strafe action before every Update.
  strafed = false;

  if (armour < 1) {
    // Armour stays below 1 for every frame of the fall, so this flag keeps the rotor stop and the
    // falling sound to a single time.
    if (!downPlayed_) {
      downPlayed_ = true;
      host_.StopChannel(rotorChannel_);
      host_.PlaySound(downSound_, false);
    }
    if (position.y > static_cast<float>(altitude_)) position.y -= dt * 15;
    yaw += dt * 10;
    // Not tied to ended, so a wreck that has landed goes on exploding, 400 to 600 ms apart, until
    // the limit is reached.
    if (now > nextWreckExplosion && wreckExplosions < MaxWreckExplosions) {
      ++wreckExplosions;
      nextWreckExplosion = now + static_cast<std::uint32_t>(host_.RandomBetween(400, 600));
      const float dx = host_.RandomBetween(-2, 2);
      const float dy = host_.RandomBetween(-2, 2);
      const float dz = host_.RandomBetween(-2, 2);
      particles_.AddExplosion({position.x + dx, position.y + dy, position.z + dz});
      host_.PlaySound(boomSound_, false);
    }
  }

  if (armour >= 1 && armour <= 59) {
    // Smoke grows as armour goes: 59 gives 0.21, 30 gives 0.5 and 1 gives 0.79.
    const float size = (60 - armour) * 0.01f + 0.2f;
    particles_.AddSmoke({position.x, position.y + 2, position.z + 4}, size, DarkSmokeTexture, armour < 10);
  }

  // Only a falling wreck lands: a mission whose ground lies at or above the flight height can still
  // be flown.
  if (armour < 1 && !ended && static_cast<float>(altitude_) >= position.y) {
    // Also keeps the button from being shown again on the following frames.
    ended = true;
    host_.ShowButton(3);
  }

  return renderer_ ? renderer_->HelicopterFaceCount() : 0;
}

bool Helicopter::EndFlight() {
  // A wreck that has already landed cannot be turned into a win, and a repeated call does not
  // restart the fade.
  if (ended) return false;
  host_.StartEndOfFlightFade();
  host_.ShowButton(0);
  ended = true;
  return true;
}
