// The dynamic mesh: its file layout (keyframe quirk included), import, bad files, and the animation
// of its bone tree over the application clock.
#include "engine/mesh/dynamic_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/math.h"
#include "tests/support/mesh_test_host.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float HalfPi = 1.57079633f;

// With the defaults, Pose(0, 0) is the identity: no turn, no shift, scale 1. The blending tests
// need that, because the rest pose they start from is the identity too.
Keyframe Pose(float angleZ, float tx, float ty = 0, float scale = 1) {
  Keyframe k;
  k.rotation = platform::gfx::QuaternionRotationAxis(Vec3{0, 0, 1}, angleZ);
  k.translation = {tx, ty, 0};
  k.scale = scale;
  return k;
}

MeshVertex At(float x, float y, float z) {
  MeshVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// Root "body" drawing face 0 with a child "arm" drawing face 1; two keyframes; two animations:
// 0 = keyframe 0 -> 1 over 100 ms then animation 1; 1 = keyframe 1 -> 0 over 100 ms, looping on itself.
struct Fixture {
  // Two separate triangles, one at x 0 to 1 with z 0, the other at x 2 to 3 with one corner raised
  // to z 1. The bounds checked after import come from these numbers.
  std::vector<MeshVertex> vertices{At(0, 0, 0), At(1, 0, 0), At(0, 1, 0),
                                   At(2, 0, 0), At(3, 0, 0), At(2, 1, 1)};
  std::vector<std::uint16_t> indices{0, 1, 2, 3, 4, 5};
  std::vector<Material> materials{Material{}};
  // In memory the fields run from, to, duration, next. The file stores them in another order, see
  // OneBoneFile.
  std::vector<Animation> animations{{0, 1, 100, 1}, {1, 0, 100, 1}};
  Bone root;

  Fixture() {
    root.name = "body";
    root.id = 7;
    root.part = {0, 1, 0, 3, 0, 0};
    root.pivot = {0, 0, 0};
    root.boxCentroid = {0.5f, 0.5f, 0};
    root.boxHalfExtents = {0.5f, 0.5f, 0.1f};
    // The second pose differs from the first in every part, so half way gives easy numbers: 45
    // degrees, translation (1, 1.5, 0), scale 1.5. Its y also differs from its x, which shows up a
    // save that keeps only x.
    root.keyframes = {Pose(0, 0), Pose(HalfPi, 2, 3, 2)};
    auto arm = std::make_unique<Bone>();
    arm->name = "arm";
    arm->id = 8;
    // One face starting at face 1, so indices 3 to 5 and the second triangle. DefaultMaterial
    // needs no entry in the material list.
    arm->part = {MeshPart::DefaultMaterial, 1, 1, 3, 0, 3};
    arm->pivot = {2, 0, 0};
    arm->keyframes = {Pose(0, 0), Pose(-HalfPi, 1)};
    root.children.push_back(std::move(arm));
  }

  // The literal 2 is the keyframe count of the whole mesh. Each bone must hold exactly that many
  // keyframes or Import refuses the tree, so change it together with the poses above.
  bool ImportInto(DynamicMesh& mesh) const {
    return mesh.Import(static_cast<std::uint32_t>(vertices.size()), vertices.data(),
                       static_cast<std::uint32_t>(indices.size()), indices.data(),
                       static_cast<std::uint32_t>(materials.size()), materials.data(), root, 2,
                       static_cast<std::uint32_t>(animations.size()), animations.data());
  }
};

TEST(DynamicMesh, ImportLogsEveryBoneAndComputesBounds) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  Fixture f;
  ASSERT_TRUE(f.ImportInto(mesh));
  EXPECT_EQ(mesh.GetVersion(), 397);
  EXPECT_EQ(mesh.GetBoneCount(), 2);
  // Bones are numbered parent first: body is 0 and arm is 1. An unknown name gives -1.
  EXPECT_EQ(mesh.FindBone("arm"), 1);
  EXPECT_EQ(mesh.FindBone("leg"), -1);
  EXPECT_FLOAT_EQ(mesh.Bounds().boxMax.x, 3);
  EXPECT_FLOAT_EQ(mesh.Bounds().boxMax.z, 1);
  // Middle of the box over both triangles: (0 + 3) / 2 = 1.5. The y half extent is (1 - 0) / 2 =
  // 0.5.
  EXPECT_FLOAT_EQ(mesh.Bounds().centroid.x, 1.5f);
  EXPECT_FLOAT_EQ(mesh.Bounds().halfExtents.y, 0.5f);
  for (const char* line :
       {"[Import from Memory (EDM)]", "FileVersion: 397", "NumVerts: 6", "NumIndices: 6", "NumMaterials: 1",
        "NumKeyframes: 2", "NumAnimations: 2", "ImportBone: arm", "BoneID: 8", "FaceCount: 1", "FaceStart: 1",
        "VertexCount: 3", "VertexStart: 0", "NumBones: 2"}) {
    EXPECT_TRUE(host.Logged(line)) << line;
  }
}

