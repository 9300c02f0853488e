// Model designs. Enemies are built the way they look in play (nose towards +z, the player; up +y;
// world units) and then turned into the model space their kind's fixed orientation expects.
#include "tools/assetgen/models.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr float Pi = 3.14159265358979f;

XMaterial Textured(const char* texture, float shade = 1.0f) {
  XMaterial m;
  m.r = m.g = m.b = shade;
  m.texture = texture;
  return m;
}

XMaterial Plain(float r, float g, float b, float power = 8.0f, float a = 1.0f) {
  XMaterial m;
  m.r = r;
  m.g = g;
  m.b = b;
  m.a = a;
  m.power = power;
  return m;
}

// A ring of points around the z axis at `z`: an ellipse of half-width w and half-height h centred at
// height y, `count` points, clockwise seen from -z.
std::vector<Vec3> Ring(float z, float y, float w, float h, int count) {
  std::vector<Vec3> ring;
  for (int i = 0; i < count; ++i) {
    const float a = 2 * Pi * i / count;
    ring.push_back({w * std::cos(a), y + h * std::sin(a), z});
  }
  return ring;
}

// A thin swept wing in the x-z plane: root from (0, zRootFront) to (0, zRootBack), tip at x = span
// from zTipFront to zTipBack; both sides when `mirror`.
void Wing(XMesh& m, float y, float thickness, float zRootFront, float zRootBack, float span, float zTipFront,
          float zTipBack, float rootX = 0.0f) {
  for (int side = -1; side <= 1; side += 2) {
    const float s = static_cast<float>(side);
    m.Slab({{s * rootX, zRootFront},
            {s * (rootX + span), zTipFront},
            {s * (rootX + span), zTipBack},
            {s * rootX, zRootBack}},
           y - thickness / 2, y + thickness / 2);
  }
}

// A vertical fin in the y-z plane at x = 0.
void Fin(XMesh& m, float yBase, float zBaseFront, float zBaseBack, float height, float zTopFront,
         float zTopBack, float thickness) {
  const float t = thickness / 2;
  const Vec3 a{0, yBase, zBaseFront}, b{0, yBase + height, zTopFront}, c{0, yBase + height, zTopBack},
      d{0, yBase, zBaseBack};
  m.Quad({-t, a.y, a.z}, {-t, b.y, b.z}, {-t, c.y, c.z}, {-t, d.y, d.z});
  m.Quad({t, d.y, d.z}, {t, c.y, c.z}, {t, b.y, b.z}, {t, a.y, a.z});
  m.Quad({-t, b.y, b.z}, {t, b.y, b.z}, {t, c.y, c.z}, {-t, c.y, c.z});
  m.Quad({-t, a.y, a.z}, {t, a.y, a.z}, {t, b.y, b.z}, {-t, b.y, b.z});
  m.Quad({-t, c.y, c.z}, {t, c.y, c.z}, {t, d.y, d.z}, {-t, d.y, d.z});
}

// Design space (nose +z, up +y) to the model space of each enemy kind's fixed orientation.
constexpr float ToF16[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};          // turned 180 degrees about y
constexpr float ToA10[3][3] = {{1.3f, 0, 0}, {0, 0, -1.3f}, {0, 1.3f, 0}};  // -90 about x, a third larger
constexpr float ToBoss[3][3] = {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}};          // -90 about x, then -180 about y
constexpr float ToBoat[3][3] = {
    {0, 0, -1 / 0.3f}, {0, 1 / 0.3f, 0}, {1 / 0.3f, 0, 0}};  // scale 0.3, 90 about y

