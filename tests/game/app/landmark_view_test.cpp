// The shipped missions flown whole, headless, with their landmarks placed, recycled and faded as the
// play scene does it and the flight camera placed as it places it: no drawn landmark's faces (the
// shipped models' own triangles) ever come within the helicopter's radius of the line from the eye
// to the helicopter, so nothing of the scenery stands in the view of the helicopter or passes through
// it. Drawn without the fading, the landmarks of every mission do.
#include "game/app/landmark_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/episode/episode.h"
#include "game/world/headless_host.h"
#include "game/world/pilot.h"
#include "game/world/world.h"
#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"

namespace {

namespace gfx = platform::gfx;

Vec3 Sub(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Add(const Vec3& a, const Vec3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Mul(const Vec3& a, float k) {
  return {a.x * k, a.y * k, a.z * k};
}
float Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vec3& a) {
  return std::sqrt(Dot(a, a));
}

// The point of triangle abc nearest p.
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
  const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = Sub(p, b);
  const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Add(a, Mul(ab, d1 / (d1 - d3)));
  const Vec3 cp = Sub(p, c);
  const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Add(a, Mul(ac, d2 / (d2 - d6)));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return Add(b, Mul(Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
  const float denom = 1.0f / (va + vb + vc);
  return Add(a, Add(Mul(ab, vb * denom), Mul(ac, vc * denom)));
}

// The least distance between segments p1-q1 and p2-q2.
float SegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
  const Vec3 d1 = Sub(q1, p1), d2 = Sub(q2, p2), r = Sub(p1, p2);
  const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  float s = 0, t = 0;
  if (a <= 1e-9f && e <= 1e-9f) return Length(r);
  if (a <= 1e-9f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = Dot(d1, r);
    if (e <= 1e-9f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = Dot(d1, d2), denom = a * e - b * b;
      s = denom != 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return Length(Sub(Add(p1, Mul(d1, s)), Add(p2, Mul(d2, t))));
}

bool SegmentCrossesTriangle(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 dir = Sub(q, p), e1 = Sub(b, a), e2 = Sub(c, a);
  const Vec3 h = Cross(dir, e2);
  const float det = Dot(e1, h);
  if (std::fabs(det) < 1e-12f) return false;
  const Vec3 s = Sub(p, a);
  const float u = Dot(s, h) / det;
  if (u < 0 || u > 1) return false;
  const Vec3 k = Cross(s, e1);
  const float v = Dot(dir, k) / det;
  if (v < 0 || u + v > 1) return false;
  const float t = Dot(e2, k) / det;
  return t >= 0 && t <= 1;
}

float SegmentTriangle(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c) {
  if (SegmentCrossesTriangle(p, q, a, b, c)) return 0;
  return std::min({Length(Sub(p, ClosestOnTriangle(p, a, b, c))),
                   Length(Sub(q, ClosestOnTriangle(q, a, b, c))), SegmentSegment(p, q, a, b),
                   SegmentSegment(p, q, b, c), SegmentSegment(p, q, c, a)});
}

float PointSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab = Sub(b, a);
  const float t = std::clamp(Dot(Sub(p, a), ab) / std::max(Dot(ab, ab), 1e-9f), 0.0f, 1.0f);
  return Length(Sub(p, Add(a, Mul(ab, t))));
}

// A shipped landmark model: its triangles in its own space, its box and a sphere around the box.
struct Model {
  std::vector<Vec3> corners;  // three per face
  ModelBox box;
  Vec3 centre;
  float radius = 0;
};

Model LoadModel(const std::string& path) {
  Model model;
  gfx::XMesh x;
  if (Failed(gfx::LoadMeshFromX(path, x))) return model;
  std::vector<Vec3> positions;
  for (std::uint32_t i = 0; i < x.mesh.VertexCount(); ++i) positions.push_back(x.mesh.Position(i));
  for (const std::uint32_t index : x.mesh.indices) model.corners.push_back(positions[index]);
  model.box = BoxOfPositions(positions.data(), positions.size());
  model.centre = Mul(Add(model.box.min, model.box.max), 0.5f);
  model.radius = Length(Sub(model.box.max, model.centre));
  return model;
}

// The least distance from the landmark's faces to the segment a-b, or `beyond` when its sphere
// keeps farther off than that.
float FacesToSegment(const Model& model, const Landmark& l, const Vec3& a, const Vec3& b, float beyond) {
  const Matrix world = LandmarkWorld(l);
  const Vec3 centre = gfx::Vec3TransformCoord(model.centre, world);
  if (PointSegment(centre, a, b) - model.radius * std::fabs(l.scale) > beyond) return beyond;
  float least = beyond;
  for (std::size_t i = 0; i + 2 < model.corners.size(); i += 3) {
    least = std::min(least, SegmentTriangle(a, b, gfx::Vec3TransformCoord(model.corners[i], world),
                                            gfx::Vec3TransformCoord(model.corners[i + 1], world),
                                            gfx::Vec3TransformCoord(model.corners[i + 2], world)));
  }
  return least;
}

struct Measure {
  float drawn = INFINITY;    // least distance of a drawn landmark's faces to the view of the helicopter
  float unfaded = INFINITY;  // the same with every landmark on show drawn, as without fading
  int frames = 0;
  int faded = 0;  // landmark frames drawn faded or left out
};

enum class Flying { Pilot, Weave };

// One mission flown to its end (or ten minutes), as the play scene runs it: the pilot flies, then the
// camera is placed, the landmarks recycled and their opacity found, then the world's frame runs.
Measure FlyMission(const Mission& mission, const Model& model, Flying flying, std::uint32_t seed) {
  constexpr double FrameMs = 20;
  HeadlessHost host(seed, FrameMs);
  host.stores.ammunition = 4000;
  host.cheats.godMode = flying == Flying::Weave;
  World world(host, nullptr, mission.altitude);
  world.enemies.CreateEnemies(mission.enemies);
  Pilot pilot(PilotStyle{.steer = flying == Flying::Pilot, .fullSpeed = true, .missiles = false});
  std::mt19937 generator(seed);
  const RandomBetweenFn random = [&](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(generator);
  };
  std::vector<Landmark> landmarks(
      static_cast<std::size_t>(std::clamp(mission.landmarkCount, 0, MaxLandmarkCount)));
  for (Landmark& l : landmarks) PlaceLandmark(l, mission, random(-1000.0f, 0.0f), random);

  Measure measure;
  Helicopter& h = world.helicopter;
  Vec3 anchor{};
  bool wreck = false;
  const float reach = landmark_view::HelicopterRadius * 4;
  for (double t = 0; t < 10 * 60 * 1000 && world.enemies.Count() > 0; t += FrameMs) {
    pilot.Fly(world);
    if (flying == Flying::Weave) {
      // Across the whole corridor and back every four seconds.
      const bool left = static_cast<int>(t / 2000) % 2 == 0;
      if (left ? h.position.x > -49 : h.position.x < 49) left ? h.StrafeLeft() : h.StrafeRight();
    }
    if (h.armour < 1 && !wreck) {
      wreck = true;
      anchor = Vec3{h.position.x, h.position.y + 10, h.position.z + 50};
    }
    const CameraView view = FlightCamera(h.position, wreck, anchor);
    RecycleLandmarks(landmarks, mission, h.position.z, random);
    for (const Landmark& l : landmarks) {
      if (l.moved) continue;
      const float distance = FacesToSegment(model, l, view.eye, h.position, reach);
      measure.unfaded = std::min(measure.unfaded, distance);
      const float opacity = LandmarkOpacity(model.box, l, view.eye, h.position);
      if (opacity < 1) ++measure.faded;
      if (opacity > 0) measure.drawn = std::min(measure.drawn, distance);
    }
    ++measure.frames;
    world.Frame(false);
    host.Advance();
    if (wreck && h.ended) break;
  }
  return measure;
}

class LandmarkView : public testing::Test {
 protected:
  void SetUp() override {
    const EpisodeLoadResult loaded =
        LoadEpisode(std::string(VYR_BUILD_RUN_DIR) + "/base/episode1.kep", episode_);
    ASSERT_EQ(loaded.status, EpisodeLoadStatus::Loaded);
    ASSERT_FALSE(episode_.missions.empty());
  }
  Episode episode_;
};

TEST_F(LandmarkView, NoDrawnLandmarkEverStandsInTheViewOfTheHelicopter) {
  std::map<std::string, Measure> seen;
  for (const Mission& mission : episode_.missions) {
    std::string path = mission.landmarkModel;
    if (path.rfind("./", 0) == 0) path = path.substr(2);
    const Model model = LoadModel(std::string(VYR_BUILD_RUN_DIR) + "/" + path);
    ASSERT_FALSE(model.corners.empty()) << mission.name << ": " << path;
    for (const Flying flying : {Flying::Pilot, Flying::Weave}) {
      const Measure m = FlyMission(mission, model, flying, 7);
      SCOPED_TRACE(mission.name + (flying == Flying::Pilot ? " (the pilot)" : " (weaving)"));
      std::printf("%-14s %-8s frames %5d  faded %5d  least distance drawn %6.1f  unfaded %6.1f\n",
                  mission.name.c_str(), flying == Flying::Pilot ? "pilot" : "weaving", m.frames, m.faded,
                  m.drawn, m.unfaded);
      EXPECT_GT(m.frames, 1000) << "the flight was cut short";
      EXPECT_GE(m.drawn, landmark_view::HelicopterRadius);
      Measure& total = seen[mission.name];
      total.drawn = std::min(total.drawn, m.drawn);
      total.unfaded = std::min(total.unfaded, m.unfaded);
    }
  }
  // Every mission's landmarks reach the flight somewhere: the fading is what keeps the view clear.
  for (const auto& [name, m] : seen) {
    EXPECT_LT(m.unfaded, landmark_view::HelicopterRadius)
        << name << ": the flights never brought a landmark into the view";
  }
}

// The fade's own rule on a landmark of known size: a box 10 units each side, 1 unit above the line
// of sight and beside it.
TEST(LandmarkOpacity, FadesOutAsTheBoxNearsTheViewAndNotBeforeTheFadeBand) {
  ModelBox box;
  box.min = Vec3{-5, 0, -5};
  box.max = Vec3{5, 10, 5};
  box.empty = false;
  const Vec3 eye{0, 10, 30}, helicopter{0, 0, 0};
  struct Case {
    float x;  // the landmark's place across the flight
    float opacity;
  };
  using namespace landmark_view;
  // The landmark's origin is 10 units below its y, so the box reaches y = 0 there.
  for (const Case& c : {Case{0, 0}, Case{5 + ClearDistance, 0}, Case{5 + ClearDistance + FadeBand / 2, 0.5f},
                        Case{5 + ClearDistance + FadeBand, 1}, Case{200, 1}, Case{-200, 1}}) {
    Landmark l;
    l.x = c.x;
    l.y = 10;
    l.z = 0;
    EXPECT_NEAR(LandmarkOpacity(box, l, eye, helicopter), c.opacity, 0.01f) << "at x = " << c.x;
  }
  // Turned and scaled the same: the box of a quarter turn is the same box, twice the size reaches
  // twice as far.
  Landmark turned;
  turned.x = 5 + ClearDistance + FadeBand / 2;
  turned.y = 10;
  turned.rotation = 1.5707963f;
  EXPECT_NEAR(LandmarkOpacity(box, turned, eye, helicopter), 0.5f, 0.01f);
  Landmark large = turned;
  large.rotation = 0;
  large.scale = 2;
  large.x = 10 + ClearDistance + FadeBand / 2;
  EXPECT_NEAR(LandmarkOpacity(box, large, eye, helicopter), 0.5f, 0.01f);
  // A landmark with no model is drawn.
  EXPECT_EQ(LandmarkOpacity(ModelBox{}, turned, eye, helicopter), 1.0f);
}

}  // namespace
