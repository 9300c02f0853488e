// Display settings the machine does not offer, on the real GL device: anti-aliasing settings brought
// from another machine fall back to what this adapter offers (or to none) with a log line, as the
// other display settings do, and an unplayable "MaxFPS" is clamped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/frame/vyr.h"
#include "platform/gpu/gpu.h"
#include "tests/support/init_record.h"
#include "tests/support/temp_dir.h"

namespace gpu = platform::gpu;
using test_support::ReadFile;
using test_support::TestName;
using test_support::WorkingDir;
using test_support::WriteFile;

namespace {

InitRecord Record() {
  return test_support::SilentRecord("VYR Display");
}

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The quality levels the first adapter offers for a multisample kind on the desktop's format and the
// depth format a device takes, 0 when it does not offer the kind.
struct Offer {
  std::unique_ptr<gpu::Gpu> probe = gpu::Gpu::Create();
  gpu::DisplayMode desktop;
  gpu::Format depth = gpu::fmt::Unknown;

  Offer() {
    probe->GetAdapterDisplayMode(0, desktop);
    for (gpu::Format f : {gpu::fmt::D24FS8, gpu::fmt::D24X4S4, gpu::fmt::D24X8, gpu::fmt::D16}) {
      if (probe->CheckDeviceFormat(0, gpu::DeviceType::Hal, desktop.format, gpu::usage::DepthStencil,
                                   gpu::ResourceType::Surface, f) == S_OK) {
        depth = f;
        break;
      }
    }
  }
  std::uint32_t Levels(int kind) const {
    std::uint32_t back = 0, z = 0;
    if (Failed(probe->CheckDeviceMultiSampleType(0, gpu::DeviceType::Hal, desktop.format, true,
                                                 static_cast<gpu::MultiSampleType>(kind), &back)) ||
        Failed(probe->CheckDeviceMultiSampleType(0, gpu::DeviceType::Hal, depth, true,
                                                 static_cast<gpu::MultiSampleType>(kind), &z)))
      return 0;
    return std::min(back, z);
  }
  // The most samples offered below `kind`, 0 when none.
  int Below(int kind) const {
    for (int k = std::min(kind, 17) - 1; k >= 2; --k) {
      if (Levels(k) > 0) return k;
    }
    return 0;
  }
};

}  // namespace