XMesh Helicopter() {
  XMesh m;
  // Built nose towards -z (the way it flies), main rotor mast on the y axis.
  m.AddMaterial(Textured("skin_olive.tex"));  // 0: body, carries the mission's skin
  // Cabin and nose.
  m.Loft({Ring(-7.0f, -0.3f, 0.2f, 0.2f, 12), Ring(-6.2f, -0.2f, 0.9f, 0.9f, 12),
          Ring(-4.5f, 0.0f, 1.3f, 1.3f, 12), Ring(-1.5f, 0.2f, 1.5f, 1.6f, 12),
          Ring(1.5f, 0.3f, 1.5f, 1.6f, 12), Ring(3.0f, 0.6f, 0.9f, 1.0f, 12),
          Ring(4.0f, 0.8f, 0.45f, 0.5f, 12)});
  m.Cylinder({0, 0.85f, 3.5f}, {0, 0.93f, 11.0f}, 0.42f, 0.26f, 10);                    // tail boom
  Fin(m, 0.7f, 9.6f, 11.6f, 3.2f, 11.0f, 12.2f, 0.22f);                                 // tail fin
  m.Slab({{-2.2f, 10.0f}, {2.2f, 10.0f}, {2.2f, 10.8f}, {-2.2f, 10.8f}}, 0.6f, 0.75f);  // stabiliser
  m.Box({-0.7f, 1.6f, -1.2f}, {0.7f, 2.2f, 1.4f});                                      // engine housing
  // 1: canopy glass, skids, stub wings, rocket pods. The helicopter is drawn unlit, so every part
  // that is drawn takes its colour from a texture.
  m.AddMaterial(Textured("chopper_trim.tex"));
  m.Loft({Ring(-5.9f, 0.55f, 0.5f, 0.3f, 10), Ring(-4.8f, 0.9f, 1.0f, 0.7f, 10),
          Ring(-2.8f, 1.25f, 1.15f, 0.7f, 10), Ring(-1.2f, 1.3f, 1.0f, 0.55f, 10)});
  for (float x : {-1.6f, 1.6f}) {
    m.Cylinder({x, -2.2f, -4.0f}, {x, -2.2f, 3.2f}, 0.13f, 0.13f, 6);  // skid
    m.Cylinder({x * 0.7f, -1.1f, -2.5f}, {x, -2.2f, -2.5f}, 0.1f, 0.1f, 5);
    m.Cylinder({x * 0.7f, -1.1f, 1.8f}, {x, -2.2f, 1.8f}, 0.1f, 0.1f, 5);
  }
  Wing(m, -0.2f, 0.2f, -0.4f, 1.0f, 1.8f, -0.2f, 0.8f, 1.3f);  // stub wings
  for (float x : {-2.9f, 2.9f})
    m.Cylinder({x, -0.55f, -1.2f}, {x, -0.55f, 1.6f}, 0.32f, 0.32f, 8);  // rocket pods
  m.AddMaterial(Plain(0.5f, 0.5f, 0.5f, 0, 0.3f));                       // 2: main rotor blur disc
  m.Cylinder({0, 2.55f, 0}, {0, 2.6f, 0}, 7.2f, 7.2f, 20);
  m.AddMaterial(Plain(0.5f, 0.5f, 0.5f, 0, 0.3f));  // 3: tail rotor blur disc
  m.Cylinder({0.55f, TailRotorHub[1], TailRotorHub[2]}, {0.6f, TailRotorHub[1], TailRotorHub[2]}, 1.4f, 1.4f,
             12);
  m.AddMaterial(Textured("Blades.bmp"));  // 4: main rotor, turning about y
  m.Cylinder({0, 2.1f, 0}, {0, 2.7f, 0}, 0.18f, 0.18f, 8);
  m.Box({-0.35f, 2.55f, -0.35f}, {0.35f, 2.75f, 0.35f});
  m.Box({0.3f, 2.6f, -0.25f}, {7.2f, 2.68f, 0.25f});
  m.Box({-7.2f, 2.6f, -0.25f}, {-0.3f, 2.68f, 0.25f});
  m.Box({-0.25f, 2.6f, 0.3f}, {0.25f, 2.68f, 7.2f});
  m.Box({-0.25f, 2.6f, -7.2f}, {0.25f, 2.68f, -0.3f});
  m.AddMaterial(Textured("Blades.bmp"));  // 5: tail rotor, turning about x through its hub
  const float hy = TailRotorHub[1], hz = TailRotorHub[2];
  m.Cylinder({0.3f, hy, hz}, {0.75f, hy, hz}, 0.12f, 0.12f, 8);
  m.Box({0.55f, hy - 1.35f, hz - 0.12f}, {0.65f, hy + 1.35f, hz + 0.12f});
  m.Box({0.55f, hy - 0.12f, hz - 1.35f}, {0.65f, hy + 0.12f, hz + 1.35f});
  return m;
}

