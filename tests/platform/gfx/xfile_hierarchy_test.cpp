// The .x frame hierarchy: frames, mesh containers and skin weights through the caller's allocator,
// the animation controller's sampling, wrapping and callback keys, and the bounding sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"
#include "tests/platform/gfx/xfile_fixtures.h"

namespace gfx = platform::gfx;
using namespace xfixtures;

namespace {

// Records what the loader asks of it, and frees everything itself.
class CountingAllocator : public gfx::PlainHierarchyAllocator {
 public:
  // The count goes up before the base class is asked, so it tells how often the loader asked,
  // whatever the base class then returns.
  HRESULT CreateFrame(const std::string& name, gfx::Frame** out) override {
    ++frames;
    return PlainHierarchyAllocator::CreateFrame(name, out);
  }
  HRESULT CreateMeshContainer(std::unique_ptr<gfx::MeshContainer> loaded, gfx::MeshContainer** out) override {
    ++containers;
    // Returning here leaves the container in the loaded parameter, whose unique_ptr frees it. The
    // count has already gone up, so after a refusal containers no longer tells how many are alive.
    if (refuseContainers) return E_FAIL;
    return PlainHierarchyAllocator::CreateMeshContainer(std::move(loaded), out);
  }
  HRESULT DestroyFrame(gfx::Frame* frame) override {
    --frames;
    return PlainHierarchyAllocator::DestroyFrame(frame);
  }
  HRESULT DestroyMeshContainer(gfx::MeshContainer* container) override {
    --containers;
    return PlainHierarchyAllocator::DestroyMeshContainer(container);
  }
  // Made minus destroyed: both are back at zero once as many have been destroyed as were asked
  // for, and a destroy too many takes them below it.
  int frames = 0, containers = 0;
  bool refuseContainers = false;
};

}  // namespace

TEST(XHierarchy, LoadsFramesMeshesAndSkinWeights) {
  CountingAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, &controller, &error), S_OK)
      << error;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "Body");
  EXPECT_EQ(root->sibling, nullptr);
  // The translation sits in the fourth row, so m[3][0], m[3][1] and m[3][2] are x, y and z; Body
  // is moved by (0,1,0).
  EXPECT_FLOAT_EQ(root->transformation.m[3][1], 1.0f);
  gfx::Frame* arm = gfx::FindFrame(root, "Arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_FLOAT_EQ(arm->transformation.m[3][0], 2.0f);
  EXPECT_EQ(gfx::FindFrame(root, "Leg"), nullptr);

  ASSERT_NE(root->meshContainer, nullptr);
  const gfx::MeshContainer& c = *root->meshContainer;
  EXPECT_EQ(c.mesh.FaceCount(), 2u);
  EXPECT_EQ(c.mesh.VertexCount(), 4u);
  ASSERT_EQ(c.materials.size(), 1u);
  ExpectColour(c.materials[0].diffuse, 0.5f, 0.5f, 0.5f, 1);
  // One entry for each edge of each face, 2 times 3. The shared edge fills one entry in either
  // face, which leaves four of the six without a neighbour.
  ASSERT_EQ(c.adjacency.size(), 6u);
  // The two faces share the edge between vertices 1 and 2.
  EXPECT_EQ(std::count(c.adjacency.begin(), c.adjacency.end(), gfx::NoNeighbour), 4);

  ASSERT_NE(c.skinInfo, nullptr);
  ASSERT_EQ(c.skinInfo->bones.size(), 2u);
  std::map<std::string, const gfx::SkinBone*> bones;
  for (const gfx::SkinBone& b : c.skinInfo->bones) bones[b.name] = &b;
  // This has to stop the test when a name is missing: the map's operator[] would add a null
  // pointer for it, and the lines below dereference what they find.
  ASSERT_TRUE(bones.count("Body") && bones.count("Arm"));
  // The offset undoes the bone's combined placement: Arm lies at 2 in x from its own matrix and at
  // 1 in y from Body's, so its offset holds -2 and -1.
  EXPECT_FLOAT_EQ(bones["Arm"]->offset.m[3][0], -2.0f);
  EXPECT_FLOAT_EQ(bones["Arm"]->offset.m[3][1], -1.0f);
  // Weights follow the vertices wherever the loader put them: find each by its position.
  std::map<std::pair<std::string, int>, float> weightAt;  // (bone, file vertex) -> weight
  // This works because the four vertices have different x and y, each 0 or 1. The file lists them
  // in the order the formula numbers them, and z is left out, so the -3 of the last one does not
  // matter.
  auto fileVertex = [&](std::uint32_t v) {
    const Vec3 p = c.mesh.Position(v);
    return int(p.x) * 2 + int(p.y);  // (0,0)=0 (0,1)=1 (1,0)=2 (1,1)=3
  };
  for (const auto& [name, bone] : bones) {
    ASSERT_EQ(bone->vertices.size(), bone->weights.size());
    for (std::size_t i = 0; i < bone->vertices.size(); ++i)
      weightAt[{name, fileVertex(bone->vertices[i])}] = bone->weights[i];
  }
  // The inner parentheses keep the macro from splitting its argument at the comma. A weight that
  // was never stored reads as 0 here, so it fails the comparison.
  EXPECT_FLOAT_EQ((weightAt[{"Body", 0}]), 1.0f);
  EXPECT_FLOAT_EQ((weightAt[{"Body", 1}]), 0.5f);
  EXPECT_FLOAT_EQ((weightAt[{"Arm", 1}]), 0.5f);
  EXPECT_FLOAT_EQ((weightAt[{"Arm", 3}]), 1.0f);
  // Vertex 1 is the only one that both bones move, by half each; vertex 0 belongs to Body alone, 2
  // and 3 to Arm alone.
  EXPECT_EQ(c.skinInfo->MaxVertexInfluences(c.mesh.VertexCount()), 2u);
  // The z of vertex 3 stays as written.
  bool sawDeep = false;
  for (std::uint32_t v = 0; v < 4; ++v) sawDeep |= c.mesh.Position(v).z == -3.0f;
  EXPECT_TRUE(sawDeep);

  EXPECT_EQ(allocator.frames, 2);
  EXPECT_EQ(allocator.containers, 1);
  // Everything reached through root, arm and c included, is gone after this call; only the
  // counters may still be read.
  EXPECT_EQ(gfx::DestroyFrameHierarchy(root, allocator), S_OK);
  EXPECT_EQ(allocator.frames, 0);
  EXPECT_EQ(allocator.containers, 0);
}

