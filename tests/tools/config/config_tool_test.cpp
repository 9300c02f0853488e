// vyrConfig driven through its real dialog on a described machine: the lists it fills, what it saves
// key by key and in which order, Launch, Exit, the close box, the device test.
#include "tools/config/config_tool.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "platform/dialog/dialog_window.h"
#include "platform/dialog/message_box.h"
#include "platform/system/atomic_file.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_application.h"
#include "tools/config/config_resources.h"

namespace {

namespace fs = std::filesystem;
namespace gpu = platform::gpu;
using namespace platform::dialog;
using namespace config;

// A machine as the tool sees it: what each question is answered, and what the trials were asked.
struct Machine {
  // A single display by default, so the adapter list has one item and any saved "AdapIndex" above
  // 0 lies past its end.
  std::vector<std::string> adapters = {"llvmpipe (LLVM 15.0.6, 256 bits) on Built-in display"};
  // Filled by the fixture's SetUp. A format without an entry counts as one with no modes.
  std::map<gpu::Format, std::vector<gpu::DisplayMode>> modes;
  // Adapters other than the first may have modes and device types of their own.
  std::map<unsigned, std::map<gpu::Format, std::vector<gpu::DisplayMode>>> adapterModes;
  // An adapter without an entry here takes the types in deviceTypes, so a test names only the
  // adapters that differ.
  std::map<unsigned, std::set<int>> adapterDeviceTypes;
  // The size chosen when no saved one applies, and the upper limit of the sizes a window is
  // offered.
  gpu::DisplayMode desktop{1920, 1080, 60, gpu::fmt::X8R8G8B8};
  // Type 1 shows as "Hardware Rasterizer (HAL)" and type 3 as "Software Rasterizer (SW)"; the same
  // numbers are saved as "Device".
  std::set<int> deviceTypes = {1, 3};
  // Rows of (adapter format, back-buffer format) a device takes, windowed and full screen.
  std::set<std::pair<gpu::Format, gpu::Format>> windowedFormats = {{22, 22}, {22, 21}};
  // Full screen takes one pair more than a window, {23, 23}. The format list therefore has three
  // items in full screen and two windowed, which shows whether the list was refilled.
  std::set<std::pair<gpu::Format, gpu::Format>> fullScreenFormats = {{22, 22}, {22, 21}, {23, 23}};
  // Maps a multi-sample type to its number of quality levels, and each level becomes a list item.
  // {1, 2} gives "1X NonMasking" and "2X NonMasking"; {2, 1} and {4, 1} give "2 Samples" and "4
  // Samples".
  std::map<gpu::MultiSampleType, std::uint32_t> multiSample = {{1, 2}, {2, 1}, {4, 1}};
  // With DXT1 and DXT3 taken, the best compressed format is 3, which is what Launch saves as
  // "DXTN".
  std::set<gpu::Format> textureFormats = {gpu::fmt::Dxt1, gpu::fmt::Dxt3};
  // Keyed by device type. A type without an entry reports GoodCaps(), so a test sets only the
  // device it wants to weaken or change.
  std::map<int, gpu::Caps> caps;
  bool testWindowOk = true;
  // The tool tries 0x50 first. Leaving it out makes the default machine refuse the first trial and
  // accept the second, 0x40, so the fallback is exercised.
  std::set<std::uint32_t> workingBehaviours = {0x40, 0x20};
  // Holds until a test clears it: MakeScripted reads it but does not reset it.
  bool failNextCreation = false;

  // Counts the interfaces MakeScripted really handed out; a refused creation does not count.
  int created = 0;
  std::vector<std::uint32_t> behavioursTried;
  std::vector<gpu::PresentParameters> paramsTried;
  std::vector<std::string> windowsOpened;
  // Raised by a successful open and lowered by a close, so 0 after a device test means the window
  // was released again.
  int windowsOpen = 0;
};

// MakeScripted takes no arguments, so the machine reaches it through this pointer. SetUp sets it
// and TearDown clears it.
Machine* g_machine = nullptr;

// A device that passes the tool's requirements. SquareOnly is left out on purpose: its presence is
// what makes the report turn fatal over square textures.
gpu::Caps GoodCaps() {
  gpu::Caps c;
  c.maxActiveLights = 8;
  c.maxPointSize = 64.0f;
  c.maxTextureWidth = 8192;
  c.maxTextureHeight = 8192;
  c.maxPrimitiveCount = 1048575;
  c.textureCaps =
      gpu::texcaps::Alpha | gpu::texcaps::MipMap | gpu::texcaps::Perspective | gpu::texcaps::CubeMap;
  c.devCaps = gpu::devcaps::HwTransformAndLight | gpu::devcaps::HwRasterization | gpu::devcaps::PureDevice;
  c.shadeCaps = gpu::shadecaps::ColorGouraudRgb | gpu::shadecaps::FogGouraud;
  c.vertexProcessingCaps = gpu::vtxpcaps::DirectionalLights | gpu::vtxpcaps::PositionalLights;
  return c;
}

// Answers the tool's questions from the Machine. It keeps a reference and copies nothing, so a
// change a test makes after StartTool shows in the next answer, and the machine must outlive the
// tool.
class ScriptedDisplay final : public DisplaySystem {
 public:
  explicit ScriptedDisplay(Machine& m) : m_(m) {}
  unsigned AdapterCount() override { return static_cast<unsigned>(m_.adapters.size()); }
  // at() throws on an adapter number past the list, so a wrong index from the tool fails the test
  // instead of reading out of bounds.
  std::string AdapterDescription(unsigned a) override { return m_.adapters.at(a); }
  unsigned ModeCount(unsigned a, gpu::Format f) override {
    return static_cast<unsigned>(ModesOf(a, f).size());
  }
  bool Mode(unsigned a, gpu::Format f, unsigned i, gpu::DisplayMode& out) override {
    // An index past the end is refused and leaves out untouched.
    if (i >= ModesOf(a, f).size()) return false;
    out = ModesOf(a, f)[i];
    return true;
  }
  bool DesktopMode(unsigned, gpu::DisplayMode& out) override {
    out = m_.desktop;
    return true;
  }
  bool CheckDeviceType(unsigned adapter, gpu::DeviceType t, gpu::Format a, gpu::Format b,
                       bool windowed) override {
    // The device type is checked before the formats: a type the adapter lacks is refused for every
    // format pair, windowed or not.
    if (!TypesOf(adapter).count(static_cast<int>(t))) return false;
    return (windowed ? m_.windowedFormats : m_.fullScreenFormats).count({a, b}) != 0;
  }
  bool CheckTextureFormat(unsigned, gpu::DeviceType, gpu::Format, gpu::Format f) override {
    return m_.textureFormats.count(f) != 0;
  }
  bool CheckMultiSample(unsigned, gpu::DeviceType, gpu::Format, bool, gpu::MultiSampleType kind,
                        std::uint32_t& levels) override {
    const auto it = m_.multiSample.find(kind);
    // A type the machine does not list is refused, and levels keeps the caller's value.
    if (it == m_.multiSample.end()) return false;
    levels = it->second;
    return true;
  }
  bool GetCaps(unsigned adapter, gpu::DeviceType t, gpu::Caps& out) override {
    if (!TypesOf(adapter).count(static_cast<int>(t))) return false;
    const auto it = m_.caps.find(static_cast<int>(t));
    // The adapter decides only whether the type exists; the capabilities themselves are shared by
    // all adapters that have the type.
    out = it == m_.caps.end() ? GoodCaps() : it->second;
    return true;
  }
  bool OpenTestWindow(const std::string& caption) override {
    // Recorded before the outcome is decided, so a refused window is listed in windowsOpened too,
    // while windowsOpen stays as it was.
    m_.windowsOpened.push_back(caption);
    if (!m_.testWindowOk) return false;
    ++m_.windowsOpen;
    return true;
  }
  HRESULT CreateTestDevice(unsigned, gpu::DeviceType, std::uint32_t flags,
                           gpu::PresentParameters& p) override {
    // Flags and parameters are stored before the answer, so refused trials are kept in their order
    // as well. The parameters are copied as they came in.
    m_.behavioursTried.push_back(flags);
    m_.paramsTried.push_back(p);
    return m_.workingBehaviours.count(flags) ? S_OK : E_FAIL;
  }
  void CloseTestWindow() override {
    // A close without an open window is ignored, which keeps the count from going below zero.
    if (m_.windowsOpen > 0) --m_.windowsOpen;
  }