// Each case starts, makes a device, and replaces exactly the named keys; a clean quit writes the
// replacements, and the next start needs none.
TEST(DisplaySettings, AntiAliasingTheAdapterDoesNotOfferFallsBackToWhatItOffers) {
  const Offer offer;
  ASSERT_NE(offer.probe, nullptr);
  const int most = offer.Below(17);
  ASSERT_GT(most, 0) << "the adapter offers no multisampling at all";
  const std::uint32_t mostLevels = offer.Levels(most);

  struct Case {
    std::string settings;
    std::vector<std::pair<std::string, int>> replaced;  // key and the value that replaced it
    bool antiAliased;                                   // the device multisamples
  };
  const std::string base = "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=0\nUseAA=1\n";
  const std::string offered = "Samples=" + std::to_string(most) + "\n";
  std::vector<Case> cases = {
      // Another machine's kind, more than any adapter has.
      {base + "Samples=99\nQuality1=1\n", {{"Samples", most}}, true},
      // The kind of this adapter with no quality (the tool writes both; a hand edit may not).
      {base + offered, {{"Quality1", 1}}, true},
      {base + offered + "Quality1=-4\n", {{"Quality1", 1}}, true},
      // A quality level past the adapter's.
      {base + offered + "Quality1=" + std::to_string(mostLevels + 7) + "\n",
       {{"Quality1", static_cast<int>(mostLevels)}},
       true},
      // Both at once.
      {base + "Samples=40\nQuality1=0\n", {{"Samples", most}, {"Quality1", 1}}, true},
      // No kind below it at all: anti-aliasing goes off.
      {base + "Samples=-3\nQuality1=1\n", {{"UseAA", 0}}, false},
      // What the adapter offers is left alone, and "UseAA" with no kind asks the adapter nothing.
      {base + offered + "Quality1=1\n", {}, true},
      {base, {}, false},
  };
  if (offer.Levels(1) == 0)
    cases.push_back({base + "Samples=1\nQuality1=1\n", {{"UseAA", 0}}, false});
  else
    cases.push_back({base + "Samples=1\nQuality1=" + std::to_string(offer.Levels(1) + 1) + "\n",
                     {{"Quality1", static_cast<int>(offer.Levels(1))}},
                     true});

  for (const Case& c : cases) {
    WorkingDir work(TestName());
    WriteFile("vyr.cfg", c.settings);
    {
      VYR app;
      ASSERT_EQ(app.Initialize(Record()), S_OK) << c.settings << ReadFile("output.html");
      ASSERT_NE(app.GetDevice(), nullptr) << c.settings;
      EXPECT_EQ(app.GetRunState(), RunState::Clean) << c.settings;
      const std::string log = ReadFile("output.html");
      EXPECT_EQ(CountOf(log, "Display setting \""), c.replaced.size()) << c.settings << log;
      for (const auto& [key, value] : c.replaced) {
        const auto at = log.find("Display setting \"" + key + "\" ");
        ASSERT_NE(at, std::string::npos) << c.settings << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find("; using "), std::string::npos) << line;
        EXPECT_NE(line.find(", " + std::to_string(value) + ".</li>"), std::string::npos) << line;
      }
      const gpu::PresentParameters& p = app.GetPresentParameters();
      if (c.antiAliased) {
        EXPECT_NE(p.multiSampleType, gpu::MultiSampleNone) << c.settings;
        EXPECT_EQ(p.swapEffect, gpu::SwapEffect::Discard) << c.settings;
        std::uint32_t levels = 0;
        ASSERT_EQ(offer.probe->CheckDeviceMultiSampleType(0, gpu::DeviceType::Hal, p.backBufferFormat, true,
                                                          p.multiSampleType, &levels),
                  S_OK);
        EXPECT_LT(p.multiSampleQuality, levels) << c.settings;
      } else if (c.replaced.size() == 1 && c.replaced[0].first == "UseAA") {
        EXPECT_EQ(p.multiSampleType, gpu::MultiSampleNone) << c.settings;
        EXPECT_EQ(p.swapEffect, gpu::SwapEffect::Flip) << c.settings;
        EXPECT_NE(log.find("No anti-aliasing."), std::string::npos) << log;
      }
    }
    vyrINI written;
    written.SetFile("vyr.cfg");
    for (const auto& [key, value] : c.replaced)
      EXPECT_EQ(written.ReadInt("VYR", key.c_str(), -100), value) << c.settings << key;
    EXPECT_EQ(written.ReadInt("VYR", "IsSetup", -1), 1) << c.settings;
    {
      VYR again;
      ASSERT_EQ(again.Initialize(Record()), S_OK) << ReadFile("vyr.cfg");
      EXPECT_EQ(CountOf(ReadFile("output.html"), "Display setting \""), 0u) << ReadFile("vyr.cfg");
    }
  }
}

TEST(DisplaySettings, MaxFpsIsClampedToARateAPlayerMeans) {
  struct Case {
    const char* value;  // nullptr: no key
    int cap;            // the flight scene's cap
    bool logged;
  };
  const Case cases[] = {
      {nullptr, 0, false},        {"0", 0, false},     {"1", 30, true},       {"29", 30, true},
      {"30", 30, false},          {"144", 144, false}, {"1000", 1000, false}, {"1001", 1000, true},
      {"2000000000", 1000, true}, {"-5", 0, true},
  };
  for (const Case& c : cases) {
    WorkingDir work(TestName());
    std::string settings = "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n";
    if (c.value) settings += std::string("MaxFPS=") + c.value + "\n";
    WriteFile("vyr.cfg", settings);
    VYR app;
    ASSERT_EQ(app.Initialize(Record()), S_OK) << settings;
    app.SetFlightScene(true);
    EXPECT_EQ(app.GetFrameRateCap(), static_cast<double>(c.cap)) << settings;
    const std::string log = ReadFile("output.html");
    EXPECT_EQ(log.find("Setting \"MaxFPS\" ") != std::string::npos, c.logged) << settings << log;
    if (c.logged) {
      EXPECT_NE(log.find(std::string("Setting \"MaxFPS\" ") + c.value + ": "), std::string::npos);
    }
  }
}

TEST(FrameRateCap, SaneCapsStayAndOthersMoveIntoTheRange) {
  const std::pair<int, int> cases[] = {{0, 0},       {-1, 0},      {1, 30},
                                       {30, 30},     {60, 60},     {999, 999},
                                       {1000, 1000}, {1001, 1000}, {-2147483647 - 1, 0}};
  for (const auto& [setting, cap] : cases) EXPECT_EQ(SaneFrameRateCap(setting), cap) << setting;
}