XMesh Fighter() {
  XMesh m;
  // The fighter is drawn with clockwise culling, so its outside faces wind the other way round.
  m.FlipWinding(true);
  m.AddMaterial(Textured("f16.tex"));
  m.Loft({Ring(14.0f, 0.0f, 0.1f, 0.1f, 10), Ring(11.0f, 0.1f, 0.8f, 0.8f, 10),
          Ring(6.0f, 0.3f, 1.4f, 1.5f, 10), Ring(0.0f, 0.3f, 1.8f, 1.6f, 10),
          Ring(-8.0f, 0.2f, 1.6f, 1.4f, 10), Ring(-12.0f, 0.2f, 1.1f, 1.1f, 10)});
  Wing(m, 0.0f, 0.35f, 4.0f, -6.5f, 9.5f, -4.0f, -6.8f, 1.4f);  // wings with wingtip rails
  Wing(m, 0.2f, 0.25f, -8.0f, -11.5f, 4.2f, -10.8f, -12.0f, 1.0f);
  Fin(m, 1.2f, -6.0f, -11.8f, 5.0f, -10.0f, -12.4f, 0.3f);
  m.Cylinder({0, -0.9f, 3.0f}, {0, -0.9f, -3.0f}, 0.9f, 0.9f, 8);  // intake
  m.AddMaterial(Plain(0.1f, 0.14f, 0.24f, 40));                    // canopy
  m.Loft({Ring(8.5f, 1.4f, 0.3f, 0.2f, 8), Ring(6.5f, 1.7f, 0.75f, 0.6f, 8), Ring(3.5f, 1.6f, 0.7f, 0.5f, 8),
          Ring(2.0f, 1.3f, 0.4f, 0.3f, 8)});
  m.AddMaterial(Plain(0.25f, 0.22f, 0.2f, 4));  // exhaust
  m.Cylinder({0, 0.2f, -12.0f}, {0, 0.2f, -13.2f}, 1.0f, 0.8f, 10);
  m.Transform(ToF16);
  return m;
}

XMesh Attacker() {
  XMesh m;
  m.AddMaterial(Textured("a10.tex"));
  m.Loft({Ring(13.0f, -0.2f, 0.3f, 0.3f, 10), Ring(11.0f, 0.0f, 1.2f, 1.2f, 10),
          Ring(5.0f, 0.2f, 1.7f, 1.8f, 10), Ring(-4.0f, 0.3f, 1.4f, 1.5f, 10),
          Ring(-11.0f, 0.6f, 0.7f, 0.8f, 10)});
  Wing(m, -0.4f, 0.5f, 3.5f, -1.5f, 12.5f, 2.4f, -0.8f, 1.5f);  // straight wings
  Wing(m, 0.8f, 0.3f, -9.0f, -11.5f, 5.0f, -9.4f, -11.2f, 0.6f);
  for (float x : {-5.2f, 5.2f}) {  // twin fins
    m.SetPlacement({x, 0, 0});
    Fin(m, 0.8f, -8.8f, -11.4f, 3.2f, -9.8f, -11.6f, 0.3f);
  }
  m.SetPlacement({0, 0, 0});
  m.AddMaterial(Plain(0.22f, 0.24f, 0.22f, 12));  // engines and gun
  for (float x : {-2.4f, 2.4f}) m.Cylinder({x, 2.0f, -2.0f}, {x, 2.0f, -6.5f}, 1.1f, 0.9f, 10);
  m.Cylinder({0, -0.6f, 13.0f}, {0, -0.6f, 14.5f}, 0.25f, 0.2f, 6);
  for (float x : {-8.0f, -5.0f, 5.0f, 8.0f})
    m.Cylinder({x, -1.1f, 3.0f}, {x, -1.1f, -1.5f}, 0.35f, 0.35f, 6);  // missiles
  m.AddMaterial(Plain(0.1f, 0.14f, 0.24f, 40));                        // canopy
  m.Sphere({0, 1.3f, 8.0f}, {0.9f, 0.8f, 1.8f}, 10, 6);
  m.Transform(ToA10);
  return m;
}