 private:
  // Not const because operator[] adds an empty list for a format not seen before. An adapter with
  // an entry in adapterModes is answered from that entry alone: a format missing there has no
  // modes and does not fall back to the shared ones.
  std::vector<gpu::DisplayMode>& ModesOf(unsigned adapter, gpu::Format f) {
    const auto it = m_.adapterModes.find(adapter);
    return it == m_.adapterModes.end() ? m_.modes[f] : it->second[f];
  }
  const std::set<int>& TypesOf(unsigned adapter) const {
    const auto it = m_.adapterDeviceTypes.find(adapter);
    return it == m_.adapterDeviceTypes.end() ? m_.deviceTypes : it->second;
  }

  Machine& m_;
};

// The factory the tests use by default. It returns null without a machine or while
// failNextCreation is set, which stands for graphics that cannot be reached.
std::unique_ptr<DisplaySystem> MakeScripted() {
  if (!g_machine || g_machine->failNextCreation) return nullptr;
  ++g_machine->created;
  return std::make_unique<ScriptedDisplay>(*g_machine);
}

std::unique_ptr<DisplaySystem> MakeNothing() {
  return nullptr;
}

// The keys of section VYR in file order.
std::vector<std::pair<std::string, std::string>> KeysOf(const std::string& text) {
  // Pairs are kept in a vector, not a map, so that tests can compare the order of the keys and
  // would notice one written twice.
  std::vector<std::pair<std::string, std::string>> keys;
  bool inVyr = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline; it then ends with the text.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Lines ending in CR LF give the same values as those ending in LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!line.empty() && line[0] == '[') {
      // Any other header switches collecting off, so keys of "[Korvathel]" are left out. The name
      // must match exactly, case included.
      inVyr = line == "[VYR]";
      continue;
    }
    const auto eq = line.find('=');
    // Split at the first '=', so a value may itself contain one: "A=b=c" gives key "A" and value
    // "b=c". Blank lines and lines without '=' are passed over.
    if (inVyr && eq != std::string::npos) keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return keys;
}

// Gives each test its own folder, machine and message-box script. A test changes machine_ and
// writes the settings first, then calls StartTool, works the dialog through Click and Choose, and
// reads the result from the file with Key or Settings.
class ConfigToolTest : public ::testing::Test {
 protected:
  // Qt needs an application object before the first widget is made.
  static void SetUpTestSuite() { EnsureTestApplication(); }

  void SetUp() override {
    // Only the path is set; no file exists until a test writes one or the tool saves. Tests that
    // skip WriteSettings thus see the tool's defaults.
    settings_ = dir_.File("vyr.cfg");
    // 640x480 comes first and is too small to be offered, so list positions and mode indices
    // differ by one: the list's item 5, 1600x1200, is mode 6. A test can thereby tell "ResIndex"
    // from "Resolution".
    machine_.modes[gpu::fmt::X8R8G8B8] = {{640, 480, 60, 22},   {800, 600, 60, 22},   {1024, 768, 60, 22},
                                          {1280, 960, 60, 22},  {1280, 1024, 60, 22}, {1280, 1024, 75, 22},
                                          {1600, 1200, 60, 22}, {1920, 1080, 60, 22}, {1920, 1440, 60, 22}};
    // 1024x768 at 85 Hz exists only in this format, so switching back to 32 bits leaves that
    // choice without a match.
    machine_.modes[gpu::fmt::R5G6B5] = {{800, 600, 60, 23}, {1024, 768, 60, 23}, {1024, 768, 85, 23}};
    g_machine = &machine_;
    // Stands in for the user: each box is recorded, then answered with the front of answers_, or
    // with Ok once that is empty. No test therefore waits for a real click.
    SetMessageBoxResponder([this](const MessageBoxRequest& r) {
      asked_.push_back(r);
      if (answers_.empty()) return MessageAnswer::Ok;
      const MessageAnswer a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    });
  }

  void TearDown() override {
    // The responder holds a pointer to this fixture, so it is taken away before the fixture goes.
    // The tool is destroyed next, and events still queued are handled while the machine is still
    // set.
    SetMessageBoxResponder(nullptr);
    tool_.reset();
    ProcessEvents();
    g_machine = nullptr;
  }

  // A failed ASSERT in a helper ends the helper only; the test runs on and is reported as failed.
  // This holds for StartTool, Click and Choose as well.
  void WriteSettings(const std::string& text) {
    ASSERT_TRUE(platform::WriteFileAtomically(settings_, std::string_view(text)));
  }
  std::string Settings() { return test_support::ReadFile(settings_); }
  // Gives the first value of the key in section VYR. "<missing>" separates a key that was never
  // written from one written with an empty value.
  std::string Key(const std::string& key) {
    for (const auto& [k, v] : KeysOf(Settings())) {
      if (k == key) return v;
    }
    return "<missing>";
  }

