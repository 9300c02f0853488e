// The application object in the test process: what it does without a device, and its display
// set-up on the real GL device.
#include "engine/frame/vyr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"
#include "tests/support/file_replacements.h"
#include "tests/support/init_record.h"
#include "tests/support/temp_dir.h"

namespace gpu = platform::gpu;
using test_support::ReadFile;
using test_support::TestName;
using test_support::WorkingDir;
using test_support::WriteFile;

namespace {

// Each Initialize in these tests gets this same record, so the cases differ only in the settings
// file written beforehand.
InitRecord Record() {
  return test_support::SilentRecord("VYR Test");
}

// Counts the operations the frame calls on it.
struct Counts {
  // Raised by Destroy, apart from the count of deletions, so that a test can tell a scene that was
  // shut down from one that was merely freed.
  int destroyed = 0;
  // Raised by the destructor; a value above 1 would mean a double delete, and 0 a scene that is
  // still held or leaked.
  int deleted = 0;
};

// Keeps its counts in an object of the test's, because the application owns the scene and has
// usually freed it by the time the counts are read.
class CountingScene final : public Scene {
 public:
  CountingScene(VYR* app, Counts& counts) : Scene(app), counts_(counts) {}
  ~CountingScene() override { ++counts_.deleted; }
  HRESULT Initialize() override { return S_OK; }
  HRESULT Render() override { return S_OK; }
  HRESULT Destroy() override {
    ++counts_.destroyed;
    return S_OK;
  }

 private:
  // Must outlive the scene, whose destructor still writes to it; the tests therefore declare their
  // counts before the application.
  Counts& counts_;
};

// A scene whose Initialize waits until the test lets it finish.
class GatedScene final : public Scene {
 public:
  GatedScene(VYR* app, std::shared_future<void> gate) : Scene(app), gate_(std::move(gate)) {}
  HRESULT Initialize() override {
    // Holds the load open until the test sets the promise behind the gate. Destroying an unset
    // promise also ends the wait, so a test that returns early does not leave the loader blocked
    // here for good.
    gate_.wait();
    return S_OK;
  }
  HRESULT Render() override { return S_OK; }
  HRESULT Destroy() override { return S_OK; }

 private:
  std::shared_future<void> gate_;
};

}  // namespace

TEST(VYR, ConstructedAndDestroyedWithoutInitializeTouchesNoFile) {
  WorkingDir work("untouched");
  Counts counts;
  {
    // The inner scope ends the application before the counts and the folder are checked, so its
    // destructor is part of what is tested.
    VYR app;
    // Only names the scene. Without a SwitchScene call it stays the waiting one, and the
    // destructor has to dispose of it.
    app.SetNextScene(std::make_unique<CountingScene>(&app, counts));
    EXPECT_EQ(app.GetRunState(), RunState::Clean);
    EXPECT_FALSE(app.IsQuitRequested());
    EXPECT_EQ(app.GetDevice(), nullptr);
  }
  // The waiting scene was destroyed once and freed; no log, settings or other file appeared.
  EXPECT_EQ(counts.destroyed, 1);
  // Unlike a scene that is replaced while it waits, which is freed without a Destroy call, the one
  // still waiting at the end gets Destroy first and is then deleted.
  EXPECT_EQ(counts.deleted, 1);
  EXPECT_TRUE(std::filesystem::is_empty(work.Path()));
}

TEST(VYR, NamingANextSceneTwiceKeepsOnlyTheLast) {
  Counts first, second;
  VYR app;
  EXPECT_EQ(app.SetNextScene(std::make_unique<CountingScene>(&app, first)), 1);
  // A value other than 0, so that the check below can see the second SetNextScene put the progress
  // back.
  app.SetLoadingProgress(40);
  EXPECT_EQ(app.SetNextScene(std::make_unique<CountingScene>(&app, second)), 1);
  EXPECT_EQ(first.deleted, 1);
  EXPECT_EQ(first.destroyed, 0);  // never initialised, so never destroyed
  EXPECT_EQ(app.GetLoadingProgress(), 0.0);
  // Naming a scene only requests the switch: it is pending, and nothing counts as ready until a
  // switch has been made and its load has finished.
  EXPECT_TRUE(app.IsSwitchPending());
  EXPECT_FALSE(app.IsSceneReady());
  ASSERT_NE(app.GetNextScene(), nullptr);
}