XMesh Boss() {
  // A heavy flying wing with a gun turret; compact around its centre, where its small weak spot is.
  XMesh m;
  m.AddMaterial(Textured("ccc.tex"));
  m.Slab({{0, 9}, {6, 4}, {17, -5}, {15, -8}, {5, -6}, {0, -8}, {-5, -6}, {-15, -8}, {-17, -5}, {-6, 4}},
         -0.8f, 0.8f);
  m.Loft({Ring(10.0f, 0.2f, 0.4f, 0.4f, 12), Ring(7.0f, 0.4f, 2.4f, 1.8f, 12),
          Ring(0.0f, 0.6f, 3.4f, 2.4f, 12), Ring(-6.0f, 0.5f, 2.6f, 1.8f, 12),
          Ring(-8.0f, 0.5f, 1.6f, 1.2f, 12)});
  for (float x : {-9.0f, 9.0f}) {
    m.SetPlacement({x, 0, 0});
    Fin(m, 0.6f, -3.0f, -7.0f, 3.5f, -5.0f, -7.5f, 0.4f);
  }
  m.SetPlacement({0, 0, 0});
  m.AddMaterial(Plain(0.9f, 0.55f, 0.05f, 20));  // glowing engine intakes and the cockpit strip
  for (float x : {-4.0f, 4.0f}) m.Cylinder({x, 0.6f, -5.5f}, {x, 0.6f, -8.6f}, 1.1f, 0.9f, 10);
  m.Box({-1.2f, 2.7f, 3.0f}, {1.2f, 3.1f, 5.5f});
  m.AddMaterial(Plain(0.2f, 0.2f, 0.22f, 16));  // turret and barrels
  m.Sphere({0, -1.4f, 2.0f}, {1.8f, 1.2f, 1.8f}, 10, 6);
  for (float x : {-0.5f, 0.5f}) m.Cylinder({x, -1.6f, 3.0f}, {x, -1.6f, 7.5f}, 0.18f, 0.18f, 6);
  for (float x : {-11.0f, 11.0f})
    m.Cylinder({x, -1.0f, 1.0f}, {x, -1.0f, -3.0f}, 0.6f, 0.6f, 8);  // missile pods
  m.Transform(ToBoss);
  return m;
}