  // A second call in one test replaces the tool: the new one is constructed before the old one is
  // destroyed, and Start runs after that. It reads whatever the settings file holds by then.
  void StartTool(DisplaySystemFactory factory = &MakeScripted) {
    tool_ = std::make_unique<ConfigTool>(settings_, factory);
    ASSERT_TRUE(tool_->Start());
  }
  vyrDialog& Dialog() { return tool_->Dialog(); }
  // Clicks as a user would, with a real mouse event. A disabled control fails here, so a Click
  // also proves that the control was enabled.
  void Click(int id) {
    QWidget* w = Dialog().Control(id);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << id;
    // Near the left edge at half height, where a check box has its indicator. The middle of a wide
    // check box can lie beyond its label, where Qt ignores the click.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    ProcessEvents();
  }
  // setCurrentIndex alone does not emit activated, which Qt keeps for choices made by the user, so
  // it is emitted by hand for handlers that listen to it. The range is checked first.
  void Choose(int comboId, int index) {
    auto* combo = dynamic_cast<QComboBox*>(Dialog().Control(comboId));
    ASSERT_NE(combo, nullptr);
    ASSERT_LT(index, combo->count());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  std::vector<std::string> ComboTexts(int id) {
    std::vector<std::string> texts;
    for (int i = 0; i < Dialog().GetComboCount(id); ++i) texts.push_back(Dialog().GetComboItemText(id, i));
    return texts;
  }
  // The number stored with each item, as opposed to its position: the device type, the format row
  // or the filter value.
  std::vector<int> ComboData(int id) {
    std::vector<int> data;
    for (int i = 0; i < Dialog().GetComboCount(id); ++i) data.push_back(Dialog().GetComboData(id, i));
    return data;
  }

  // Declared first and so destroyed last: the folder outlives the tool that writes into it.
  // machine_ likewise stands before tool_, which reads it.
  test_support::TempDir dir_{"vyrconfig"};
  std::string settings_;
  Machine machine_;
  std::unique_ptr<ConfigTool> tool_;
  std::vector<MessageBoxRequest> asked_;
  std::vector<MessageAnswer> answers_;
};

// No settings file exists here, so everything checked is a default or comes from the machine.
TEST_F(ConfigToolTest, StartUpFillsTheListsFromTheMachine) {
  StartTool();
  EXPECT_EQ(Dialog().Window()->windowTitle().toStdString(), "Quillbrook VYR Configuration Utility");
  EXPECT_EQ(Dialog().GetItemText(NoticeText), ConfigTool::NoticeLine);
  EXPECT_EQ(ComboTexts(AdapterCombo), machine_.adapters);
  // Items follow the device types, and the data holds the type itself: item 1 stands for type 3.
  EXPECT_EQ(ComboTexts(DeviceCombo),
            (std::vector<std::string>{"Hardware Rasterizer (HAL)", "Software Rasterizer (SW)"}));
  EXPECT_EQ(ComboData(DeviceCombo), (std::vector<int>{1, 3}));
  // "Full Screen" is on by default, so the full-screen formats are listed.
  EXPECT_TRUE(Dialog().IsChecked(FullScreenCheck));
  EXPECT_EQ(ComboTexts(FormatCombo), (std::vector<std::string>{"32-bit X8, X8", "32-bit X8, A8", "16-bit"}));
  // The data are rows of the tool's format table, not positions. The pairs {22, 22}, {22, 21} and
  // {23, 23} are rows 0, 1 and 4; the rows between are refused by the machine.
  EXPECT_EQ(ComboData(FormatCombo), (std::vector<int>{0, 1, 4}));
  // Every mode of at least 800 x 600 whatever its shape, smallest first; 640 x 480 is not offered.
  // The desktop's 1920 x 1080 is chosen, as no "ResIndex" is saved.
  EXPECT_EQ(
      ComboTexts(ResolutionCombo),
      (std::vector<std::string>{"800x600@60hz", "1024x768@60hz", "1280x960@60hz", "1280x1024@60hz",
                                "1280x1024@75hz", "1600x1200@60hz", "1920x1080@60hz", "1920x1440@60hz"}));
  // 1920x1080 is mode 7 of the machine and moves to position 6, as 640x480 is left out.
  EXPECT_EQ(Dialog().GetComboSelection(ResolutionCombo), 6);
  std::vector<int> modes;
  for (int i = 0; i < Dialog().GetComboCount(ResolutionCombo); ++i)
    modes.push_back(tool_->Enumerator()->GetResolutionEntry(Dialog().GetComboData(ResolutionCombo, i))->mode);
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));  // each item's index in the mode list
  EXPECT_TRUE(Dialog().IsChecked(KeepAspectCheck));
  EXPECT_EQ(Dialog().GetComboItemText(MaxFpsCombo, Dialog().GetComboSelection(MaxFpsCombo)), "No Cap");
  EXPECT_EQ(ComboTexts(FilterCombo),
            (std::vector<std::string>{"Anisotropic (Best)", "Trilinear Filter (Better)",
                                      "Bilinear Filter (Good)"}));
  // Best first, so the data run against the positions: position 2, the default, stands for filter
  // 1, bilinear.
  EXPECT_EQ(ComboData(FilterCombo), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Dialog().GetComboSelection(FilterCombo), 2);  // "FiltIndex" defaults to 2
  EXPECT_EQ(ComboTexts(AntiAliasCombo),
            (std::vector<std::string>{"1X NonMasking", "2X NonMasking", "2 Samples", "4 Samples"}));
  EXPECT_TRUE(Dialog().IsControlEnabled(AntiAliasCombo));
  EXPECT_EQ(ComboTexts(NetSpeedCombo).size(), 6u);
  EXPECT_EQ(Dialog().GetComboItemText(NetSpeedCombo, 5), "T3+ (35Mbps)");
  // The Test button and both volume sliders are shown.
  EXPECT_TRUE(Dialog().IsControlVisible(TestButton));
  EXPECT_TRUE(Dialog().IsControlVisible(MusicVolumeSlider));
  EXPECT_TRUE(Dialog().IsControlVisible(SoundVolumeSlider));
  EXPECT_EQ(Dialog().GetSliderPosition(SoundVolumeSlider), 100);
  EXPECT_FALSE(Dialog().IsControlEnabled(EaxCheck));
  EXPECT_TRUE(Dialog().IsControlEnabled(PureDeviceCheck));  // the HAL device reports a pure device
  EXPECT_TRUE(Dialog().IsControlEnabled(LaunchButton));
  EXPECT_EQ(Dialog().GetSliderPosition(ChannelsSlider), 32);
  EXPECT_EQ(Dialog().GetSliderPosition(MusicVolumeSlider), 75);
  EXPECT_TRUE(Dialog().IsChecked(MusicCheck));
  EXPECT_TRUE(Dialog().IsChecked(SoundEffectsCheck));
  // A start with nothing wrong shows no message box.
  EXPECT_TRUE(asked_.empty());
}

TEST_F(ConfigToolTest, TheCapabilityReportListsWhatTheDeviceDoes) {
  machine_.caps[1] = GoodCaps();
  // The largest 32-bit value is reported as "Unlimited" and not as 4294967295.
  machine_.caps[1].maxActiveLights = 0xFFFFFFFFu;
  StartTool();
  std::vector<std::string> lines;
  for (int i = 0; i < Dialog().GetListCount(CapsList); ++i)
    lines.push_back(Dialog().GetListItemText(CapsList, i));
  // The whole list is compared, so the order, the number and the exact spelling of the lines are
  // all fixed by this test.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Maximum Active Lights: Unlimited", "Maximum Point Vertex size: 64.00",
                       "Device supports point sprites.", "Maximum Texture Size: 8192x8192",
                       "Maximum Primatives in one call: 1048575", "Device supports non-square textures.",
                       "Device supports Cube Mapping.", "Alpha in texture pixels is supported.",
                       "Device supports mipmapped textures.",
                       "Perspective correction texturing is supported.", "Device supports hardware TNL.",
                       "Hardware acceleration.", "Supports pure device.", "Device supports Gouraud shading.",
                       "Device supports Gouraud shading of fog.", "Device supports directional lights.",
                       "Device supports positional lights.", "This device meets all requirements."}));
  EXPECT_TRUE(tool_->Enumerator()->MeetsRequirements());
  EXPECT_TRUE(tool_->Enumerator()->SupportsPureDevice());
}

// Launch follows the device chosen: off for one without the required features, on again when the
// user goes back to one that has them.
TEST_F(ConfigToolTest, ADeviceWithoutTheRequiredFeaturesDisablesLaunchUntilAPassingOneIsChosen) {
  // Starts from capabilities that pass and spoils three of them: the point size, square-only
  // textures and the hardware flags. Each has its own line in the report.
  gpu::Caps weak = GoodCaps();
  weak.maxPointSize = 1.0f;
  weak.textureCaps |= gpu::texcaps::SquareOnly;
  weak.devCaps = 0;
  // Only type 3 is weakened; type 1 still gets GoodCaps(), so the tool starts on a passing device.
  machine_.caps[3] = weak;
  StartTool();
  Choose(DeviceCombo, 1);
  EXPECT_FALSE(tool_->Enumerator()->MeetsRequirements());
  EXPECT_FALSE(Dialog().IsControlEnabled(LaunchButton));
  EXPECT_FALSE(Dialog().IsControlEnabled(PureDeviceCheck));
  std::vector<std::string> lines;
  for (int i = 0; i < Dialog().GetListCount(CapsList); ++i)
    lines.push_back(Dialog().GetListItemText(CapsList, i));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Device does not support point sprites!"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Fatal: Textures must always be square!"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Device doesn't support Hardware TNL."), lines.end());
  // The verdict is the last line of the report; the other lines are looked for anywhere in it.
  EXPECT_EQ(lines.back(), "This device is missing one or more required features.");
  Choose(DeviceCombo, 0);
  EXPECT_TRUE(tool_->Enumerator()->MeetsRequirements());
  EXPECT_TRUE(Dialog().IsControlEnabled(LaunchButton));
  EXPECT_TRUE(Dialog().IsControlEnabled(PureDeviceCheck));
  // Click fails on a disabled control, so this also shows that Launch really works again and did
  // not just look enabled.
  Click(LaunchButton);
  EXPECT_EQ(Key("Device"), "1");
}

TEST_F(ConfigToolTest, TheCloseBoxWritesNothing) {
  const std::string before = "[VYR]\nSetup=vyrConfig\nEXE=Korvathel\n";
  WriteSettings(before);
  StartTool();
  // Leaves an unsaved change behind, so that the comparison below would notice a save.
  Click(MusicCheck);
  Dialog().Window()->close();
  ProcessEvents();
  EXPECT_FALSE(Dialog().IsAlive());
  // Unlike Exit, the close box does not ask about the change.
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(Settings(), before);
}