TEST(DynamicMesh, ImportRefusesBonesOrAnimationsOutOfRange) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  Fixture badAnimation;
  // Two animations exist, so 1 is the last index that "next" may hold.
  badAnimation.animations[1].next = 2;
  EXPECT_FALSE(badAnimation.ImportInto(mesh));
  Fixture badPart;
  // The mesh has two faces, 0 and 1, so a part of one face starting at 2 runs past the end.
  badPart.root.part.firstFace = 2;
  EXPECT_FALSE(badPart.ImportInto(mesh));
  Fixture badKeyframes;
  badKeyframes.root.children[0]->keyframes.pop_back();
  EXPECT_FALSE(badKeyframes.ImportInto(mesh));
  // After three refused imports into the same mesh it still counts as not loaded, which version 0
  // stands for.
  EXPECT_EQ(mesh.GetVersion(), 0);
}

// The file of a one-bone mesh written out by hand, byte for byte.
// The current version stores the translation (4, 5, 6); the first version stores its x three times.
std::vector<std::uint8_t> OneBoneFile(std::uint16_t version = DynamicMesh::FileVersion) {
  Bytes b;
  // Header: a 16-bit version, then 32-bit counts of vertices, indices, materials, keyframes and
  // animations. The vertices follow at eight floats each, position first.
  b.U16(version).U32(3).U32(3).U32(1).U32(1).U32(1);
  b.Floats({0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, -1, 1, 0, 0, 1, 0, 0, 0, -1, 0, 1});
  b.U16(0).U16(1).U16(2);
  // Bone: id, name, part, pivot, box, one keyframe, no children.
  b.U32(static_cast<std::uint32_t>(-1)).U32(4).Text("root");
  b.U32(0).U32(1).U32(0).U32(3).U32(0).U32(0);
  b.Floats({0.5f, 0, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0});
  if (version == DynamicMesh::FirstFileVersion) {
    // A keyframe is rotation x, y, z, w, then translation, then scale: eight floats in both
    // versions, so only the meaning of the three translation values differs.
    b.Floats({0, 0, 0.6f, 0.8f, 4, 4, 4, 1.5f});
  } else {
    b.Floats({0, 0, 0.6f, 0.8f, 4, 5, 6, 1.5f});
  }
  b.U32(0);
  // Animation stored as next, to, from, duration.
  b.U32(0).U32(0).U32(0).U32(250);
  b.Floats({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 20}).U32(1).U32(5).Text("w.png");
  // The bounds close the file with 13 floats, the radius last. The 0.75 is deliberately not the
  // 0.707 that a sphere through these corners would have, so reading it back shows that the stored
  // value is used.
  b.Floats({1, 1, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.75f});
  return b.data;
}

TEST(DynamicMesh, ReadsAndWritesTheFileByteForByte) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  const auto bytes = OneBoneFile();
  ASSERT_TRUE(mesh.LoadFromMemory(bytes, "one"));
  const Bone* root = mesh.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->id, -1);
  EXPECT_EQ(root->name, "root");
  EXPECT_EQ(root->part.faceCount, 1u);
  EXPECT_EQ(root->pivot.x, 0.5f);
  ASSERT_EQ(root->keyframes.size(), 1u);
  EXPECT_EQ(root->keyframes[0].rotation.z, 0.6f);
  EXPECT_EQ(root->keyframes[0].rotation.w, 0.8f);
  EXPECT_EQ(root->keyframes[0].translation.x, 4);
  EXPECT_EQ(root->keyframes[0].translation.y, 5);
  EXPECT_EQ(root->keyframes[0].translation.z, 6);
  EXPECT_EQ(root->keyframes[0].scale, 1.5f);
  ASSERT_EQ(mesh.Animations().size(), 1u);
  EXPECT_EQ(mesh.Animations()[0].duration, 250u);
  EXPECT_EQ(host.TextureName(mesh.Materials()[0].textures[0]), "w.png");
  EXPECT_EQ(mesh.Materials()[0].power, 20);
  EXPECT_EQ(mesh.Bounds().boxMin.x, 0);
  EXPECT_EQ(mesh.Bounds().sphereCentre.x, 0.5f);
  EXPECT_EQ(mesh.Bounds().radius, 0.75f);
  // A field that is dropped, reordered or changed on the way in or out breaks this comparison,
  // even one not checked above.
  EXPECT_EQ(mesh.Serialize(), bytes);
}