XMesh Tank() {
  // Stands on the ground five units below its position (the floor is drawn there).
  XMesh m;
  m.AddMaterial(Textured("tank.tex"));
  m.Box({-4.2f, -3.6f, -7.5f}, {4.2f, -1.2f, 7.5f});                                 // hull
  m.Slab({{-3.8f, 8.8f}, {3.8f, 8.8f}, {4.2f, 7.5f}, {-4.2f, 7.5f}}, -3.0f, -1.2f);  // glacis
  m.Loft({Ring(-3.0f, -0.2f, 2.8f, 1.1f, 10), Ring(-1.0f, 0.1f, 3.2f, 1.4f, 10),
          Ring(2.5f, 0.0f, 2.9f, 1.2f, 10), Ring(3.8f, -0.2f, 2.0f, 0.9f, 10)});  // turret
  m.AddMaterial(Plain(0.12f, 0.12f, 0.11f, 4));                                   // tracks, wheels, barrel
  for (float x : {-4.0f, 4.0f}) {
    m.Box({x - 1.1f, -5.0f, -7.8f}, {x + 1.1f, -3.2f, 7.8f});
    for (float z = -6.0f; z <= 6.0f; z += 3.0f)
      m.Cylinder({x - 1.2f, -4.1f, z}, {x + 1.2f, -4.1f, z}, 0.9f, 0.9f, 8);
  }
  m.Cylinder({0, 0.1f, 3.5f}, {0, 0.4f, 13.5f}, 0.38f, 0.3f, 8);
  m.Cylinder({0, 0.4f, 12.2f}, {0, 0.4f, 13.6f}, 0.55f, 0.55f, 8);      // muzzle brake
  m.Cylinder({1.4f, 1.3f, -1.0f}, {1.4f, 2.0f, -1.0f}, 0.6f, 0.6f, 8);  // hatch
  return m;
}

XMesh Missile() {
  // Nose towards -x; the player's missiles fly it as is, the cruise missile four times larger.
  XMesh m;
  m.AddMaterial(Textured("missile.tex"));
  m.Cylinder({1.5f, 0, 0}, {-1.1f, 0, 0}, 0.18f, 0.18f, 10);
  m.AddMaterial(Plain(0.8f, 0.15f, 0.1f, 20));  // warhead
  m.Cylinder({-1.1f, 0, 0}, {-1.7f, 0, 0}, 0.18f, 0.0f, 10, true);
  m.AddMaterial(Plain(0.3f, 0.32f, 0.34f, 10));  // tail fins
  for (int i = 0; i < 4; ++i) {
    const float a = i * Pi / 2 + Pi / 4;
    const float c = std::cos(a), s = std::sin(a);
    const float t = 0.025f;
    // Tail fins as thin plates.
    m.Quad({1.0f, c * 0.18f - s * t, s * 0.18f + c * t}, {1.5f, c * 0.18f - s * t, s * 0.18f + c * t},
           {1.5f, c * 0.55f - s * t, s * 0.55f + c * t}, {1.25f, c * 0.55f - s * t, s * 0.55f + c * t});
    m.Quad({1.25f, c * 0.55f + s * t, s * 0.55f - c * t}, {1.5f, c * 0.55f + s * t, s * 0.55f - c * t},
           {1.5f, c * 0.18f + s * t, s * 0.18f - c * t}, {1.0f, c * 0.18f + s * t, s * 0.18f - c * t});
  }
  m.AddMaterial(Plain(1.0f, 0.7f, 0.2f, 0));  // exhaust glow
  m.Cylinder({1.5f, 0, 0}, {1.62f, 0, 0}, 0.14f, 0.1f, 8);
  constexpr float Enlarge[3][3] = {
      {1.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 1.5f}};  // large enough to read in flight
  m.Transform(Enlarge);
  return m;
}

