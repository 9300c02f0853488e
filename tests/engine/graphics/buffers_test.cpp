// VertexBuffer and TriangleBatch on the device: drawing, loss, and the batch's flushes.
#include "engine/graphics/triangle_batch.h"
#include "engine/graphics/vertex_buffer.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;

namespace {

// A screen-space triangle list covering the square [x, x+s] x [y, y+s] as one quad (6 vertices).
void Square(QuadVertex* out, float x, float y, float s, std::uint32_t colour) {
  // With y counted upward, the corners run top-left, top-right, bottom-left, then bottom-right,
  // bottom-left, top-right. Both triangles turn clockwise, and the first alone is the upper-left
  // half, which the single-triangle draw below relies on.
  const float pts[6][2] = {{x, y + s}, {x + s, y + s}, {x, y}, {x + s, y}, {x, y}, {x + s, y + s}};
  for (int i = 0; i < 6; ++i) out[i] = QuadVertex{pts[i][0], pts[i][1], 0, 0, 0, -1, colour, 0, 0};
}

// A lone triangle with its right angle at (x, y), legs of length s.
void Triangle(QuadVertex* out, float x, float y, float s, std::uint32_t colour) {
  // Clockwise like both halves of Square, so one culling setting treats the two shapes alike.
  const float pts[3][2] = {{x, y + s}, {x + s, y}, {x, y}};
  for (int i = 0; i < 3; ++i) out[i] = QuadVertex{pts[i][0], pts[i][1], 0, 0, 0, -1, colour, 0, 0};
}

}  // namespace

using Buffers = GraphicsTest;

TEST_F(Buffers, DefaultPoolBufferDrawsNothingAfterInvalidateUntilCreated) {
  const std::size_t base = device_->GetDefaultPoolResourceCount();
  VertexBuffer quad(app_.get());
  quad.SetPool(gpu::Pool::Default);
  quad.SetUsage(gpu::usage::Dynamic | gpu::usage::WriteOnly);
  quad.SetPrimitiveType(gpu::PrimitiveType::TriangleList);
  QuadVertex v[6];
  Square(v, 10, 10, 40, 0xFFFF0000u);
  ASSERT_TRUE(quad.Create(6, 2, v));
  EXPECT_EQ(quad.GetVertexCount(), 6u);

  quad.Invalidate();
  EXPECT_TRUE(quad.IsLost());
  EXPECT_EQ(quad.Lock(0, 0), nullptr);
  EXPECT_EQ(device_->GetDefaultPoolResourceCount(), base);  // nothing of it holds a reset back
  Begin2DFrame();
  quad.Draw();
  EndFrame();
  EXPECT_LE(Distance(ReadFrame().AtUp(30, 30), 0xFF000000u), 2);

  // Pool, usage and primitive type are not set again: a second Create on the same object must work
  // from the settings made before the loss.
  ASSERT_TRUE(quad.Create(6, 2, v));
  Begin2DFrame();
  quad.Draw();
  EndFrame();
  EXPECT_LE(Distance(ReadFrame().AtUp(30, 30), 0xFFFF0000u), 2);
}

// No pool or usage is set here, and with those defaults Invalidate must leave the buffer usable.
// The vertices are then recoloured through the lock, so green on the screen proves that the write
// reached what is drawn.
TEST_F(Buffers, ManagedBufferSurvivesInvalidateAndLocksWriteThrough) {
  VertexBuffer quad(app_.get());
  quad.SetPrimitiveType(gpu::PrimitiveType::TriangleList);
  QuadVertex v[6];
  Square(v, 10, 10, 40, 0xFFFF0000u);
  ASSERT_TRUE(quad.Create(6, 2, v));
  quad.Invalidate();
  EXPECT_FALSE(quad.IsLost());
  auto* locked = static_cast<QuadVertex*>(quad.Lock(0, 0));
  ASSERT_NE(locked, nullptr);
  for (int i = 0; i < 6; ++i) locked[i].color = 0xFF00FF00u;
  quad.Unlock();
  Begin2DFrame();
  quad.Draw(0, 1);  // one triangle only: the upper-left half
  EndFrame();
  const Frame f = ReadFrame();
  // The square spans 10 to 50 and is cut along y = x: (15, 45) lies above the cut and is green,
  // (45, 15) lies below it and keeps the background.
  EXPECT_LE(Distance(f.AtUp(15, 45), 0xFF00FF00u), 2);
  EXPECT_LE(Distance(f.AtUp(45, 15), 0xFF000000u), 2);
}