TEST(DynamicMesh, SaveThenLoadKeepsTheWholeTranslation) {
  test_support::TempDir dir("mesh");
  TestMeshHost host;
  DynamicMesh mesh(host);
  Fixture f;
  // Only the file name survives a save: the directory part is gone when the loaded material is
  // checked below.
  f.materials[0].textures[0] = host.LoadTexture("models/tex/arm.png", 0, 9);
  ASSERT_TRUE(f.ImportInto(mesh));
  ASSERT_TRUE(mesh.Save(dir.File("m.vdm")));
  DynamicMesh loaded(host);
  ASSERT_TRUE(loaded.Load(dir.File("m.vdm")));
  EXPECT_EQ(loaded.Vertices(), mesh.Vertices());
  EXPECT_EQ(loaded.Indices(), mesh.Indices());
  ASSERT_EQ(loaded.GetBoneCount(), 2);
  for (int b = 0; b < 2; ++b) {
    const Bone& before = *mesh.GetBone(b);
    const Bone& after = *loaded.GetBone(b);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.part, before.part);
    EXPECT_EQ(after.pivot.x, before.pivot.x);
    EXPECT_EQ(after.boxHalfExtents.z, before.boxHalfExtents.z);
    for (std::size_t k = 0; k < 2; ++k) {
      const Keyframe& a = before.keyframes[k];
      const Keyframe& c = after.keyframes[k];
      EXPECT_EQ(c.rotation.z, a.rotation.z);
      EXPECT_EQ(c.rotation.w, a.rotation.w);
      EXPECT_EQ(c.scale, a.scale);
      EXPECT_EQ(c.translation.x, a.translation.x);
      EXPECT_EQ(c.translation.y, a.translation.y);
      EXPECT_EQ(c.translation.z, a.translation.z);
    }
  }
  ASSERT_EQ(loaded.Animations().size(), 2u);
  EXPECT_EQ(loaded.Animations()[0].next, 1u);
  EXPECT_EQ(loaded.Animations()[0].to, 1u);
  EXPECT_EQ(host.TextureName(loaded.Materials()[0].textures[0]), "arm.png");
  EXPECT_EQ(loaded.Bounds().radius, mesh.Bounds().radius);
}

TEST(DynamicMesh, FilesOfTheFirstVersionStillLoadWithTheirXTranslation) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  ASSERT_TRUE(mesh.LoadFromMemory(OneBoneFile(DynamicMesh::FirstFileVersion), "first"));
  const Keyframe& k = mesh.Root()->keyframes.at(0);
  // The stored 4, 4, 4 becomes (4, 0, 0): the second and third values are copies of x, not a real
  // y and z, so they are discarded.
  EXPECT_EQ(k.translation.x, 4);
  EXPECT_EQ(k.translation.y, 0);
  EXPECT_EQ(k.translation.z, 0);
  EXPECT_EQ(k.scale, 1.5f);
  // Saved again, it is a file of the current version holding (4, 0, 0).
  const auto saved = mesh.Serialize();
  ASSERT_GE(saved.size(), 2u);
  // The version is stored low byte first: 397 would be the bytes 141 and 1, and 141 + 1 * 256 =
  // 397.
  EXPECT_EQ(saved[0] | (saved[1] << 8), DynamicMesh::FileVersion);
  DynamicMesh again(host);
  ASSERT_TRUE(again.LoadFromMemory(saved, "again"));
  EXPECT_EQ(again.Root()->keyframes.at(0).translation.x, 4);
  EXPECT_EQ(again.Root()->keyframes.at(0).translation.y, 0);
}

TEST(DynamicMesh, RefusesOtherVersionsWithTheFileName) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  EXPECT_FALSE(mesh.LoadFromMemory(OneBoneFile(395), "old.vdm"));
  EXPECT_TRUE(host.Logged("Invalid Dynamic Mesh: old.vdm"));
  EXPECT_FALSE(mesh.Load("/nonexistent/a.vdm"));
  EXPECT_TRUE(host.Logged("Can't open dynamic mesh: /nonexistent/a.vdm"));
  // Nothing was loaded successfully, so there is no mesh to save and Save refuses.
  EXPECT_FALSE(mesh.Save("/tmp/never-written.vdm"));
}