XMesh Boat() {
  // Waterline five units below its position, where the sea is drawn.
  XMesh m;
  m.AddMaterial(Textured("boat.tex"));
  m.Loft({{{-3.0f, -4.2f, -10.0f}, {-3.2f, -7.0f, -10.0f}, {3.2f, -7.0f, -10.0f}, {3.0f, -4.2f, -10.0f}},
          {{-3.2f, -4.0f, 2.0f}, {-2.2f, -7.5f, 2.0f}, {2.2f, -7.5f, 2.0f}, {3.2f, -4.0f, 2.0f}},
          {{-2.0f, -3.8f, 7.0f}, {-0.8f, -7.0f, 7.0f}, {0.8f, -7.0f, 7.0f}, {2.0f, -3.8f, 7.0f}},
          {{-0.2f, -3.6f, 10.5f}, {-0.1f, -5.0f, 10.5f}, {0.1f, -5.0f, 10.5f}, {0.2f, -3.6f, 10.5f}}});
  m.AddMaterial(Plain(0.72f, 0.74f, 0.76f, 10));  // superstructure
  m.Box({-2.0f, -4.2f, -6.0f}, {2.0f, -1.6f, 1.0f});
  m.Box({-1.4f, -1.6f, -4.5f}, {1.4f, 0.2f, -0.5f});
  m.Cylinder({0, 0.2f, -2.5f}, {0, 3.5f, -2.5f}, 0.15f, 0.1f, 6);  // mast
  m.Box({-1.2f, 2.6f, -2.6f}, {1.2f, 2.8f, -2.4f});
  m.AddMaterial(Plain(0.2f, 0.22f, 0.24f, 16));  // missile launcher
  m.Box({-1.0f, -4.2f, 3.0f}, {1.0f, -3.0f, 5.0f});
  for (float x : {-0.45f, 0.45f}) m.Cylinder({x, -2.9f, 2.8f}, {x, -2.4f, 5.8f}, 0.35f, 0.35f, 8);
  m.Transform(ToBoat);
  return m;
}

// Landmarks stand on their origin; the first five units sink below the drawn floor.
XMesh Pine() {
  XMesh m;
  m.AddMaterial(Textured("lm_bark.tex"));
  m.Cylinder({0, 0, 0}, {0, 18, 0}, 1.4f, 0.8f, 8);
  m.AddMaterial(Textured("lm_pine.tex"));
  m.Cylinder({0, 12, 0}, {0, 28, 0}, 8.5f, 2.0f, 10);
  m.Cylinder({0, 22, 0}, {0, 36, 0}, 6.5f, 1.2f, 10);
  m.Cylinder({0, 31, 0}, {0, 45, 0}, 4.5f, 0.0f, 10);
  return m;
}

XMesh Mesa() {
  XMesh m;
  m.AddMaterial(Textured("lm_sandstone.tex"));
  m.Slab({{-14, -6}, {-10, -13}, {0, -15}, {11, -11}, {16, -2}, {12, 9}, {2, 14}, {-9, 11}, {-16, 3}}, 0, 20);
  m.Slab({{-9, -4}, {-6, -9}, {2, -10}, {8, -6}, {10, 1}, {6, 7}, {-2, 9}, {-8, 6}}, 20, 32);
  m.Slab({{-4, -2}, {0, -5}, {4, -2}, {3, 3}, {-3, 3}}, 32, 36);
  m.AddMaterial(Plain(0.25f, 0.45f, 0.2f, 4));  // a cactus at its foot
  m.Cylinder({20, 0, 4}, {20, 13, 4}, 0.9f, 0.8f, 8);
  m.Cylinder({20, 6, 4}, {23, 7, 4}, 0.6f, 0.6f, 6);
  // The upright arm starts inside the one that leads to it, so that the two do not share an end.
  m.Cylinder({23, 6.9f, 4}, {23, 11, 4}, 0.6f, 0.5f, 6);
  return m;
}

XMesh Rig() {
  XMesh m;
  m.AddMaterial(Textured("lm_rust.tex"));
  for (float x : {-10.0f, 10.0f})
    for (float z : {-10.0f, 10.0f}) m.Cylinder({x, 0, z}, {x, 22, z}, 1.3f, 1.1f, 8);
  m.Box({-11, 12, -0.4f}, {11, 12.8f, 0.4f});
  m.Box({-0.4f, 12, -11}, {0.4f, 12.8f, 11});
  m.AddMaterial(Textured("lm_concrete.tex"));
  m.Box({-14, 22, -14}, {14, 25, 14});
  m.Box({-12, 25, 2}, {-2, 31, 12});
  m.Cylinder({8, 25, -8}, {8, 30, -8}, 4, 4, 12);  // helipad drum
  m.AddMaterial(Plain(0.75f, 0.2f, 0.15f, 8));     // derrick
  for (float x : {-3.0f, 3.0f})
    for (float z : {-3.0f, 3.0f}) m.Cylinder({x, 25, z}, {x * 0.2f, 52, z * 0.2f}, 0.35f, 0.25f, 5);
  for (float y : {32.0f, 40.0f, 47.0f})
    m.Box({-2.4f * (60 - y) / 35, y, -0.2f}, {2.4f * (60 - y) / 35, y + 0.5f, 0.2f});
  return m;
}