TEST(VYR, ScreenLayoutScalesFromTheAuthoredScreen) {
  VYR app;  // 1024 x 768 until a device is made
  struct Case {
    float in, x, y;
  };
  // The authored screen is 1280 x 1024, so the factors are 1024 / 1280 = 0.8 across and 768 / 1024
  // = 0.75 down: 640 becomes 512 and 480. Negative positions scale in the same way and are not
  // clamped.
  const Case cases[] = {{1280, 1024, 960}, {640, 512, 480}, {0, 0, 0}, {-128, -102.4f, -96}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(app.ScaleX(c.in), c.x) << c.in;
    EXPECT_FLOAT_EQ(app.ScaleY(c.in), c.y) << c.in;
  }
  // Fractions are taken of the real screen, not the authored one: 0.5 x 1024 = 512 and 0.25 x 768
  // = 192.
  EXPECT_FLOAT_EQ(app.FractionX(0.5f), 512);
  EXPECT_FLOAT_EQ(app.FractionY(0.25f), 192);
}

TEST(VYR, LoadingProgressIsClampedToAPercentage) {
  VYR app;
  struct Case {
    double in, stored;
  };
  // Values outside 0 to 100 go to the nearer end and fractions are kept. NaN must become 0; it
  // needs a case of its own because each ordered comparison with it is false, so a simple clamp
  // can let it through.
  const Case cases[] = {{50, 50}, {-3, 0}, {100, 100}, {250, 100}, {0.5, 0.5}, {std::nan(""), 0}};
  for (const Case& c : cases) {
    app.SetLoadingProgress(c.in);
    EXPECT_EQ(app.GetLoadingProgress(), c.stored) << c.in;
  }
}

TEST(VYR, RandomBetweenStaysWithinItsBounds) {
  VYR app;
  // Start values far outside the range on the wrong sides, so the first draw replaces both.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 5000; ++i) {
    const float r = app.RandomBetween(-2.0f, 3.0f);
    ASSERT_GE(r, -2.0f);
    ASSERT_LE(r, 3.0f);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  // The draws must also reach close to both ends, or a constant would pass. Each end strip is 0.1
  // of a range 5 wide, or 2 percent, so 5000 evenly spread draws practically cannot miss it.
  EXPECT_LT(low, -1.9f);
  EXPECT_GT(high, 2.9f);
}

// ---- On the GL device ----

namespace {

// An application initialised in a working folder of its own with the given settings.
struct Started {
  explicit Started(const std::string& settings) : work(TestName()) {
    // The settings must be on disk before Initialize, which reads them; the relative name puts
    // them in the folder that work has just set up.
    WriteFile("vyr.cfg", settings);
    result = app.Initialize(Record());
  }
  // Reads the file afresh at each call, so it shows what the running application has logged so
  // far.
  std::string Log() const { return ReadFile("output.html"); }

  // Declared before app so that it is built first and destroyed last: the application writes its
  // settings back when it ends, and needs the folder until then.
  WorkingDir work;
  VYR app;
  // Kept for the test to check, since gtest's ASSERT macros cannot be used in a constructor.
  HRESULT result = E_FAIL;
};

// Ends with a newline inside the [VYR] section, so a test can append further keys to it directly.
const char* const Windowed = "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\n";

}  // namespace

