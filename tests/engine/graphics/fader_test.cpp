// The fader: its alpha ramp on a driven clock, when fades may start, and what it draws.
#include "engine/graphics/fader.h"

#include <functional>

#include "engine/graphics/vertex_buffer.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;

namespace {

std::uint32_t ReadClock(void* context) {
  return *static_cast<std::uint32_t*>(context);
}

class FaderTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    fader_ =
        std::make_unique<Fader>(TargetOf(app_.get()), app_->GetWidth(), app_->GetHeight(), ReadClock, &now_);
  }
  void TearDown() override {
    fader_.reset();
    GraphicsTest::TearDown();
  }
  // One frame: Update in the 2D part with blending, as scenes call it.
  Frame UpdateFrame() {
    Begin2DFrame(0xFF0000FFu);
    app_->SetAlphaBlend(true);
    fader_->Update();
    EndFrame();
    return ReadFrame();
  }

  std::uint32_t now_ = 10000;
  std::unique_ptr<Fader> fader_;
};

}  // namespace

TEST_F(FaderTest, FadeFromColourFollowsItsRampDownToZero) {
  fader_->SetDuration(2.0f);
  fader_->SetColour(255, 0, 0);
  fader_->Opaque();
  fader_->FadeFromColour();
  EXPECT_TRUE(fader_->IsFadingOut());
  struct Step {
    std::uint32_t ms;  // since the start
    float alpha;
  };
  const Step steps[] = {{0, 255.0f}, {500, 191.25f}, {1000, 127.5f}, {1500, 63.75f}, {1970, 3.825f}};
  for (const Step& s : steps) {
    now_ = 10000 + s.ms;
    UpdateFrame();
    EXPECT_NEAR(fader_->GetAlpha(), s.alpha, 1e-3f) << s.ms;
    EXPECT_TRUE(fader_->IsFadingOut()) << s.ms;
  }
  // Below 5: the next update sets exactly 0 and the fade ends.
  now_ = 10000 + 1980;
  UpdateFrame();
  EXPECT_EQ(fader_->GetAlpha(), 0.0f);
  EXPECT_FALSE(fader_->IsFadingOut());
  UpdateFrame();
  EXPECT_TRUE(fader_->IsIdle());
}

TEST_F(FaderTest, FadeToColourRisesToOpaqueAndColoursTheScreen) {
  fader_->SetColour(255, 0, 0);
  fader_->SetDuration(1.0f);
  fader_->FadeToColour();
  EXPECT_EQ(fader_->GetAlpha(), 1.0f);
  now_ += 500;
  Frame f = UpdateFrame();
  EXPECT_NEAR(fader_->GetAlpha(), 127.5f, 1e-3f);
  // Half-way: red over the blue background, half each.
  const std::uint32_t half = f.AtUp(f.width / 2, f.height / 2);
  EXPECT_NEAR(double((half >> 16) & 0xFF), 127, 3);
  EXPECT_NEAR(double(half & 0xFF), 128, 3);
  now_ += 480;
  UpdateFrame();  // 249.9: still ramping
  EXPECT_TRUE(fader_->IsFadingIn());
  now_ += 100;
  UpdateFrame();  // 249.9 was not above 250: this step computes 275.4 and keeps ramping
  now_ += 10;
  f = UpdateFrame();
  EXPECT_EQ(fader_->GetAlpha(), 255.0f);
  EXPECT_FALSE(fader_->IsFadingIn());
  EXPECT_LE(Distance(f.AtUp(0, 0), 0xFFFF0000u), 2);
  EXPECT_LE(Distance(f.AtUp(f.width - 1, f.height - 1), 0xFFFF0000u), 2);
  EXPECT_EQ(fader_->GetColour(), 0xFFFF0000u);
}

TEST_F(FaderTest, AFadeStartsOnlyWhenIdleAndNotAlreadyThere) {
  fader_->Opaque();
  fader_->FadeFromColour();
  now_ += 100;
  fader_->Update();
  const float alpha = fader_->GetAlpha();
  fader_->FadeToColour();  // a fade-out runs: nothing
  EXPECT_TRUE(fader_->IsFadingOut());
  EXPECT_FALSE(fader_->IsFadingIn());
  EXPECT_EQ(fader_->GetAlpha(), alpha);

  fader_->Clear();
  EXPECT_EQ(fader_->GetAlpha(), 0.0f);
  fader_->FadeFromColour();  // already clear: nothing
  EXPECT_FALSE(fader_->IsFadingOut());
  fader_->Opaque();
  fader_->FadeToColour();  // already opaque: nothing
  EXPECT_FALSE(fader_->IsFadingIn());
}