XMesh Radar() {
  XMesh m;
  m.AddMaterial(Textured("lm_concrete.tex"));
  m.Box({-10, 0, -10}, {10, 12, 10});
  m.Box({-3, 12, 8}, {3, 16, 10});
  m.AddMaterial(Plain(0.95f, 0.96f, 0.98f, 30));  // dome
  m.Sphere({0, 16, 0}, {9, 9, 9}, 16, 10);
  m.AddMaterial(Plain(0.3f, 0.3f, 0.32f, 10));  // mast
  m.Cylinder({-8, 12, -8}, {-8, 34, -8}, 0.4f, 0.25f, 6);
  m.Box({-10, 32, -8.2f}, {-6, 32.4f, -7.8f});
  return m;
}

XMesh Palm() {
  XMesh m;
  m.AddMaterial(Textured("lm_bark.tex"));
  std::vector<std::vector<Vec3>> trunk;
  for (int i = 0; i <= 6; ++i) {
    const float t = i / 6.0f;
    const float y = t * 34, lean = 6 * t * t;
    const float r = 1.3f - 0.5f * t;
    std::vector<Vec3> ring;
    for (int k = 0; k < 8; ++k) {
      const float a = 2 * Pi * k / 8;
      ring.push_back({lean + r * std::cos(a), y, r * std::sin(a)});
    }
    trunk.push_back(ring);
  }
  m.Loft(trunk);
  m.AddMaterial(Textured("lm_palm.tex"));
  for (int i = 0; i < 7; ++i) {
    const float a = 2 * Pi * i / 7;
    const float c = std::cos(a), s = std::sin(a);
    // A drooping frond as a thin slab in two pieces.
    const auto leaf = [&](float r0, float r1, float y0, float y1, float w) {
      const Vec3 p0{6 + c * r0, y0, s * r0}, p1{6 + c * r1, y1, s * r1};
      const float nx = -s * w, nz = c * w;
      // Underside first (its corner order faces down), then the upper side facing up.
      m.Quad({p0.x - nx, p0.y - 0.15f, p0.z - nz}, {p1.x - nx * 0.5f, p1.y - 0.15f, p1.z - nz * 0.5f},
             {p1.x + nx * 0.5f, p1.y - 0.15f, p1.z + nz * 0.5f}, {p0.x + nx, p0.y - 0.15f, p0.z + nz});
      m.Quad({p0.x + nx, p0.y + 0.15f, p0.z + nz}, {p1.x + nx * 0.5f, p1.y + 0.15f, p1.z + nz * 0.5f},
             {p1.x - nx * 0.5f, p1.y + 0.15f, p1.z - nz * 0.5f}, {p0.x - nx, p0.y + 0.15f, p0.z - nz});
    };
    leaf(0.5f, 8.0f, 34.0f, 35.5f, 1.6f);
    leaf(8.0f, 14.0f, 35.5f, 30.0f, 1.4f);
  }
  m.AddMaterial(Plain(0.35f, 0.22f, 0.1f, 4));  // coconuts
  for (int i = 0; i < 3; ++i)
    m.Sphere({6 + std::cos(i * 2.1f), 33, std::sin(i * 2.1f)}, {0.8f, 0.8f, 0.8f}, 6, 4);
  return m;
}

