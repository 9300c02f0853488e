#include <cmath>
#include <cstring>

#include "tests/platform/gpu/gpu_fixture.h"
namespace gpu_test {
TEST_F(GpuTest, Smoke) {
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF336699u, 1.0f, 0), S_OK);
  EXPECT_EQ(Pixel(3, 3), 0xFF336699u);
  Use2D();
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 32, 32, 0xFFFF0000u)), S_OK);
  EXPECT_EQ(Pixel(5, 60), 0xFFFF0000u);  // bottom-left in y-up units is the lower rows
  EXPECT_EQ(Pixel(5, 5), 0xFF336699u);
}
}  // namespace gpu_test