TEST_F(Buffers, FailedCreateLeavesNothingToDraw) {
  VertexBuffer empty(app_.get());
  EXPECT_FALSE(empty.Create(0, 0, nullptr));
  EXPECT_FALSE(empty.IsCreated());
  VertexBuffer noDevice(GraphicsTarget{});
  QuadVertex v[6];
  EXPECT_FALSE(noDevice.Create(6, 2, v));
  noDevice.Draw();  // nothing, no crash
}

TEST_F(Buffers, BatchDrawsAQuadPerSubmitOfSixVertices) {
  TriangleBatch batch(app_.get(), 2);
  QuadVertex v[6];
  Square(v, 20, 20, 30, 0xFF0000FFu);
  Begin2DFrame();
  batch.Submit(v, 6);
  // The same array is rewritten between the submits, so the first square appears at (35, 35) only
  // if the batch no longer needs the caller's vertices once Submit has returned.
  Square(v, 100, 20, 30, 0xFFFF0000u);
  batch.Submit(v, 6);
  EndFrame();
  const Frame f = ReadFrame();
  EXPECT_LE(Distance(f.AtUp(35, 35), 0xFF0000FFu), 2);
  EXPECT_LE(Distance(f.AtUp(115, 35), 0xFFFF0000u), 2);
  EXPECT_TRUE(batch.HasBuffer());
}

TEST_F(Buffers, BatchFlushesWhenFullAndDrawsTheRestAtTheEnd) {
  // Nine vertices through a two-triangle list: two triangles when the sixth arrives, one at the end.
  TriangleBatch batch(app_.get(), 2);
  QuadVertex v[9];
  Triangle(v + 0, 10, 10, 30, 0xFFFF0000u);
  Triangle(v + 3, 60, 10, 30, 0xFF00FF00u);
  Triangle(v + 6, 110, 10, 30, 0xFF0000FFu);
  Begin2DFrame();
  batch.Submit(v, 9);
  EndFrame();
  const Frame f = ReadFrame();
  // Each sample lies 5 units from a right angle along both axes; 5 + 5 is below the leg of 30, so
  // it falls inside its triangle.
  EXPECT_LE(Distance(f.AtUp(15, 15), 0xFFFF0000u), 2);
  EXPECT_LE(Distance(f.AtUp(65, 15), 0xFF00FF00u), 2);
  EXPECT_LE(Distance(f.AtUp(115, 15), 0xFF0000FFu), 2);
}

TEST_F(Buffers, BatchBufferIsReleasedByInvalidateAndMadeAgainOnDemand) {
  const std::size_t base = device_->GetDefaultPoolResourceCount();
  TriangleBatch batch(app_.get(), 2);
  ASSERT_TRUE(batch.Create());
  EXPECT_EQ(device_->GetDefaultPoolResourceCount(), base + 1);
  batch.Invalidate();
  EXPECT_FALSE(batch.HasBuffer());
  EXPECT_EQ(device_->GetDefaultPoolResourceCount(), base);
  QuadVertex v[6];
  Square(v, 20, 20, 30, 0xFFFFFFFFu);
  Begin2DFrame();
  // No Create follows the loss: Submit itself has to bring the buffer back before it can take
  // vertices.
  batch.Submit(v, 6);
  EndFrame();
  EXPECT_TRUE(batch.HasBuffer());
  EXPECT_LE(Distance(ReadFrame().AtUp(35, 35), 0xFFFFFFFFu), 2);
}