// Launch with no "EXE" confirms, closes, and writes every key in order with "IsSetup" = 1.
TEST_F(ConfigToolTest, LaunchWithoutAProgramConfirmsAndWritesEveryKeyInOrder) {
  StartTool();
  // 1600x1200@60hz; a new resolution refills the anti-aliasing list, so it goes first.
  Choose(ResolutionCombo, 5);
  Click(AntiAliasCheck);
  // Item 3 is "4 Samples", which has a single quality level: saved as "Samples" 4, "Quality1" 1
  // and "AAIndex" 3.
  Choose(AntiAliasCombo, 3);
  Click(LaunchButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, "Configuration Successful");
  EXPECT_EQ(asked_[0].icon, MessageIcon::Information);
  EXPECT_EQ(asked_[0].text.substr(0, 47), "Your product has been successfully configured. ");
  EXPECT_FALSE(Dialog().IsAlive());

  // Two keys describe the size: "ResIndex" 5 is the position in the list, "Resolution" 6 the index
  // among the adapter's modes. "Filter" 1 and "FiltIndex" 2 relate in the same way. "WindowWidth"
  // and "WindowHeight" are absent, as the tool ran in full screen with no window size saved.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MVol", "75"},     {"SVol", "100"},      {"Channels", "32"}, {"Adapter", "0"},    {"Device", "1"},
      {"Format", "22"},   {"BackBuffer", "22"}, {"UseAA", "1"},     {"VSync", "0"},      {"Music", "1"},
      {"Sound", "1"},     {"HWSound", "0"},     {"Samples", "4"},   {"Quality1", "1"},   {"Quality2", "1"},
      {"AAIndex", "3"},   {"FullScreen", "1"},  {"ShowFPS", "0"},   {"Resolution", "6"}, {"ResIndex", "5"},
      {"FormIndex", "0"}, {"DevIndex", "0"},    {"AdapIndex", "0"}, {"IsSetup", "1"},    {"HasPure", "0"},
      {"DXTN", "3"},      {"Filter", "1"},      {"FiltIndex", "2"}, {"Connection", "0"}, {"KeepAspect", "1"},
      {"MaxFPS", "0"},
  };
  EXPECT_EQ(KeysOf(Settings()), expected);
}