TEST(XHierarchy, AnimationControllerInterpolatesAndWraps) {
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, &controller), S_OK);
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(controller->AnimationSetCount(), 1u);
  EXPECT_EQ(controller->FindAnimationSet("Wave"), 0);
  EXPECT_EQ(controller->FindAnimationSet("Run"), -1);
  const gfx::AnimationSet* set = controller->GetAnimationSet(0);
  ASSERT_NE(set, nullptr);
  // The rig's text gives no tick rate, so the 4800 is the loader's default; the period is the time
  // of the last key.
  EXPECT_DOUBLE_EQ(set->ticksPerSecond, 4800);
  EXPECT_DOUBLE_EQ(set->periodTicks, 100);
  gfx::Frame* arm = gfx::FindFrame(root, "Arm");
  const double tick = 1.0 / 4800;
  struct Step {
    double advance;  // seconds
    float x;
  };
  // 25 ticks: a quarter of the way; 75 ticks: three quarters; 125 ticks wraps to 25.
  for (const Step& s : {Step{25 * tick, 2.5f}, Step{50 * tick, 3.5f}, Step{50 * tick, 2.5f}}) {
    // Each step adds to the time already run. With x = 2 + 2 * ticks / 100, the track stands at
    // 25, 75 and 125 ticks, and the last wraps to 25 and gives 2.5 again.
    ASSERT_EQ(controller->AdvanceTime(s.advance, nullptr), S_OK);
    EXPECT_NEAR(arm->transformation.m[3][0], s.x, 1e-4f);
    EXPECT_NEAR(arm->transformation.m[0][0], 1.0f, 1e-5f);
  }
  // The controller's own clock does not wrap with the set: it holds the sum of the steps.
  EXPECT_NEAR(controller->GetTime(), 125 * tick, 1e-12);
  // Body is not animated and keeps its matrix.
  EXPECT_FLOAT_EQ(root->transformation.m[3][1], 1.0f);
  // Half speed: 50 more ticks of wall time move the track 25 ticks.
  controller->SetTrackPosition(0, 0);
  // The track starts from the position 0 set above. From the 25 ticks it had wrapped to, the same
  // step would end at 50 ticks and x at 3.
  controller->SetTrackSpeed(0, 0.5);
  ASSERT_EQ(controller->AdvanceTime(50 * tick, nullptr), S_OK);
  EXPECT_NEAR(arm->transformation.m[3][0], 2.5f, 1e-4f);
  // A disabled track leaves the frames alone.
  controller->SetTrackEnable(0, false);
  // The identity is a value the animation cannot produce, since its x stays between 2 and 4, so
  // any write to the frame would show.
  arm->transformation = gfx::MatrixIdentity();
  ASSERT_EQ(controller->AdvanceTime(10 * tick, nullptr), S_OK);
  EXPECT_TRUE(gfx::MatrixIsIdentity(arm->transformation));
  gfx::DestroyFrameHierarchy(root, allocator);
}