TEST(VYRDisplay, FilterSettingChoosesTheSamplerFilters) {
  struct Case {
    int filter;
    std::uint32_t min, mag, mip;
  };
  // Settings 1 and 2 differ only in the mip filter. Numbers outside 0 to 3, here 7 and -1, must
  // give the same filters as 0.
  const Case cases[] = {{0, 1, 1, 1}, {1, 2, 2, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {7, 1, 1, 1}, {-1, 1, 1, 1}};
  for (const Case& c : cases) {
    Started s(std::string(Windowed) + "Filter=" + std::to_string(c.filter) + "\n");
    ASSERT_EQ(s.result, S_OK) << s.Log();
    gpu::Device* d = s.app.GetDevice();
    // No row expects 0, so a getter that leaves its output untouched fails the comparison.
    std::uint32_t min = 0, mag = 0, mip = 0;
    d->GetSamplerState(0, gpu::SamplerState::MinFilter, min);
    d->GetSamplerState(0, gpu::SamplerState::MagFilter, mag);
    d->GetSamplerState(0, gpu::SamplerState::MipFilter, mip);
    EXPECT_EQ(min, c.min) << "Filter=" << c.filter;
    EXPECT_EQ(mag, c.mag) << "Filter=" << c.filter;
    EXPECT_EQ(mip, c.mip) << "Filter=" << c.filter;
  }
}

TEST(VYRDisplay, DefaultRenderStatesAreSetOnTheNewDevice) {
  Started s(Windowed);
  ASSERT_EQ(s.result, S_OK) << s.Log();
  gpu::Device* d = s.app.GetDevice();
  struct Expect {
    gpu::RenderState state;
    std::uint32_t value;
  };
  const Expect states[] = {
      {gpu::RenderState::ZEnable, 1},
      {gpu::RenderState::ZWriteEnable, 1},
      {gpu::RenderState::AlphaBlendEnable, 1},
      {gpu::RenderState::SrcBlend, static_cast<std::uint32_t>(gpu::Blend::SrcAlpha)},
      {gpu::RenderState::DestBlend, static_cast<std::uint32_t>(gpu::Blend::InvSrcAlpha)},
      {gpu::RenderState::SpecularEnable, 1},
      {gpu::RenderState::ShadeMode, static_cast<std::uint32_t>(gpu::ShadeMode::Gouraud)},
      {gpu::RenderState::DitherEnable, 0},
      {gpu::RenderState::Lighting, 1},
      {gpu::RenderState::Ambient, 0xFFFFFFFFu},
      {gpu::RenderState::MultiSampleAntialias, 0},
  };
  for (const Expect& e : states) {
    // A value that stands out if the getter writes nothing; starting from 0 or 1 would let several
    // of the states pass unread.
    std::uint32_t value = 0xDEAD;
    d->GetRenderState(e.state, value);
    EXPECT_EQ(value, e.value) << "state " << static_cast<int>(e.state);
  }
  std::uint32_t op = 0, transform = 0;
  d->GetTextureStageState(0, gpu::TextureStageState::ColorOp, op);
  EXPECT_EQ(op, static_cast<std::uint32_t>(gpu::TextureOp::Modulate));
  d->GetTextureStageState(0, gpu::TextureStageState::TextureTransformFlags, transform);
  EXPECT_EQ(transform, gpu::ttf::Count2);  // set after the modulate stage turned it off
}

TEST(VYRDisplay, WindowedBackBufferHasTheDesktopSize) {
  Started s(Windowed);
  ASSERT_EQ(s.result, S_OK) << s.Log();
  // A second, independent Gpu object gives the expected size, so the application's own figures are
  // not compared with themselves.
  auto probe = gpu::Gpu::Create();
  ASSERT_NE(probe, nullptr);
  gpu::DisplayMode desktop;
  ASSERT_EQ(probe->GetAdapterDisplayMode(0, desktop), S_OK);
  const gpu::PresentParameters& p = s.app.GetPresentParameters();
  EXPECT_EQ(p.backBufferWidth, desktop.width);
  EXPECT_EQ(p.backBufferHeight, desktop.height);
  EXPECT_EQ(s.app.GetWidth(), static_cast<float>(desktop.width));
  EXPECT_EQ(s.app.GetHeight(), static_cast<float>(desktop.height));
  EXPECT_TRUE(p.windowed);
  // Flip belongs to a window without anti-aliasing; the tests with FullScreen=1 or UseAA=1 expect
  // Discard.
  EXPECT_EQ(p.swapEffect, gpu::SwapEffect::Flip);
  // The settings have no VSync key, which counts as off; with VSync=1 the full-screen test expects
  // IntervalDefault.
  EXPECT_EQ(p.presentationInterval, gpu::present::IntervalImmediate);
}

// A window opens at the size the configuration tool saved, which need not be one of the adapter's
// modes, and draws at that size.
TEST(VYRDisplay, AWindowOpensAtTheSavedWindowSize) {
  Started s(std::string(Windowed) + "WindowWidth=1024\nWindowHeight=640\n");
  ASSERT_EQ(s.result, S_OK) << s.Log();
  ASSERT_NE(s.app.GetWindow(), nullptr);
  int width = 0, height = 0;
  s.app.GetWindow()->GetClientSize(width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 640);
  // Checked apart from the client area, as a window of the right size does not by itself show that
  // the picture is drawn at that size.
  EXPECT_EQ(s.app.GetPresentParameters().backBufferWidth, 1024u);
  EXPECT_EQ(s.app.GetPresentParameters().backBufferHeight, 640u);
}

TEST(VYRDisplay, MissingResolutionUsesTheLastModeOfTheFormat) {
  // There is no Resolution key here, and that is the case under test: the start must pick a mode
  // by itself and go on.
  Started s("[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=1\nVSync=1\n");
  ASSERT_EQ(s.result, S_OK) << s.Log();
  auto probe = gpu::Gpu::Create();
  const unsigned count = probe->GetAdapterModeCount(0, gpu::fmt::X8R8G8B8);
  // Must hold before count - 1 is used as an index, because count is unsigned and 0 would wrap
  // round to a huge number.
  ASSERT_GT(count, 0u);
  gpu::DisplayMode last;
  ASSERT_EQ(probe->EnumAdapterModes(0, gpu::fmt::X8R8G8B8, count - 1, last), S_OK);
  const gpu::PresentParameters& p = s.app.GetPresentParameters();
  EXPECT_EQ(p.backBufferWidth, last.width);
  EXPECT_EQ(p.backBufferHeight, last.height);
  EXPECT_EQ(p.fullScreenRefreshRate, last.refreshRate);
  EXPECT_FALSE(p.windowed);
  EXPECT_EQ(p.swapEffect, gpu::SwapEffect::Discard);
  EXPECT_EQ(p.presentationInterval, gpu::present::IntervalDefault);
  EXPECT_FLOAT_EQ(s.app.GetWindowCenterX(), last.width * 0.5f);
  // A reset builds the same parameters: the stored index now names that mode.
  const gpu::PresentParameters again = s.app.BuildPresentParameters(false);
  EXPECT_EQ(again.backBufferWidth, last.width);
  EXPECT_EQ(again.backBufferHeight, last.height);
}

TEST(VYRDisplay, AntiAliasingChoosesDiscardAndItsSampleSettings) {
  struct Case {
    const char* settings;
    gpu::MultiSampleType type;
    std::uint32_t quality;
    const char* logLine;
  };
  // The quality asked for is one less than the number logged: a logged 1 gives 0, and a logged 0
  // wraps round to 0xFFFFFFFF.
  const Case cases[] = {
      {"UseAA=1\nSamples=1\nQuality1=1\n", 1, 0, "MultiSampleQuality: 1"},
      // Anti-aliasing on with no sample settings asks for type 0 with quality -1.
      {"UseAA=1\n", 0, 0xFFFFFFFFu, "MultiSampleQuality: 0"},
  };
  for (const Case& c : cases) {
    Started s(std::string(Windowed) + c.settings);
    // Read without requiring S_OK from Initialize: the checks cover what was asked for and logged,
    // not whether a device accepted it.
    const gpu::PresentParameters& p = s.app.GetPresentParameters();
    EXPECT_EQ(p.swapEffect, gpu::SwapEffect::Discard) << c.settings;
    EXPECT_EQ(p.multiSampleType, c.type) << c.settings;
    EXPECT_EQ(p.multiSampleQuality, c.quality) << c.settings;
    EXPECT_NE(s.Log().find(c.logLine), std::string::npos) << c.settings;
  }
}

TEST(VYRDisplay, ScreenshotsTakeTheFirstFreeName) {
  Started s(Windowed);
  ASSERT_EQ(s.result, S_OK) << s.Log();
  ASSERT_EQ(s.app.RenderFrame(), S_OK);  // one presented frame (the loading screen)
  // The first press takes the plain name and the other eleven take the numbers 0 to 10, which is
  // why Shot11 must not exist afterwards.
  for (int press = 0; press < 12; ++press) ASSERT_TRUE(s.app.ScreenShot()) << press;
  EXPECT_TRUE(std::filesystem::exists("Shot.bmp"));
  for (int n = 0; n <= 10; ++n)
    EXPECT_TRUE(std::filesystem::exists("Shot" + std::to_string(n) + ".bmp")) << n;
  EXPECT_FALSE(std::filesystem::exists("Shot11.bmp"));

  // With every name taken, the last one is written over.
  for (int n = 11; n <= 512; ++n) WriteFile("Shot" + std::to_string(n) + ".bmp", "old");
  ASSERT_TRUE(s.app.ScreenShot());
  // The filler files hold only three bytes, so this size shows that a picture took the place of
  // the last one.
  EXPECT_GT(std::filesystem::file_size("Shot512.bmp"), 54u);
  EXPECT_FALSE(std::filesystem::exists("Shot513.bmp"));
  // The file before the last is untouched, so running out of names costs just one old shot.
  EXPECT_EQ(ReadFile("Shot511.bmp"), "old");
}

TEST(VYR, SceneReplacedWhileLoadingLeavesTheNewOneNotReady) {
  VYR app;
  // Declared after the application and so destroyed before it: if an assertion ends the test
  // early, the abandoned gates open and the loaders can finish before the application is torn
  // down.
  std::promise<void> firstGate, secondGate;
  app.SetNextScene(std::make_unique<GatedScene>(&app, firstGate.get_future().share()));
  ASSERT_TRUE(app.SwitchScene());
  // The first scene is replaced while it is still loading; then its loader finishes.
  app.SetNextScene(std::make_unique<GatedScene>(&app, secondGate.get_future().share()));
  firstGate.set_value();
  // Polls for at least 5 seconds (500 x 10 ms) before giving up, so a loader that never finishes
  // fails the test instead of hanging it.
  for (int i = 0; i < 500 && !app.IsSceneReady(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Ready here speaks of the first scene, whose load runs to its end although a replacement is
  // already waiting.
  ASSERT_TRUE(app.IsSceneReady()) << "the first loader did not finish";
  ASSERT_TRUE(app.SwitchScene());
  // The second gate is still shut, so a true value could only be left over from the first scene.
  // SwitchScene has to clear it, or an unloaded scene would be rendered.
  EXPECT_FALSE(app.IsSceneReady()) << "the second scene is still loading";
  secondGate.set_value();
  for (int i = 0; i < 500 && !app.IsSceneReady(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(app.IsSceneReady());
}

namespace {

// A scene that names what it loads.
class CaptionedScene final : public Scene {
 public:
  CaptionedScene(VYR* app, std::string caption) : Scene(app), caption_(std::move(caption)) {}
  HRESULT Initialize() override { return S_OK; }
  HRESULT Render() override { return S_OK; }
  HRESULT Destroy() override { return S_OK; }
  std::string LoadingCaption() const override { return caption_; }

 private:
  std::string caption_;
};

}  // namespace

// The loading screen names what the new scene says it loads, and nothing for a scene that names
// nothing: a caption never stays over from the scene before.
TEST(VYR, EachSceneSwitchShowsTheNewScenesLoadingCaption) {
  Counts counts;  // outlives the application, which destroys its last scene
  VYR app;
  app.SetNextScene(std::make_unique<CaptionedScene>(&app, "Mission 3"));
  ASSERT_TRUE(app.SwitchScene());
  EXPECT_EQ(app.GetLoadingCaption(), "Mission 3");
  // This scene does not override LoadingCaption, so the base class answers for it, and the earlier
  // caption must give way to an empty one.
  app.SetNextScene(std::make_unique<CountingScene>(&app, counts));
  ASSERT_TRUE(app.SwitchScene());
  EXPECT_EQ(app.GetLoadingCaption(), "");
}

namespace {

// Records the frame's calls; its Prepare fills the frame with a colour the loading screen never shows.
class PreparingScene final : public Scene {
 public:
  PreparingScene(VYR* app, std::vector<std::string>& calls, bool prepares)
      : Scene(app), calls_(calls), prepares_(prepares) {}
  HRESULT Initialize() override { return S_OK; }
  bool Prepare() override {
    calls_.push_back("prepare");
    // Fills the back buffer, so if the frame presented it without drawing over it, this colour
    // would reach the front buffer, where FrontCentre would find it.
    if (prepares_) app_->GetDevice()->Clear(0, nullptr, gpu::clear::Target, PrepareColour, 1.0f, 0);
    // Tells the frame whether anything was drawn: after true, Render waits for the next frame;
    // after false, it follows in the same one.
    return prepares_;
  }
  HRESULT Render() override {
    calls_.push_back("render");
    return S_OK;
  }
  // Leaves calls_ alone: the test declares that vector after the application, so it is already
  // gone when the application destroys its last scene.
  HRESULT Destroy() override { return S_OK; }
  static constexpr std::uint32_t PrepareColour = 0xFFFF00FFu;

 private:
  std::vector<std::string>& calls_;
  bool prepares_;
};

// The front buffer's centre pixel, opaque.
std::uint32_t FrontCentre(gpu::Device& device) {
  gpu::Surface* back = nullptr;
  device.GetBackBuffer(0, 0, &back);
  gpu::SurfaceDesc d;
  back->GetDesc(d);
  std::unique_ptr<gpu::Surface> shot;
  device.CreateOffscreenPlainSurface(d.width, d.height, gpu::fmt::A8R8G8B8, gpu::Pool::Scratch, shot);
  // A pixel that was read is returned with its alpha bits set, so 0 cannot be mistaken for one.
  if (!shot || Failed(device.GetFrontBufferData(0, shot.get()))) return 0;
  gpu::LockedRect r;
  std::uint32_t pixel = 0;
  if (Succeeded(shot->LockRect(r, nullptr, gpu::lock::ReadOnly))) {
    // Rows are stepped by the pitch, since they may be longer than width x 4 bytes. On a 1024 x
    // 640 surface this reads 320 rows down and 512 x 4 = 2048 bytes in.
    std::memcpy(&pixel,
                static_cast<const std::uint8_t*>(r.bits) + (d.height / 2) * r.pitch + (d.width / 2) * 4, 4);
    shot->UnlockRect();
  }
  // Forces the alpha bits on, so the result compares with an opaque colour whatever the front
  // buffer holds there.
  return pixel | 0xFF000000u;
}

}  // namespace

// A scene that has finished loading is prepared once, on a frame of its own that still shows the
// loading screen, before its first Render; a scene that draws nothing to prepare loses no frame.
TEST(VYRDisplay, ALoadedSceneIsPreparedOnceUnseenBeforeItsFirstFrame) {
  for (const bool prepares : {true, false}) {
    Started s(Windowed);
    ASSERT_EQ(s.result, S_OK) << s.Log();
    std::vector<std::string> calls;
    s.app.SetNextScene(std::make_unique<PreparingScene>(&s.app, calls, prepares));
    ASSERT_TRUE(s.app.SwitchScene());
    for (int i = 0; i < 500 && !s.app.IsSceneReady(); ++i) {
      // Frames go on being drawn during the load, and the scene must not be called in any of them.
      ASSERT_EQ(s.app.RenderFrame(), S_OK);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(s.app.IsSceneReady());
    // Being ready is not enough to call the scene; the first call comes with the next RenderFrame.
    ASSERT_TRUE(calls.empty());
    ASSERT_EQ(s.app.RenderFrame(), S_OK);
    if (prepares) {
      EXPECT_EQ(calls, (std::vector<std::string>{"prepare"}));
      EXPECT_NE(FrontCentre(*s.app.GetDevice()), PreparingScene::PrepareColour)
          << "what Prepare drew was shown";
      ASSERT_EQ(s.app.RenderFrame(), S_OK);
      EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "render"}));
    } else {
      EXPECT_EQ(calls, (std::vector<std::string>{"prepare", "render"}));
    }
    ASSERT_EQ(s.app.RenderFrame(), S_OK);
    EXPECT_EQ(calls.back(), "render");
    // Later frames only render: a second Prepare would cost another frame on the loading screen.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "prepare"), 1);
  }
}

// Settings that name what this machine does not have (one adapter here, no reference device) are
// replaced by what it has, each with a log line; the start goes on, and a clean quit writes the
// replacements back.
TEST(VYRDisplay, SettingsThisMachineDoesNotOfferFallBackToWhatItHas) {
  auto probe = gpu::Gpu::Create();
  ASSERT_NE(probe, nullptr);
  gpu::DisplayMode desktop;
  ASSERT_EQ(probe->GetAdapterDisplayMode(0, desktop), S_OK);
  const int desktopFormat = static_cast<int>(desktop.format);
  // The fallback for a bad Resolution is the last mode of the format. This is worked out from the
  // machine at hand, so the table holds on any display.
  const int lastMode = static_cast<int>(probe->GetAdapterModeCount(0, desktop.format)) - 1;
  ASSERT_GE(lastMode, 0);
  const unsigned adapters = probe->GetAdapterCount();

  struct Case {
    std::string settings;
    std::vector<std::pair<std::string, int>> replaced;  // key and the value that replaced it
  };
  const std::string windowed = "[VYR]\nIsSetup=1\nFullScreen=0\nBackBuffer=22\n";
  const std::string full = "[VYR]\nIsSetup=1\nFullScreen=1\nFormat=" + std::to_string(desktopFormat) + "\n";
  const Case cases[] = {
      {windowed + "Format=22\nAdapter=" + std::to_string(adapters + 6) + "\n", {{"Adapter", 0}}},
      {windowed + "Format=22\nDevice=2\n", {{"Device", 1}}},
      {windowed + "Format=22\nDevice=9\n", {{"Device", 1}}},
      {windowed, {{"Format", desktopFormat}}},  // no "Format": 0 lists no modes
      {windowed + "Format=77\n", {{"Format", desktopFormat}}},
      {windowed + "Format=22\nResolution=999\n", {{"Resolution", lastMode}}},
      {windowed + "Format=22\nResolution=-5\n", {{"Resolution", lastMode}}},
      {full + "BackBuffer=99\nResolution=0\n", {{"BackBuffer", desktopFormat}}},
      {windowed + "Format=22\nAdapter=7\nDevice=2\nResolution=999\n",
       {{"Adapter", 0}, {"Device", 1}, {"Resolution", lastMode}}},
      // What the machine has is left alone.
      {windowed + "Format=22\nDevice=1\nResolution=-1\nAdapter=0\n", {}},
      {full + "BackBuffer=" + std::to_string(desktopFormat) + "\nResolution=0\n", {}},
  };
  const auto countLines = [](const std::string& log) {
    std::size_t lines = 0;
    // The step past each match keeps find from returning the same place for ever.
    for (std::size_t at = 0; (at = log.find("Display setting \"", at)) != std::string::npos; ++at) ++lines;
    return lines;
  };
  for (const Case& c : cases) {
    WorkingDir work(TestName());
    WriteFile("vyr.cfg", c.settings);
    {
      // Lives in a scope of its own because the replacements reach vyr.cfg only when the
      // application ends, and the file is read right after.
      VYR app;
      ASSERT_EQ(app.Initialize(Record()), S_OK) << c.settings << ReadFile("output.html");
      ASSERT_NE(app.GetDevice(), nullptr) << c.settings;
      const std::string log = ReadFile("output.html");
      // An exact count, so a line about a setting that was fine fails as well as a missing one.
      EXPECT_EQ(countLines(log), c.replaced.size()) << c.settings << log;
      for (const auto& [key, value] : c.replaced) {
        const std::string head = "Display setting \"" + key + "\" ";
        const auto at = log.find(head);
        ASSERT_NE(at, std::string::npos) << c.settings << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find("; using "), std::string::npos) << line;
        // Compares everything from the new value to the end of the line, so nothing may follow it:
        // for 0 the line must end in ", 0.</li>".
        EXPECT_EQ(line.substr(line.find(", " + std::to_string(value) + ".")),
                  ", " + std::to_string(value) + ".</li>")
            << line;
      }
      EXPECT_EQ(app.GetDisplayCorrections().size(), c.replaced.size()) << c.settings;
    }
    // The clean quit wrote the replacements back, and a start with them needs no replacement.
    vyrINI written;
    written.SetFile("vyr.cfg");
    for (const auto& [key, value] : c.replaced)
      EXPECT_EQ(written.ReadInt("VYR", key.c_str(), -100), value) << c.settings << key;
    EXPECT_EQ(written.ReadInt("VYR", "IsSetup", -1), 1);
    {
      VYR again;
      ASSERT_EQ(again.Initialize(Record()), S_OK) << ReadFile("vyr.cfg");
      // Zero also requires the log to start afresh, since the first run wrote its lines to a file
      // of the same name.
      EXPECT_EQ(countLines(ReadFile("output.html")), 0u) << ReadFile("vyr.cfg");
      EXPECT_TRUE(again.GetDisplayCorrections().empty());
    }
  }
}

TEST(VYRDisplay, ReplacedDisplaySettingsAreKeptOnlyAfterACleanRun) {
  WorkingDir work(TestName());
  WriteFile("vyr.cfg", "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nAdapter=7\n");
  {
    VYR app;
    app.SetViewerOpener([](const std::string&) { return true; });  // a failed run shows its log
    ASSERT_EQ(app.Initialize(Record()), S_OK);
    // Set before the application goes out of scope, because its destructor decides by the run
    // state what to write back.
    app.SetRunState(RunState::Failed);
  }
  vyrINI written;
  written.SetFile("vyr.cfg");
  // The run itself used a replacement adapter, but after a failure the file keeps the user's 7.
  EXPECT_EQ(written.ReadInt("VYR", "Adapter", -1), 7);
  // The run state is written even so: 2 after a failed run, where a clean one leaves 1.
  EXPECT_EQ(written.ReadInt("VYR", "IsSetup", -1), 2);
}

TEST(VYR, SettingsKeptAtQuitAreWrittenWithTheRunStateInOneReplacement) {
  WorkingDir work(TestName());
  WriteFile("vyr.cfg", "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\n[Korvathel]\nFog=0\n");
  // Created after the settings file is written, so that this first write is not counted.
  frame_test::FileReplacements replaced(".");
  {
    VYR app;
    ASSERT_EQ(app.Initialize(Record()), S_OK);
    for (int k = 0; k < 10; ++k) app.SaveAtQuit("Korvathel", "ACTION" + std::to_string(k), 100 + k);
    app.SaveAtQuit("Korvathel", "Fog", 1);
    app.SaveAtQuit("Korvathel", "Fog", 2);  // the later value wins
  }
  // Twelve SaveAtQuit calls and the run state must reach the disk in a single replacement, so the
  // file never holds only some of them. It also means that Initialize and SaveAtQuit do not
  // replace the file themselves.
  EXPECT_EQ(replaced.Of("vyr.cfg"), 1);
  vyrINI written;
  written.SetFile("vyr.cfg");
  // The last of the ten keys, 100 + 9, shows that the queue was written to its end.
  EXPECT_EQ(written.ReadInt("Korvathel", "ACTION9", -1), 109);
  EXPECT_EQ(written.ReadInt("Korvathel", "Fog", -1), 2);
  EXPECT_EQ(written.ReadInt("VYR", "IsSetup", -1), 1);
}