XMesh Spire() {
  XMesh m;
  m.AddMaterial(Textured("lm_basalt.tex"));
  m.Cylinder({0, 0, 0}, {1, 60, -1}, 9, 0.5f, 7);
  m.Cylinder({9, 0, 5}, {11, 34, 6}, 6, 0.4f, 6);
  m.Cylinder({-8, 0, 6}, {-11, 26, 8}, 5, 0.3f, 6);
  m.Cylinder({-4, 0, -9}, {-5, 42, -11}, 5.5f, 0.4f, 6);
  m.AddMaterial(Plain(1.0f, 0.35f, 0.05f, 0));  // glowing lava at the foot
  m.Cylinder({0, 4.5f, 0}, {0, 5.4f, 0}, 15, 15, 14);
  return m;
}

// A desert hoodoo: a leaning pillar of eroded rock with a harder cap stone.
XMesh Hoodoo() {
  XMesh m;
  m.AddMaterial(Textured("lm_redrock.tex"));
  m.Cylinder({0, 0, 0}, {1, 18, 0}, 7, 4.5f, 9);
  m.Cylinder({1, 18, 0}, {2, 30, 1}, 4.5f, 3, 9);
  m.Cylinder({2, 30, 1}, {2, 33, 1}, 6.5f, 5.5f, 9);
  m.Cylinder({-12, 0, 6}, {-12, 14, 7}, 5, 2.5f, 7);
  m.Cylinder({10, 0, -8}, {11, 9, -8}, 4, 2, 7);
  return m;
}

// A lattice power pylon over the marsh, its cables' insulators on three arms.
XMesh Pylon() {
  XMesh m;
  m.AddMaterial(Textured("lm_steel.tex"));
  for (float x : {-4.0f, 4.0f})
    for (float z : {-4.0f, 4.0f}) m.Cylinder({x, 0, z}, {x * 0.25f, 44, z * 0.25f}, 0.45f, 0.3f, 5);
  for (float y : {10.0f, 20.0f, 30.0f}) {
    const float w = 4.0f - 3.0f * y / 44.0f;
    m.Box({-w, y, -0.2f - w}, {w, y + 0.5f, -w + 0.2f});
    m.Box({-w, y, w - 0.2f}, {w, y + 0.5f, w + 0.2f});
  }
  for (float y : {30.0f, 38.0f}) m.Box({-12, y, -0.4f}, {12, y + 0.8f, 0.4f});  // arms
  m.AddMaterial(Plain(0.55f, 0.3f, 0.2f, 20));                                  // insulators
  for (float y : {30.0f, 38.0f})
    for (float x : {-11.0f, 0.0f, 11.0f}) m.Cylinder({x, y, 0}, {x, y - 2.5f, 0}, 0.35f, 0.35f, 6);
  return m;
}

}  // namespace

std::vector<ModelFile> MakeModels() {
  std::vector<ModelFile> models;
  models.push_back({"chopper.x", Helicopter(), "Korvathel attack helicopter"});
  models.push_back({"f16.x", Fighter(), "F16 fighter"});
  models.push_back({"a10.x", Attacker(), "A10 missile plane"});
  models.push_back({"ccc.x", Boss(), "CC gunship (boss)"});
  models.push_back({"tank.x", Tank(), "T80 tank"});
  models.push_back(
      {"missile.x", Missile(), "missile (player missiles; the cruise missile at four times the size)"});
  models.push_back({"boat.x", Boat(), "gun boat"});
  models.push_back({"pine.x", Pine(), "landmark: pine tree"});
  models.push_back({"mesa.x", Mesa(), "landmark: desert mesa with a cactus"});
  models.push_back({"rig.x", Rig(), "landmark: oil platform"});
  models.push_back({"radar.x", Radar(), "landmark: radar station"});
  models.push_back({"palm.x", Palm(), "landmark: palm tree"});
  models.push_back({"spire.x", Spire(), "landmark: basalt spires over lava"});
  models.push_back({"hoodoo.x", Hoodoo(), "landmark: canyon hoodoo"});
  models.push_back({"pylon.x", Pylon(), "landmark: power pylon"});
  return models;
}

}  // namespace assetgen