TEST(XHierarchy, CallbackKeysFireOncePerPass) {
  gfx::Frame frame;
  frame.name = "Arm";
  gfx::AnimationController controller;
  gfx::AnimationSet set;
  // At one tick a second, seconds and ticks are the same number, and the keys make x equal to the
  // time within the pass.
  set.ticksPerSecond = 1;
  set.periodTicks = 10;
  // The name ties the keys to the frame registered below.
  set.animations.push_back({"Arm", {}, {}, {{0, {0, 0, 0}}, {10, {10, 0, 0}}}});
  controller.AddAnimationSet(set);
  controller.RegisterFrames(&frame);
  controller.SetTrackAnimationSet(0, 0);
  controller.SetTrackEnable(0, true);
  int marker = 0;
  controller.AddCallbackKey(0, 3.0, &marker);
  struct Handler : gfx::AnimationCallbackHandler {
    HRESULT HandleCallback(std::uint32_t track, void* data) override {
      calls.push_back({track, data});
      return S_OK;
    }
    std::vector<std::pair<std::uint32_t, void*>> calls;
  } handler;
  controller.AdvanceTime(2.0, &handler);  // 0..2: before the key
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_NEAR(frame.transformation.m[3][0], 2.0f, 1e-5f);
  controller.AdvanceTime(2.0, &handler);  // 2..4: passes 3
  ASSERT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(handler.calls[0].second, &marker);
  controller.AdvanceTime(25.0, &handler);  // 4..29: passes 13 and 23
  EXPECT_EQ(handler.calls.size(), 3u);
  // 29 wraps to 9 in a period of 10, and x follows it.
  EXPECT_NEAR(frame.transformation.m[3][0], 9.0f, 1e-4f);
  EXPECT_EQ(controller.AdvanceTime(std::nan(""), &handler), E_INVALIDARG);
}

TEST(XHierarchy, BoundingSphereUsesTheFrameTransforms) {
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, nullptr), S_OK);
  Vec3 centre;
  float radius = 0;
  ASSERT_EQ(gfx::FrameCalculateBoundingSphere(root, centre, radius), S_OK);
  // Vertices (0,0,0) (0,1,0) (1,0,0) (1,1,-3) moved up by one: mean (0.5, 1.5, -0.75).
  ExpectVec(centre, {0.5f, 1.5f, -0.75f});
  // The farthest vertex sets the radius: (1,1,-3), moved up to (1,2,-3), is 0.5, 0.5 and 2.25 away
  // from the centre along the axes.
  EXPECT_NEAR(radius, std::sqrt(0.25f + 0.25f + 2.25f * 2.25f), 1e-4f);
  gfx::DestroyFrameHierarchy(root, allocator);
  gfx::Frame empty;
  // A frame without a mesh gives no vertices to average, so the call fails.
  EXPECT_TRUE(Failed(gfx::FrameCalculateBoundingSphere(&empty, centre, radius)));
}

TEST(XHierarchy, RefusedContainerFreesWhatWasMade) {
  CountingAllocator allocator;
  allocator.refuseContainers = true;
  // A pointer that is neither null nor valid, so the check below shows that a failed load sets
  // root to null itself. It must not be dereferenced.
  gfx::Frame* root = reinterpret_cast<gfx::Frame*>(0x1);
  std::string error;
  EXPECT_TRUE(Failed(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, nullptr, &error)));
  EXPECT_EQ(root, nullptr);
  // The caller gets no root to free from, so the loader has to give back the frames it had made
  // before the refusal.
  EXPECT_EQ(allocator.frames, 0);
  EXPECT_FALSE(error.empty());
}

TEST(XHierarchy, SeveralTopFramesBecomeSiblings) {
  const std::string text = R"(xof 0303txt 0032
Frame A { Frame A1 { } }
Frame B { Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; } }
)";
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(text), allocator, &root, &controller), S_OK);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "A");
  ASSERT_NE(root->firstChild, nullptr);
  EXPECT_EQ(root->firstChild->name, "A1");
  ASSERT_NE(root->sibling, nullptr);
  EXPECT_EQ(root->sibling->name, "B");
  ASSERT_NE(root->sibling->meshContainer, nullptr);
  // No materials in the file: the container has none, so its owner can choose a default.
  EXPECT_TRUE(root->sibling->meshContainer->materials.empty());
  // A controller was asked for, but the text holds no animation set, so the pointer stays null.
  EXPECT_EQ(controller, nullptr);
  gfx::DestroyFrameHierarchy(root, allocator);
}

TEST(XHierarchy, KeyTimesAreNotCounts) {
  // A long animation in a small file: its key times far exceed the number of values in the file.
  std::string longAnimation = RigText;
  // The longer search text finds the second key, and only its three-digit time is replaced; the
  // value count and the values after it stay.
  longAnimation.replace(longAnimation.find("100;3;4.000000"), 3, "960000");
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(longAnimation), allocator, &root, &controller, &error),
            S_OK)
      << error;
  // The period follows the last key's time, 200 seconds at 4800 ticks a second. Taken for a count,
  // the same number would be far more than this file could hold.
  EXPECT_DOUBLE_EQ(controller->GetAnimationSet(0)->periodTicks, 960000);
  gfx::DestroyFrameHierarchy(root, allocator);
}