TEST_F(FaderTest, ClearFaderDrawsNothing) {
  fader_->SetColour(255, 255, 255);
  fader_->Clear();
  const Frame f = UpdateFrame();
  EXPECT_LE(Distance(f.AtUp(f.width / 2, f.height / 2), 0xFF0000FFu), 2);
  EXPECT_TRUE(fader_->IsIdle());
}

TEST_F(FaderTest, InvalidatedFaderIsRestoredForTheScreen) {
  const std::size_t before = device_->GetDefaultPoolResourceCount();
  fader_->Invalidate();
  EXPECT_EQ(device_->GetDefaultPoolResourceCount(), before - 1);
  fader_->SetColour(0, 255, 0);
  fader_->Opaque();  // nothing to write into while lost
  Frame f = UpdateFrame();
  EXPECT_LE(Distance(f.AtUp(10, 10), 0xFF0000FFu), 2);
  ASSERT_TRUE(fader_->Restore());
  f = UpdateFrame();
  EXPECT_LE(Distance(f.AtUp(10, 10), 0xFF00FF00u), 2);
}

// A fader that stands still over a fresh clear is copied from the picture it left, and the copy is the
// picture it would draw; whatever the picture depends on makes it draw anew.
TEST_F(FaderTest, AStillFaderIsCopiedFromItsKeptPictureWhichLooksTheSame) {
  fader_->SetColour(0, 255, 0);
  fader_->SetAlpha(128);  // translucent: the picture depends on the clear's colour too
  const Frame drawn = UpdateFrame();
  EXPECT_FALSE(fader_->CopiedLastFrame());
  const Frame copied = UpdateFrame();
  EXPECT_TRUE(fader_->CopiedLastFrame());
  EXPECT_EQ(copied.pixels, drawn.pixels);

  struct Change {
    const char* what;
    std::function<void()> apply;
    std::uint32_t clear;
  };
  const Change changes[] = {
      {"alpha", [&] { fader_->SetAlpha(200); }, 0xFF0000FFu},
      {"colour", [&] { fader_->SetColour(255, 0, 0); }, 0xFF0000FFu},
      {"clear colour", [] {}, 0xFF00FFFFu},
  };
  for (const Change& c : changes) {
    c.apply();
    Begin2DFrame(c.clear);
    app_->SetAlphaBlend(true);
    fader_->Update();
    EndFrame();
    const Frame fresh = ReadFrame();
    EXPECT_FALSE(fader_->CopiedLastFrame()) << c.what;
    Begin2DFrame(c.clear);
    app_->SetAlphaBlend(true);
    fader_->Update();
    EndFrame();
    EXPECT_TRUE(fader_->CopiedLastFrame()) << c.what;
    EXPECT_EQ(ReadFrame().pixels, fresh.pixels) << c.what;
  }

  // Something drawn before the fader is part of no kept picture; nor is a frame of a running fade.
  Begin2DFrame(0xFF00FFFFu);
  app_->SetAlphaBlend(true);
  Fader other(TargetOf(app_.get()), app_->GetWidth(), app_->GetHeight(), ReadClock, &now_);
  other.SetAlpha(10);
  other.Update();
  fader_->Update();
  EndFrame();
  EXPECT_FALSE(fader_->CopiedLastFrame());
  fader_->Clear();
  fader_->FadeToColour();
  now_ += 100;
  UpdateFrame();
  EXPECT_FALSE(fader_->CopiedLastFrame());
}

TEST(FaderColour, ComponentsAreCutToWholeNumbers) {
  struct Case {
    float a, r, g, b;
    std::uint32_t argb;
  };
  const Case cases[] = {{255, 255, 255, 255, 0xFFFFFFFFu},
                        {127.9f, 0.5f, 1.99f, 200.2f, 0x7F0001C8u},
                        {0, 0, 0, 0, 0},
                        {-3.8f, 300, 0, 0, 0x00FF0000u}};
  for (const Case& c : cases) EXPECT_EQ(PackColour(c.a, c.r, c.g, c.b), c.argb) << std::hex << c.argb;
}

TEST_F(FaderTest, ApplicationFaderExistsAndFollowsTheApplicationClock) {
  Fader* fader = app_->GetFader();
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(fader->GetAlpha(), 0.0f);
  EXPECT_EQ(fader->GetRate(), 255.0f);
  EXPECT_TRUE(fader->GetBuffer().IsCreated());
}