// The settings file is replaced once per save, so an interrupted save leaves the old settings or the new
// ones and never a mix of the two. The folder's file events count the replacements.
TEST_F(ConfigToolTest, LaunchReplacesTheSettingsFileOnce) {
  WriteSettings("[VYR]\nEXE=\nMVol=10\n");
  StartTool();
  // Made after WriteSettings and StartTool, so the setup's own write is not counted. Being
  // non-blocking, a read with nothing left returns -1 and ends the loop below instead of waiting.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Covers both ways a file can change: a rename onto the name and a write in place. Either would
  // be counted, so saving key by key would give more than one.
  ASSERT_GE(::inotify_add_watch(watch, dir_.Path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  Click(LaunchButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, "Configuration Successful");

  int replacements = 0;
  // Aligned for inotify_event, because the bytes are read through a pointer to that type. One read
  // can deliver several events.
  alignas(inotify_event) char events[1 << 16];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(at);
      // Events for other names, such as a temporary file in the same folder, are not counted.
      if (e->len && std::string(e->name) == "vyr.cfg") ++replacements;
      // Events vary in length: the fixed part is followed by len bytes of name, padding included.
      at += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(replacements, 1);
  const auto keys = KeysOf(Settings());
  ASSERT_FALSE(keys.empty());
  // A key already in the file keeps its place and new ones go to the end, so "EXE" stays first and
  // "MaxFPS", the last one written, closes the section.
  EXPECT_EQ(keys.front(), (std::pair<std::string, std::string>{"EXE", ""}));
  EXPECT_EQ(keys.back(), (std::pair<std::string, std::string>{"MaxFPS", "0"}));
}

TEST_F(ConfigToolTest, SavedChoicesAreRestoredAndWrittenBack) {
  // Nearly every value here differs from its default, so a choice that was not restored would be
  // written back as something else.
  WriteSettings(
      "[VYR]\nEXE=\nFullScreen=0\nFormIndex=1\nResIndex=1\nFiltIndex=0\nShowFPS=1\nHasPure=1\nUseAA=1\nVSync="
      "1\n"
      "HWSound=1\nMusic=0\nSound=0\nConnection=4\nMVol=40\nSVol=60\nChannels=48\nAAIndex=1\n[Korvathel]\nFog="
      "2\n");
  StartTool();
  EXPECT_FALSE(Dialog().IsChecked(FullScreenCheck));
  // Windowed, the machine refuses {23, 23}, so "16-bit" is missing from the list.
  EXPECT_EQ(ComboTexts(FormatCombo), (std::vector<std::string>{"32-bit X8, X8", "32-bit X8, A8"}));
  EXPECT_EQ(Dialog().GetComboSelection(FormatCombo), 1);
  EXPECT_EQ(Dialog().GetComboSelection(AntiAliasCombo), 1);
  Click(LaunchButton);
  EXPECT_EQ(Key("FullScreen"), "0");
  EXPECT_EQ(Key("Format"), "22");
  // "FormIndex" 1 is the pair {22, 21}: the adapter format goes to "Format" and the back buffer to
  // "BackBuffer".
  EXPECT_EQ(Key("BackBuffer"), "21");
  EXPECT_EQ(Key("ResIndex"), "1");
  EXPECT_EQ(Key("Resolution"), "2");  // the window's list: 800x600, then 1024x768, mode 2
  EXPECT_EQ(Key("WindowWidth"), "1024");
  EXPECT_EQ(Key("WindowHeight"), "768");
  // "FiltIndex" 0 is the first item, anisotropic, whose value is 3.
  EXPECT_EQ(Key("Filter"), "3");
  EXPECT_EQ(Key("ShowFPS"), "1");
  EXPECT_EQ(Key("HasPure"), "1");
  EXPECT_EQ(Key("UseAA"), "1");
  // "AAIndex" 1 is "2X NonMasking": type 1 at its second quality level, saved as "Samples" 1 and
  // "Quality1" 2.
  EXPECT_EQ(Key("Samples"), "1");
  EXPECT_EQ(Key("Quality1"), "2");
  EXPECT_EQ(Key("VSync"), "1");
  EXPECT_EQ(Key("HWSound"), "1");
  EXPECT_EQ(Key("Music"), "0");
  EXPECT_EQ(Key("Sound"), "0");
  EXPECT_EQ(Key("Connection"), "4");
  EXPECT_EQ(Key("MVol"), "40");
  EXPECT_EQ(Key("SVol"), "60");
  EXPECT_EQ(Key("Channels"), "48");
  EXPECT_EQ(Key("IsSetup"), "1");
  EXPECT_NE(Settings().find("[Korvathel]\nFog=2\n"), std::string::npos);  // the game's own keys stay
}

// A saved "FormIndex" beyond the formats offered leaves the format list without a selection; the
// keys that need a format then keep their values.
TEST_F(ConfigToolTest, AFormatIndexBeyondTheListSelectsNoFormat) {
  // "FormIndex" is a position, and three formats give 0 to 2. The 16-bit format has row number 4
  // in its data, yet a saved 4 must not select it.
  WriteSettings("[VYR]\nFormIndex=4\nFormat=23\nBackBuffer=23\nDXTN=5\nUseAA=1\nSamples=2\n");
  StartTool();
  EXPECT_EQ(Dialog().GetComboCount(FormatCombo), 3);
  EXPECT_EQ(Dialog().GetComboSelection(FormatCombo), -1);
  EXPECT_FALSE(Dialog().IsControlEnabled(AntiAliasCheck));
  Click(LaunchButton);
  EXPECT_EQ(Key("Format"), "23");
  EXPECT_EQ(Key("BackBuffer"), "23");
  // The machine would give 3 here. The saved 5 survives because no format is chosen to ask about.
  EXPECT_EQ(Key("DXTN"), "5");
  EXPECT_EQ(Key("FormIndex"), "4");
  // "UseAA" is not among the kept values: with the check box disabled it is written as 0 although
  // 1 was saved.
  EXPECT_EQ(Key("UseAA"), "0");
  EXPECT_EQ(Key("Samples"), "2");
  EXPECT_EQ(Key("IsSetup"), "1");
}

TEST_F(ConfigToolTest, WithoutAntiAliasingModesTheControlsAreOffAndUseAAIsSavedAs0) {
  // Must come before StartTool, which fills the list from this map.
  machine_.multiSample.clear();
  WriteSettings("[VYR]\nUseAA=1\nSamples=4\nQuality1=3\nQuality2=1\nAAIndex=2\n");
  StartTool();
  EXPECT_EQ(Dialog().GetComboCount(AntiAliasCombo), 0);
  // The check box still shows the saved choice; being disabled is what turns it into "UseAA" 0 on
  // saving.
  EXPECT_TRUE(Dialog().IsChecked(AntiAliasCheck));
  EXPECT_FALSE(Dialog().IsControlEnabled(AntiAliasCheck));
  EXPECT_FALSE(Dialog().IsControlEnabled(AntiAliasCombo));
  Click(LaunchButton);
  EXPECT_EQ(Key("UseAA"), "0");
  EXPECT_EQ(Key("Samples"), "4");  // no entry chosen: kept
  EXPECT_EQ(Key("Quality1"), "3");
  EXPECT_EQ(Key("AAIndex"), "2");
}

TEST_F(ConfigToolTest, ExitAsksAndSavesOnlyOnYes) {
  struct Case {
    MessageAnswer answer;
    bool closes;
    bool saves;
  } cases[] = {{MessageAnswer::Cancel, false, false},
               {MessageAnswer::No, true, false},
               {MessageAnswer::Yes, true, true}};
  for (const Case& c : cases) {
    // Written afresh for each case, so an "IsSetup" from an earlier case cannot be mistaken for a
    // new one.
    WriteSettings("[VYR]\nEXE=Korvathel\n");
    asked_.clear();
    StartTool();
    answers_ = {c.answer};
    Click(ExitButton);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text, "Save changes?");
    EXPECT_EQ(asked_[0].caption, "Changes...");
    EXPECT_EQ(asked_[0].buttons, MessageButtons::YesNoCancel);
    // The same for all three answers: the box is built before the answer is known.
    EXPECT_EQ(asked_[0].defaultButton, 2);
    EXPECT_EQ(Dialog().IsAlive(), !c.closes);
    EXPECT_EQ(Key("IsSetup"), c.saves ? "1" : "<missing>");
    // After Cancel the dialog is still open, so the tool is ended here before the next case starts
    // one.
    tool_.reset();
  }
}

// "Full Screen" refills the resolutions with the devices and formats: a window is offered other sizes
// than full screen. The chosen size stays where the new list has it, else the desktop's is chosen,
// and what is saved belongs to the new list.
TEST_F(ConfigToolTest, FullScreenRefillsTheResolutionsKeepingTheChosenSize) {
  StartTool();
  Choose(ResolutionCombo, 3);  // 1280x1024@60hz
  Click(FullScreenCheck);
  EXPECT_FALSE(Dialog().IsChecked(FullScreenCheck));
  EXPECT_EQ(ComboTexts(FormatCombo), (std::vector<std::string>{"32-bit X8, X8", "32-bit X8, A8"}));
  EXPECT_EQ(Dialog().GetComboSelection(FormatCombo), 0);
  // The window's list joins the adapter's sizes with the usual ones, as far as they fit 1920x1080.
  // 1600x1200 and 1920x1440 are too high and drop out, and 1280x1024 at 60 and 75 Hz becomes one
  // item.
  EXPECT_EQ(
      ComboTexts(ResolutionCombo),
      (std::vector<std::string>{"800x600", "1024x768", "1152x864", "1280x720", "1280x800", "1280x960",
                                "1280x1024", "1366x768", "1440x900", "1600x900", "1680x1050", "1920x1080"}));
  EXPECT_EQ(Dialog().GetComboItemText(ResolutionCombo, Dialog().GetComboSelection(ResolutionCombo)),
            "1280x1024");

  Click(FullScreenCheck);
  // Back in full screen the size returns with the 60 Hz mode, although 75 Hz has the same size.
  EXPECT_EQ(ComboTexts(ResolutionCombo).size(), 8u);
  EXPECT_EQ(Dialog().GetComboItemText(ResolutionCombo, Dialog().GetComboSelection(ResolutionCombo)),
            "1280x1024@60hz");
  Choose(ResolutionCombo, 7);  // 1920x1440@60hz: no window of it fits the desktop
  Click(FullScreenCheck);
  EXPECT_EQ(Dialog().GetComboItemText(ResolutionCombo, Dialog().GetComboSelection(ResolutionCombo)),
            "1920x1080");
  Click(LaunchButton);
  EXPECT_EQ(Key("FullScreen"), "0");
  // 1920x1080 is the last of twelve window sizes, hence position 11.
  EXPECT_EQ(Key("ResIndex"), "11");
  EXPECT_EQ(Key("Resolution"), "7");  // the 1920x1080 mode
  EXPECT_EQ(Key("WindowWidth"), "1920");
  EXPECT_EQ(Key("WindowHeight"), "1080");
}

// A window may take any size that fits the desktop: one that lists a single mode still offers the
// usual window sizes below it, smallest first. One the adapter lists no mode of is saved with
// "Resolution" -1 (the last mode) and its size.
TEST_F(ConfigToolTest, AWindowIsOfferedTheUsualSizesThatFitTheDesktop) {
  machine_.desktop = {1600, 900, 60, gpu::fmt::X8R8G8B8};
  machine_.modes[gpu::fmt::X8R8G8B8] = {{1600, 900, 60, 22}};
  WriteSettings("[VYR]\nFullScreen=0\n");
  StartTool();
  // 1280x960 and 1280x1024 are missing because they are higher than the desktop's 900 lines.
  // 1600x900 is the adapter's own single mode.
  EXPECT_EQ(ComboTexts(ResolutionCombo),
            (std::vector<std::string>{"800x600", "1024x768", "1152x864", "1280x720", "1280x800", "1366x768",
                                      "1440x900", "1600x900"}));
  EXPECT_EQ(Dialog().GetComboSelection(ResolutionCombo), 7);  // the desktop's size
  // Item 3 is 1280x720, a size the adapter lists no mode of.
  Choose(ResolutionCombo, 3);
  Click(LaunchButton);
  EXPECT_EQ(Key("Resolution"), "-1");
  EXPECT_EQ(Key("WindowWidth"), "1280");
  EXPECT_EQ(Key("WindowHeight"), "720");

  // Full screen lists the modes alone, sorted whatever order the adapter gives them in; the window's
  // size is kept for the list, and in the settings.
  machine_.modes[gpu::fmt::X8R8G8B8] = {
      {1600, 900, 60, 22}, {1024, 768, 75, 22}, {1280, 720, 60, 22}, {1024, 768, 60, 22}};
  // The saved "FullScreen" is 0, so the tool starts windowed and the click on the check box turns
  // full screen on.
  StartTool();
  Click(FullScreenCheck);
  EXPECT_EQ(ComboTexts(ResolutionCombo),
            (std::vector<std::string>{"1024x768@60hz", "1024x768@75hz", "1280x720@60hz", "1600x900@60hz"}));
  // The saved window size 1280x720 now has a mode of its own, third after sorting.
  EXPECT_EQ(Dialog().GetComboSelection(ResolutionCombo), 2);
  Choose(ResolutionCombo, 1);
  Click(LaunchButton);
  EXPECT_EQ(Key("FullScreen"), "1");
  // Item 1 is 1024x768 at 75 Hz, which is also second in the adapter's unsorted list, so both
  // indices are 1 here.
  EXPECT_EQ(Key("Resolution"), "1");
  EXPECT_EQ(Key("ResIndex"), "1");
  EXPECT_EQ(Key("WindowWidth"), "1280");
  EXPECT_EQ(Key("WindowHeight"), "720");
}

// "Test=0" hides the Test button; the volume sliders keep what is saved.
TEST_F(ConfigToolTest, TheTestButtonCanBeHiddenAndTheVolumesAreRestoredAndSaved) {
  WriteSettings("[VYR]\nTest=0\nMVol=20\nSVol=55\n");
  StartTool();
  EXPECT_FALSE(Dialog().IsControlVisible(TestButton));
  EXPECT_EQ(Dialog().GetSliderPosition(MusicVolumeSlider), 20);
  EXPECT_EQ(Dialog().GetSliderPosition(SoundVolumeSlider), 55);
  // Moves only one of the two sliders, so the saved values show a restored volume and a changed
  // one side by side.
  Dialog().SetSliderPosition(SoundVolumeSlider, 30);
  Click(LaunchButton);
  EXPECT_EQ(Key("MVol"), "20");
  EXPECT_EQ(Key("SVol"), "30");
}

// A saved adapter past the list (a display unplugged) falls back to the first adapter, whose lists
// are filled with their first device and format and the desktop's size; the tool says so once the
// dialog is up, and Launch saves the first adapter.
TEST_F(ConfigToolTest, ASavedAdapterPastTheListFallsBackToTheFirstAndSaysSo) {
  // "DevIndex" 1 and "FormIndex" 2 would be valid for the first adapter, yet they belonged to the
  // missing one. The checks for 0 below show that they are dropped with it.
  WriteSettings("[VYR]\nAdapIndex=2\nDevIndex=1\nFormIndex=2\nResIndex=40\nAdapter=2\n");
  StartTool();
  // The box came up during StartTool and was answered Ok, as no answers were queued.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, "Display Adapter Not Found");
  EXPECT_EQ(asked_[0].icon, MessageIcon::Information);
  EXPECT_NE(asked_[0].text.find("(number 2)"), std::string::npos) << asked_[0].text;
  EXPECT_NE(asked_[0].text.find(machine_.adapters[0]), std::string::npos) << asked_[0].text;
  EXPECT_EQ(Dialog().GetComboSelection(AdapterCombo), 0);
  EXPECT_EQ(Dialog().GetComboSelection(DeviceCombo), 0);
  EXPECT_EQ(Dialog().GetComboSelection(FormatCombo), 0);
  EXPECT_EQ(Dialog().GetComboItemText(ResolutionCombo, Dialog().GetComboSelection(ResolutionCombo)),
            "1920x1080@60hz");
  EXPECT_TRUE(Dialog().IsControlEnabled(AntiAliasCheck));
  EXPECT_TRUE(Dialog().IsControlEnabled(LaunchButton));
  Click(LaunchButton);
  EXPECT_EQ(Key("Adapter"), "0");
  EXPECT_EQ(Key("AdapIndex"), "0");
  EXPECT_EQ(Key("Device"), "1");
  EXPECT_EQ(Key("Format"), "22");
  EXPECT_EQ(Key("Resolution"), "7");
  EXPECT_EQ(Key("IsSetup"), "1");
}

TEST_F(ConfigToolTest, ANewFormatKeepsTheChosenSizeWhereItCan) {
  StartTool();
  Choose(ResolutionCombo, 1);  // 1024x768@60hz
  Choose(FormatCombo, 2);      // 16-bit
  EXPECT_EQ(ComboTexts(ResolutionCombo),
            (std::vector<std::string>{"800x600@60hz", "1024x768@60hz", "1024x768@85hz"}));
  EXPECT_EQ(Dialog().GetComboSelection(ResolutionCombo), 1);
  Choose(ResolutionCombo, 2);  // 1024x768@85hz: not in the 32-bit list
  Choose(FormatCombo, 0);
  // A match needs size and refresh rate. The 32-bit list has 1024x768 at 60 Hz only, so nothing is
  // selected instead of a near match.
  EXPECT_EQ(Dialog().GetComboSelection(ResolutionCombo), -1);
  // An item matching only at the first position is found after the others.
  Choose(ResolutionCombo, 0);  // 800x600@60hz
  Choose(FormatCombo, 2);
  EXPECT_EQ(Dialog().GetComboSelection(ResolutionCombo), 0);
}

TEST_F(ConfigToolTest, TheBestCompressedFormatIsTheHighestDxtTaken) {
  StartTool();
  struct Case {
    std::set<gpu::Format> taken;
    int best;
  } cases[] = {
      {{}, 0},
      {{gpu::fmt::Dxt1}, 1},
      {{gpu::fmt::Dxt1, gpu::fmt::Dxt3}, 3},
      {{gpu::fmt::Dxt2}, 2},
      {{gpu::fmt::Dxt1, gpu::fmt::Dxt4}, 4},
      {{gpu::fmt::Dxt1, gpu::fmt::Dxt2, gpu::fmt::Dxt3, gpu::fmt::Dxt4, gpu::fmt::Dxt5}, 5},
  };
  for (const Case& c : cases) {
    // Changing the machine while the tool runs is enough, since BestCompressedFormat asks the
    // display again on every call.
    machine_.textureFormats = c.taken;
    EXPECT_EQ(tool_->Enumerator()->BestCompressedFormat(0, 1, 0), c.best);
  }
  // All five formats are still taken from the last case, so this 0 comes from the row number 9
  // alone.
  EXPECT_EQ(tool_->Enumerator()->BestCompressedFormat(0, 1, 9), 0);
}

TEST_F(ConfigToolTest, TheDeviceTestTriesBehavioursInOrderAndMakesTheInterfaceAnew) {
  WriteSettings("[VYR]\nTest=1\n");
  StartTool();
  ASSERT_TRUE(Dialog().IsControlVisible(TestButton));
  Choose(ResolutionCombo, 6);  // the desktop's 1920x1080@60hz
  Click(AntiAliasCheck);
  Choose(AntiAliasCombo, 1);  // 2X NonMasking: kind 1, quality 2
  // Starting the tool already made an interface, so only the difference over the test counts.
  const int createdBefore = machine_.created;
  Click(TestButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, "Test Device Success.");
  EXPECT_EQ(asked_[0].text, "Successfully created and released the device.");
  EXPECT_EQ(asked_[0].icon, MessageIcon::None);
  EXPECT_EQ(machine_.windowsOpened, std::vector<std::string>{"Testing Device"});
  EXPECT_EQ(machine_.windowsOpen, 0);
  // The trials stop at the first success: 0x50 is refused, 0x40 works, and 0x80 and 0x20 are not
  // tried.
  EXPECT_EQ(machine_.behavioursTried, (std::vector<std::uint32_t>{0x50, 0x40}));
  const gpu::PresentParameters& p = machine_.paramsTried.back();
  EXPECT_FALSE(p.windowed);
  EXPECT_EQ(p.backBufferWidth, 1920u);
  EXPECT_EQ(p.backBufferHeight, 1080u);
  EXPECT_EQ(p.fullScreenRefreshRate, 60u);
  EXPECT_EQ(p.backBufferFormat, 22u);
  EXPECT_EQ(p.swapEffect, gpu::SwapEffect::Discard);
  EXPECT_EQ(p.multiSampleType, 1u);
  // The list counts quality from 1 and the device from 0: the chosen quality 2 is passed on as 1.
  EXPECT_EQ(p.multiSampleQuality, 1u);
  EXPECT_EQ(p.autoDepthStencilFormat, gpu::fmt::D16);
  EXPECT_EQ(machine_.created, createdBefore + 1);
  EXPECT_TRUE(Dialog().IsControlEnabled(TestButton));

  // Windowed, no behaviour works: a failure, and the dialog stays.
  Click(FullScreenCheck);
  // Unticks anti-aliasing, which the first half switched on. Direct3D allows multi-sampling only
  // with the Discard swap effect, so Flip can be expected below.
  Click(AntiAliasCheck);
  machine_.workingBehaviours.clear();
  machine_.behavioursTried.clear();
  asked_.clear();
  Click(TestButton);
  // With every behaviour refused, the whole order of trials becomes visible.
  EXPECT_EQ(machine_.behavioursTried, (std::vector<std::uint32_t>{0x50, 0x40, 0x80, 0x20}));
  EXPECT_TRUE(machine_.paramsTried.back().windowed);
  EXPECT_EQ(machine_.paramsTried.back().backBufferFormat, 22u);  // the desktop's
  EXPECT_EQ(machine_.paramsTried.back().swapEffect, gpu::SwapEffect::Flip);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, "Test Device Failed!.");
  EXPECT_EQ(asked_[0].text, "Failed to create a device. Check the settings and try again.");
  EXPECT_TRUE(Dialog().IsAlive());
}