TEST(DynamicMesh, EveryTruncationFailsCleanly) {
  const auto bytes = OneBoneFile();
  // Stops one byte short of the whole file, the only length that may load. A new mesh for each cut
  // keeps one attempt from affecting the next.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    TestMeshHost host;
    DynamicMesh mesh(host);
    EXPECT_FALSE(mesh.LoadFromMemory(std::span(bytes.data(), length), "cut")) << length;
    EXPECT_EQ(mesh.GetVersion(), 0);
    EXPECT_EQ(mesh.Root(), nullptr);
  }
}

TEST(DynamicMesh, RefusesABoneTreeNestedTooDeep) {
  // Each bone has exactly one child, 100 levels down; no keyframes.
  Bytes b;
  b.U16(396).U32(0).U32(0).U32(0).U32(0).U32(0);
  for (int depth = 0; depth < 100; ++depth) {
    // Id, an empty name's length and six part values, all zero.
    b.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    b.Floats({0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.U32(depth == 99 ? 0 : 1);
  }
  // The bounds make the file complete, so the depth is what gets it refused and not a missing
  // tail.
  b.Floats({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  TestMeshHost host;
  DynamicMesh mesh(host);
  EXPECT_FALSE(mesh.LoadFromMemory(b.data, "deep"));
  EXPECT_TRUE(host.Logged("Dynamic Mesh Bones Nested Too Deep: deep"));
}

TEST(DynamicMesh, RefusesAnimationsNamingMissingKeyframes) {
  auto bytes = OneBoneFile();
  // The animation's "from" field (third value of the record) names keyframe 5 of 1.
  const std::size_t animation = bytes.size() - 52 - (68 + 4 + 4 + 5) - 16;
  // Skips "next" and "to", 4 bytes each. The other three bytes of the field are zero, so setting
  // the low one makes the value 5.
  bytes[animation + 8] = 5;
  TestMeshHost host;
  DynamicMesh mesh(host);
  EXPECT_FALSE(mesh.LoadFromMemory(bytes, "anim"));
  EXPECT_TRUE(host.Logged("Dynamic Mesh Refers Out Of Range: anim"));
}

Vec3 Apply(const Matrix& m, Vec3 p) {
  return platform::gfx::Vec3TransformCoord(p, m);
}

TEST(DynamicMesh, UpdateRunsAtMostEvery13Milliseconds) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  EXPECT_EQ(mesh.Update(), 0);  // nothing loaded
  Fixture f;
  ASSERT_TRUE(f.ImportInto(mesh));
  mesh.StartAnimation(0, 50);
  // Update returns the number of bones it posed, here both, and 0 when it skips.
  EXPECT_EQ(mesh.Update(), 2);
  host.now += 20;
  EXPECT_EQ(mesh.Update(), 2);
  const Matrix before = mesh.GetBone(0)->combined;
  const float blend = mesh.GetBlendFactor();
  // 12 ms after the last update is too soon. The skipped call does not restart the wait, so 1 ms
  // more makes 13 and the next call runs.
  host.now += 12;
  EXPECT_EQ(mesh.Update(), 0);
  EXPECT_EQ(mesh.GetBlendFactor(), blend);
  EXPECT_EQ(std::memcmp(&before, &mesh.GetBone(0)->combined, sizeof(Matrix)), 0);
  host.now += 1;
  EXPECT_EQ(mesh.Update(), 2);
  EXPECT_GT(mesh.GetBlendFactor(), blend);
}

TEST(DynamicMesh, StartAnimationWithNoTimeChangesNothing) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  Fixture f;
  ASSERT_TRUE(f.ImportInto(mesh));
  mesh.StartAnimation(1, 0);
  EXPECT_EQ(mesh.GetRequestedAnimation(), -1);
  mesh.StartAnimation(0, 40);
  mesh.Update();
  host.now += 20;
  mesh.Update();
  const float blend = mesh.GetBlendFactor();
  mesh.StartAnimation(1, 0);
  mesh.StartAnimation(9, 10);  // no such animation
  EXPECT_EQ(mesh.GetRequestedAnimation(), 0);
  // Only 20 of the 40 ms have passed, so the blend into animation 0 is still going and no
  // animation is current yet.
  EXPECT_EQ(mesh.GetCurrentAnimation(), -1);
  EXPECT_EQ(mesh.GetBlendFactor(), blend);
}

TEST(DynamicMesh, BlendsFromTheRestPoseIntoTheAnimationThenFollowsIt) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  Fixture f;
  ASSERT_TRUE(f.ImportInto(mesh));
  mesh.StartAnimation(0, 100);  // into keyframe 0 (identity) from the rest pose (identity)
  mesh.Update();
  host.now += 100;
  mesh.Update();
  EXPECT_EQ(mesh.GetBlendFactor(), 1);
  // Reaching 1 does not switch animations by itself; the next update that runs does.
  EXPECT_EQ(mesh.GetCurrentAnimation(), -1);
  host.now += 50;
  mesh.Update();  // animation 0 takes over: half way from keyframe 0 to keyframe 1
  EXPECT_EQ(mesh.GetCurrentAnimation(), 0);
  // The 50 ms before the hand-over are not carried over: the animation's time starts at this
  // update, so the blend is 0 and not 0.5.
  EXPECT_FLOAT_EQ(mesh.GetBlendFactor(), 0);
  host.now += 50;
  mesh.Update();
  EXPECT_FLOAT_EQ(mesh.GetBlendFactor(), 0.5f);
  const Bone& body = *mesh.GetBone(0);
  // Half way: 45 degrees about the pivot (the origin), scale 1.5, translation (1, 1.5, 0).
  EXPECT_NEAR(body.currentTranslation.x, 1, 1e-5f);
  EXPECT_NEAR(body.currentTranslation.y, 1.5f, 1e-5f);
  const Vec3 p = Apply(body.combined, Vec3{1, 0, 0});
  // (1, 0, 0) scaled by 1.5 and turned 45 degrees has x and y of size 1.5 * 0.7071 = 1.06; the
  // translation then gives x = 2.06. The y check uses the distance from 1.5, so it holds for
  // either direction of turn.
  const float r = 1.5f * std::sqrt(0.5f);
  EXPECT_NEAR(p.x, r + 1, 1e-4f);
  EXPECT_NEAR(std::abs(p.y - 1.5f), r, 1e-4f);
  // The arm's matrix is the body's local matrix followed by its own.
  const Bone& arm = *mesh.GetBone(1);
  const Matrix expected = platform::gfx::MatrixMultiply(body.local, arm.local);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(arm.combined.m[i][j], expected.m[i][j], 1e-5f);
  }
  host.now += 50;
  mesh.Update();
  EXPECT_EQ(mesh.GetBlendFactor(), 1);
  host.now += 13;
  mesh.Update();  // animation 0 hands over to animation 1
  EXPECT_EQ(mesh.GetCurrentAnimation(), 1);
}