TEST_F(ConfigToolTest, ATestWindowThatCannotBeMadeIsAFailedTest) {
  WriteSettings("[VYR]\nTest=1\n");
  StartTool();
  // Both are set after StartTool, because a failing creation would already stop the tool from
  // starting.
  machine_.testWindowOk = false;
  machine_.failNextCreation = true;
  Click(TestButton);
  // The three boxes show the order: the window fails, the interface is nevertheless made anew and
  // fails too, and the verdict comes last.
  ASSERT_EQ(asked_.size(), 3u);
  EXPECT_EQ(asked_[0].text, "Failed to create a test window.");
  EXPECT_EQ(asked_[0].caption, "Device Test");
  EXPECT_EQ(asked_[0].icon, MessageIcon::Error);
  EXPECT_EQ(asked_[1].text, "Could not recreate Direct3D interface.");
  EXPECT_EQ(asked_[1].caption, "Uh-oh!");
  EXPECT_EQ(asked_[2].caption, "Test Device Failed!.");
  EXPECT_TRUE(machine_.behavioursTried.empty());
}

TEST_F(ConfigToolTest, WithoutGraphicsTheToolSaysSoAndEnds) {
  // StartTool is not used, as it asserts that Start succeeds.
  tool_ = std::make_unique<ConfigTool>(settings_, &MakeNothing);
  EXPECT_FALSE(tool_->Start());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, "Failed to create a Direct3D Interface. Please try again later.");
  EXPECT_EQ(asked_[0].caption, "Major Error");
  EXPECT_EQ(asked_[0].icon, MessageIcon::Error);
  EXPECT_FALSE(tool_->Dialog().IsAlive());
  // Ending this way saves nothing: a settings file that was not there is not created.
  EXPECT_FALSE(fs::exists(settings_));
}

// Each restored choice is made in the list built for its parent's restored choice: the second
// adapter's devices, that device's formats and that format's modes, so all that is saved belongs
// to one adapter. A mode without a reported refresh rate shows its size alone.
TEST_F(ConfigToolTest, RestoredChoicesAreMadeInTheListsOfTheirRestoredParents) {
  machine_.adapters.push_back("Second display");
  // The second adapter has the software type only, so "DevIndex" 0 means type 3 there. Read
  // against the first adapter's list, the same 0 would mean type 1.
  machine_.adapterDeviceTypes[1] = {3};
  machine_.adapterModes[1][gpu::fmt::X8R8G8B8] = {{2560, 1440, 60, 22}, {1024, 768, 60, 22}};
  // 0 is the rate of a mode that reports none. The larger size stands first, so list position 1
  // and mode index 0 differ after sorting.
  machine_.adapterModes[1][gpu::fmt::R5G6B5] = {{1366, 768, 0, 23}, {1024, 768, 0, 23}};
  WriteSettings("[VYR]\nAdapIndex=1\nDevIndex=0\nFormIndex=2\nResIndex=1\n");
  StartTool();
  EXPECT_EQ(Dialog().GetComboSelection(AdapterCombo), 1);
  EXPECT_EQ(ComboTexts(DeviceCombo), std::vector<std::string>{"Software Rasterizer (SW)"});
  EXPECT_EQ(Dialog().GetComboItemText(FormatCombo, Dialog().GetComboSelection(FormatCombo)), "16-bit");
  EXPECT_EQ(ComboTexts(ResolutionCombo), (std::vector<std::string>{"1024x768", "1366x768"}));
  EXPECT_EQ(Dialog().GetComboSelection(ResolutionCombo), 1);
  Click(LaunchButton);
  EXPECT_EQ(Key("Adapter"), "1");
  EXPECT_EQ(Key("Device"), "3");
  EXPECT_EQ(Key("Format"), "23");
  EXPECT_EQ(Key("Resolution"), "0");  // 1366x768 is the adapter's first mode
  EXPECT_EQ(Key("AdapIndex"), "1");
  EXPECT_EQ(Key("DevIndex"), "0");
}

// A settings file that cannot be written (here one past the 4 MB the settings may take): Launch and
// Exit's Yes say so and keep the dialog open; nothing claims success and no game is started.
TEST_F(ConfigToolTest, ASettingsWriteThatFailsIsReportedAndTheDialogStays) {
  // One comment line of 5 MB carries the file past the limit. WriteSettings bypasses the tool, so
  // the limit does not stop the setup.
  const std::string huge = "[VYR]\nEXE=\n; " + std::string(5u << 20, 'x') + "\n";
  WriteSettings(huge);
  StartTool();
  Click(LaunchButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, "Settings Not Saved");
  EXPECT_EQ(asked_[0].icon, MessageIcon::Error);
  EXPECT_NE(asked_[0].text.find(settings_), std::string::npos) << asked_[0].text;
  EXPECT_TRUE(Dialog().IsAlive());

  asked_.clear();
  // Yes answers "Save changes?" and Ok the error box that follows it.
  answers_ = {MessageAnswer::Yes, MessageAnswer::Ok};
  Click(ExitButton);
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1].caption, "Settings Not Saved");
  EXPECT_TRUE(Dialog().IsAlive());
  // A refused save leaves the old file byte for byte.
  EXPECT_EQ(Settings(), huge);
}

// An "EXE" that cannot be started is said in a message box and the dialog stays, with the settings
// saved.
TEST_F(ConfigToolTest, AProgramThatCannotBeStartedIsReportedAndTheDialogStays) {
  WriteSettings("[VYR]\nEXE=./no-such-game\n");
  StartTool();
  Click(LaunchButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, "\"./no-such-game\" could not be started.");
  EXPECT_EQ(asked_[0].caption, "Launch Failed");
  EXPECT_EQ(asked_[0].icon, MessageIcon::Error);
  EXPECT_TRUE(Dialog().IsAlive());
  // The settings are saved before the program is started, so a failed start does not lose them.
  EXPECT_EQ(Key("IsSetup"), "1");
}

// SIGTERM and Ctrl+C (SIGINT) close the tool as its close box does: at once, writing nothing.
TEST_F(ConfigToolTest, TerminationSignalsCloseTheToolWithoutSaving) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const std::string before = "[VYR]\nEXE=Korvathel\n";
    WriteSettings(before);
    StartTool();
    // Sent to the test process itself. The running tool has to catch it; by default either signal
    // would end the whole test program.
    std::raise(signal);
    // The tool closes while events are processed, so the loop alternates short sleeps with
    // ProcessEvents and gives up after 50 times 20 ms, one second.
    for (int i = 0; i < 50 && Dialog().IsAlive(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ProcessEvents();
    }
    EXPECT_FALSE(Dialog().IsAlive()) << signal;
    EXPECT_EQ(Settings(), before);
    tool_.reset();
  }
}

// "KeepAspect" and "MaxFPS" are restored and written; a cap the list does not offer is added to it.
TEST_F(ConfigToolTest, KeepAspectAndTheFrameRateCapAreRestoredAndSaved) {
  WriteSettings("[VYR]\nKeepAspect=0\nMaxFPS=90\n");
  StartTool();
  EXPECT_FALSE(Dialog().IsChecked(KeepAspectCheck));
  EXPECT_EQ(ComboTexts(MaxFpsCombo),
            (std::vector<std::string>{"No Cap", "30", "60", "75", "90", "120", "144", "240"}));
  // The saved cap of 90 is put in its place by value, between 75 and 120, and not at the end.
  EXPECT_EQ(Dialog().GetComboSelection(MaxFpsCombo), 4);
  Click(LaunchButton);
  EXPECT_EQ(Key("KeepAspect"), "0");
  EXPECT_EQ(Key("MaxFPS"), "90");

  StartTool();
  // The saved 0 left the box unticked, so one click ticks it.
  Click(KeepAspectCheck);
  Choose(MaxFpsCombo, 2);
  Click(LaunchButton);
  EXPECT_EQ(Key("KeepAspect"), "1");
  EXPECT_EQ(Key("MaxFPS"), "60");
}