TEST(DynamicMesh, AnimationFollowedByItselfLoopsForever) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  Fixture f;
  ASSERT_TRUE(f.ImportInto(mesh));
  mesh.StartAnimation(1, 20);
  int wraps = 0;
  float last = 0;
  for (int step = 0; step < 200; ++step) {
    // 13 ms is the shortest step that lets every Update run.
    host.now += 13;
    ASSERT_EQ(mesh.Update(), 2);
    if (mesh.GetBlendFactor() < last) ++wraps;
    last = mesh.GetBlendFactor();
    if (step > 5) {
      EXPECT_EQ(mesh.GetCurrentAnimation(), 1);
    }
  }
  // One loop takes nine steps, eight to pass 100 ms and one to restart at 0, so 200 steps give
  // about 22 wraps.
  EXPECT_GE(wraps, 20);  // 2.6 s of 100 ms blends
}

TEST(DynamicMesh, ParentMatrixComesFirstOnTheStack) {
  TestMeshHost host;
  DynamicMesh mesh(host);
  Fixture f;
  ASSERT_TRUE(f.ImportInto(mesh));
  mesh.Update();
  const Matrix parent = platform::gfx::MatrixTranslation(0, 0, 10);
  // Without this step the second Update would be skipped and the parent matrix never used.
  host.now += 13;
  mesh.Update(&parent);
  const Vec3 p = Apply(mesh.GetBone(1)->combined, Vec3{0, 0, 0});
  // Nothing in the fixture's poses moves along z, so the 10 can come only from the parent, passed
  // through the body down to the arm.
  EXPECT_NEAR(p.z, 10, 1e-5f);
}

}  // namespace