// Launch starts the program "EXE" names, found beside the settings in the working folder, directly
// and without a shell: a name with shell characters stays one file name.
TEST_F(ConfigToolTest, LaunchStartsTheNamedProgramInTheWorkingFolder) {
  // The working folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const fs::path previous = fs::current_path();
  fs::current_path(dir_.Path());
  // A shell would split this name at the semicolon, run "game" and then "touch injected". That
  // would leave a file called "injected", which is checked for below.
  const fs::path script = dir_.Path() / "game; touch injected";
  {
    std::ofstream out(script);
    // Writes to a relative path, so the file also shows in which folder the program was started.
    out << "#!/bin/sh\necho started > launched.txt\n";
  }
  // The stream has been closed by the end of its block: Linux refuses to execute a file that is
  // still open for writing.
  fs::permissions(script, fs::perms::owner_all);
  WriteSettings("[VYR]\nEXE=game; touch injected\n");
  StartTool();
  Click(LaunchButton);
  EXPECT_FALSE(Dialog().IsAlive());
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(Key("IsSetup"), "1");
  // The program runs as a process of its own and may finish after the dialog has closed. Waits up
  // to 200 times 50 ms, ten seconds.
  for (int i = 0; i < 200 && !fs::exists(dir_.Path() / "launched.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(fs::exists(dir_.Path() / "launched.txt"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "injected"));
  fs::current_path(previous);
}

TEST_F(ConfigToolTest, ProgramsAreLookedForInTheWorkingFolderFirst) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir_.Path());
  { std::ofstream(dir_.Path() / "Korvathel") << "#!/bin/sh\n"; }
  fs::permissions(dir_.Path() / "Korvathel", fs::perms::owner_all);
  // A file of that name in the working folder gets "./" in front, which stops a search along PATH.
  EXPECT_EQ(ResolveProgram("Korvathel"), "./Korvathel");
  // Not in the folder, so the bare name is kept for the usual search.
  EXPECT_EQ(ResolveProgram("sh"), "sh");
  EXPECT_EQ(ResolveProgram("/bin/sh"), "/bin/sh");
  // A name with a slash is already a path and comes back unchanged, even though no such file
  // exists here.
  EXPECT_EQ(ResolveProgram("bin/game"), "bin/game");
  fs::current_path(previous);
}

// The machine's own graphics through the GPU layer (Mesa's software rasteriser off-screen): the
// lists are filled from it, the desktop's own mode is offered, and a windowed trial device works.
class ConfigToolOnThisMachineTest : public ConfigToolTest {
 protected:
  // The variable is set before anything asks for graphics. The final 0 keeps a value already in
  // the environment, so a run can choose another video driver.
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ConfigToolTest::SetUp();
  }
};

TEST_F(ConfigToolOnThisMachineTest, ListsWhatTheGraphicsOffersAndSavesIt) {
  WriteSettings("[VYR]\nFullScreen=0\n");
  // With this factory the scripted machine_ is not asked; the fixture still supplies the folder
  // and the message-box answers.
  StartTool(&CreateGpuDisplaySystem);
  QDir().mkpath(QStringLiteral(VYR_SCREENSHOT_DIR));
  EXPECT_TRUE(
      Dialog().Window()->grab().save(QStringLiteral(VYR_SCREENSHOT_DIR "/vyrconfig_this_machine.png")));
  ASSERT_GE(Dialog().GetComboCount(AdapterCombo), 1);
  EXPECT_FALSE(Dialog().GetComboItemText(AdapterCombo, 0).empty());
  ASSERT_GE(Dialog().GetComboCount(DeviceCombo), 1);
  for (int type : ComboData(DeviceCombo)) EXPECT_TRUE(type == 1 || type == 3) << type;
  ASSERT_GE(Dialog().GetComboCount(FormatCombo), 1);
  ASSERT_GE(Dialog().GetListCount(CapsList), 1);
  // The report ends with the verdict, so its last line must agree with MeetsRequirements on
  // whatever machine runs the test.
  const std::string verdict = Dialog().GetListItemText(CapsList, Dialog().GetListCount(CapsList) - 1);
  EXPECT_EQ(verdict, tool_->Enumerator()->MeetsRequirements()
                         ? "This device meets all requirements."
                         : "This device is missing one or more required features.");

  // The desktop's own size is offered and chosen; the window sizes are sorted and fit the desktop.
  std::unique_ptr<DisplaySystem> graphics = CreateGpuDisplaySystem();
  ASSERT_NE(graphics, nullptr);
  gpu::DisplayMode desktop;
  ASSERT_TRUE(graphics->DesktopMode(0, desktop));
  // Position -1 stands for the selected item.
  const int row = Dialog().GetComboData(FormatCombo, -1);
  // The desktop's mode can be expected in the list only if the chosen format is the desktop's.
  if (DeviceEnumerator::FormatOf(row) == desktop.format) {
    const std::string size = std::to_string(desktop.width) + "x" + std::to_string(desktop.height);
    const auto texts = ComboTexts(ResolutionCombo);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(Dialog().GetComboItemText(ResolutionCombo, Dialog().GetComboSelection(ResolutionCombo)), size);
    unsigned lastWidth = 0, lastHeight = 0;
    for (const std::string& t : texts) {
      unsigned w = 0, h = 0;
      ASSERT_EQ(std::sscanf(t.c_str(), "%ux%u", &w, &h), 2) << t;
      // Strictly rising by width, then by height, which also rules out a size listed twice.
      EXPECT_TRUE(w > lastWidth || (w == lastWidth && h > lastHeight)) << t;
      EXPECT_LE(w, desktop.width) << t;
      EXPECT_LE(h, desktop.height) << t;
      EXPECT_EQ(t.find('@'), std::string::npos) << t;  // a window has no refresh rate
      lastWidth = w;
      lastHeight = h;
    }
  }

  if (!Dialog().IsControlEnabled(LaunchButton)) return;  // a machine below the requirements saves nothing
  // Read before the click, since Launch closes the dialog.
  const int device = Dialog().GetComboData(DeviceCombo, -1);
  Click(LaunchButton);
  EXPECT_EQ(Key("IsSetup"), "1");
  EXPECT_EQ(Key("FullScreen"), "0");
  EXPECT_EQ(Key("Adapter"), "0");
  EXPECT_EQ(Key("Device"), std::to_string(device));
  EXPECT_EQ(Key("Format"), std::to_string(DeviceEnumerator::FormatOf(row)));
  // stoi throws on "<missing>", so a key that was not written fails the test too.
  const int dxtn = std::stoi(Key("DXTN"));
  EXPECT_GE(dxtn, 0);
  EXPECT_LE(dxtn, 5);
}

TEST_F(ConfigToolOnThisMachineTest, AWindowedTrialDeviceIsMadeAndReleased) {
  WriteSettings("[VYR]\nFullScreen=0\nTest=1\n");
  StartTool(&CreateGpuDisplaySystem);
  ASSERT_TRUE(Dialog().IsControlVisible(TestButton));
  // Without a chosen format there is nothing to try, so this is required before the click.
  ASSERT_GE(Dialog().GetComboSelection(FormatCombo), 0);
  Click(TestButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, "Test Device Success.");
  // The test makes the interface anew, so this shows that the tool is left with a usable one.
  EXPECT_TRUE(tool_->Enumerator()->HasDirect3D());
  EXPECT_TRUE(Dialog().IsControlEnabled(TestButton));
}

TEST_F(ConfigToolTest, ScreenshotOfTheDialog) {
  WriteSettings("[VYR]\nTest=1\n");
  StartTool();
  QWidget* window = Dialog().Window();
  const QImage shot = window->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // Direct children only, because a widget's geometry is relative to its parent; that of a deeper
  // one could not be compared with the window's rectangle.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Controls that are hidden take no space on screen and may lie anywhere.
    if (child->isHidden()) continue;
    EXPECT_TRUE(window->rect().contains(child->geometry())) << child->objectName().toStdString();
  }
  QDir().mkpath(QStringLiteral(VYR_SCREENSHOT_DIR));
  EXPECT_TRUE(shot.save(QStringLiteral(VYR_SCREENSHOT_DIR "/vyrconfig.png")));
}

}  // namespace
