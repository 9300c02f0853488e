// The console and the GUI drawn by a started application on the real GL device (llvmpipe,
// off-screen): the open console with coloured lines over its background, a button, a checked check
// box and a slider from a test atlas, and the cursor; pixels of each are probed and the frame is
// saved as gui_device_frame.png in the test's build folder. Also: a left click a control takes
// never reaches the scene's binding of code 256.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/vyr.h"
#include "engine/graphics/text.h"
#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"
#include "platform/input/scripted_events.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace gpu = platform::gpu;

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// A 24-bit bottom-up BMP of w x h pixels coloured by `colour`(x, y from the top).
template <typename F>
void WriteBmp(const std::string& path, int w, int h, F colour) {
  const int rowBytes = (w * 3 + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(rowBytes * h);
  std::vector<std::uint8_t> out(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = colour(x, h - 1 - y);
      const std::size_t at = 54 + static_cast<std::size_t>(y * rowBytes + x * 3);
      out[at] = c.b;
      out[at + 1] = c.g;
      out[at + 2] = c.r;
    }
  }
  test_support::WriteFile(path, out);
}

// Atlas cell colours, column by column within each row from the top.
const Rgb AtlasColours[3][3] = {
    {{90, 90, 90}, {0, 200, 200}, {255, 255, 255}},  // radio off, radio on, edit box
    {{128, 0, 0}, {255, 255, 0}, {255, 128, 0}},     // check off, check on, cursor
    {{0, 0, 255}, {255, 0, 255}, {0, 0, 0}},         // slider thumb, slider track, unused
};
constexpr Rgb ButtonColour{0, 128, 255};
constexpr Rgb ConsoleColour{0, 0, 160};

// A started application with the test's console background, atlas and button picture.
class Started {
 public:
  explicit Started(bool sound = false) {
    std::filesystem::create_directories("base/sfx");
    std::filesystem::create_directories("base/tex");
    work.Write("vyr.cfg", "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nKeepAspect=0\n");
    WriteBmp("base/tex/console.tex", 16, 16, [](int, int) { return ConsoleColour; });
    // 256 pixels: the cell edges at 0.33 and 0.66 fall at 84.5 and 169.
    WriteBmp("base/tex/TexPack.tex", 256, 256, [](int x, int y) {
      const int column = x < 85 ? 0 : x < 169 ? 1 : 2;
      const int row = y < 85 ? 0 : y < 169 ? 1 : 2;
      return AtlasColours[row][column];
    });
    WriteBmp("base/tex/button.tex", 16, 16, [](int, int) { return ButtonColour; });
    InitRecord record;
    record.caption = "GUI Device Test " + std::to_string(::getpid());
    record.consoleTexture = "./base/tex/console.tex";
    record.cursorTexture = "./base/tex/TexPack.tex";
    record.sound = sound;
    result = app.Initialize(record);
  }
  std::string Log() const { return work.Read("output.html"); }

  test_support::WorkingDir work{"gui"};
  VYR app;
  HRESULT result = E_FAIL;
};

// The presented frame, rows from the top, 0xAARRGGBB.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  // A pixel at x, y in back-buffer pixels with y growing upward.
  Rgb At(float x, float yUp) const {
    const int px = static_cast<int>(x);
    const int row = height - 1 - static_cast<int>(yUp);
    const std::uint32_t p = pixels[static_cast<std::size_t>(row * width + px)];
    return Rgb{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
               static_cast<std::uint8_t>(p)};
  }
  // Pixels in a y-up rectangle for which `match` holds.
  template <typename F>
  int Count(float left, float bottom, float right, float top, F match) const {
    int n = 0;
    for (int y = static_cast<int>(bottom); y < static_cast<int>(top); ++y)
      for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
        if (match(At(static_cast<float>(x), static_cast<float>(y)))) ++n;
    return n;
  }
};

Frame ReadFrontBuffer(gpu::Device* device) {
  Frame frame;
  const gpu::PresentParameters& p = device->GetPresentParameters();
  frame.width = static_cast<int>(p.backBufferWidth);
  frame.height = static_cast<int>(p.backBufferHeight);
  std::unique_ptr<gpu::Surface> surface;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(p.backBufferWidth, p.backBufferHeight, gpu::fmt::A8R8G8B8,
                                                gpu::Pool::SystemMem, surface),
            S_OK);
  if (!surface) return frame;
  EXPECT_EQ(device->GetFrontBufferData(0, surface.get()), S_OK);
  gpu::LockedRect locked;
  EXPECT_EQ(surface->LockRect(locked, nullptr, 0), S_OK);
  frame.pixels.resize(static_cast<std::size_t>(frame.width * frame.height));
  for (int y = 0; y < frame.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.bits) +
                                                             static_cast<std::ptrdiff_t>(y) * locked.pitch);
    std::copy(row, row + frame.width, frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width);
  }
  surface->UnlockRect();
  return frame;
}

void SavePng(const Frame& frame, const std::string& path) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(frame.pixels.size() * 3);
  for (std::uint32_t p : frame.pixels) {
    rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    rgb.push_back(static_cast<std::uint8_t>(p));
  }
  stbi_write_png(path.c_str(), frame.width, frame.height, 3, rgb.data(), frame.width * 3);
}

bool Near(const Rgb& c, const Rgb& want, int tolerance = 24) {
  auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
  return close(c.r, want.r) && close(c.g, want.g) && close(c.b, want.b);
}

std::string Describe(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

// One presented frame of the GUI under the console, on black, read back from the front buffer.
Frame DrawGuiAndConsole(VYR& app) {
  gpu::Device* device = app.GetDevice();
  EXPECT_EQ(device->BeginScene(), S_OK);
  device->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1.0f, 0);
  app.Begin2D();
  app.vyrGUI::Draw();
  app.vyrConsole::Draw();
  EXPECT_EQ(device->EndScene(), S_OK);
  EXPECT_EQ(device->Present(), S_OK);
  return ReadFrontBuffer(device);
}

TEST(GuiDevice, OpenConsoleAndControlsAreDrawnFromTheirTextures) {
  Started s;
  ASSERT_EQ(s.result, S_OK) << s.Log();
  VYR& app = s.app;
  gpu::Device* device = app.GetDevice();
  ASSERT_NE(device, nullptr);
  vyrConsole& console = app;
  vyrGUI& gui = app;
  ASSERT_NE(console.GetTextRenderer(), nullptr);
  ASSERT_NE(gui.GetTextRenderer(), nullptr);

  const int buttonTexture = app.LoadTexture("./base/tex/button.tex");
  ASSERT_GE(buttonTexture, 0);
  gui.AddButton(100, 100, 300, 100, 1, buttonTexture, buttonTexture);
  const int box = gui.AddCheckBox(500, 300, 100, 100, "");
  gui.SetChecked(box, true);
  gui.AddCheckBox(700, 300, 100, 100, "");
  gui.AddSlider(100, 450, 600, 0.0f, 1.0f, 4);
  const char* const Long = "MMMMMMMMMMMMMMMMMMMM";
  console.Print(Long, 0xFFFF0000u);
  console.Print(Long, 0xFF00FF00u);
  console.Print(Long, 0xFFFFFF00u);
  console.OnKey(96, true);
  ASSERT_TRUE(console.IsOpen());

  const Frame frame = DrawGuiAndConsole(app);
  ASSERT_FALSE(frame.pixels.empty());
  SavePng(frame, std::string(VYR_TEST_OUTPUT_DIR) + "/gui_device_frame.png");

  auto X = [&](float x) { return app.ScaleX(x); };
  auto Y = [&](float y) { return app.ScaleY(y); };

  // The console's background: its texture at 0.75 over the black clear colour, in the top half only.
  const Rgb background = frame.At(X(1270), Y(1020));
  EXPECT_TRUE(Near(background, Rgb{0, 0, 120})) << Describe(background);
  EXPECT_TRUE(Near(frame.At(X(1270), Y(500)), Rgb{0, 0, 0})) << Describe(frame.At(X(1270), Y(500)));

  // Each line in its own colour, the oldest at the top, one line height (37.5) apart.
  const struct {
    int line;
    bool (*match)(const Rgb&);
  } lines[] = {
      {0, [](const Rgb& c) { return c.r > 160 && c.g < 90 && c.b < 120; }},
      {1, [](const Rgb& c) { return c.g > 160 && c.r < 90 && c.b < 120; }},
      {2, [](const Rgb& c) { return c.r > 160 && c.g > 160 && c.b < 120; }},
  };
  for (const auto& l : lines) {
    const float top = 1014.0f - 37.5f * static_cast<float>(l.line);
    const int inside = frame.Count(X(0), Y(top - 37.5f), X(500), Y(top), l.match);
    EXPECT_GT(inside, 100) << "line " << l.line;
    // The other lines' bands hold none of this colour.
    const float other = 1014.0f - 37.5f * static_cast<float>((l.line + 1) % 3);
    EXPECT_LT(frame.Count(X(0), Y(other - 37.5f), X(500), Y(other), l.match), inside / 10)
        << "line " << l.line;
  }
  // The green prompt of the command line.
  EXPECT_GT(frame.Count(X(0), Y(512), X(38), Y(552),
                        [](const Rgb& c) { return c.g > 160 && c.r < 90 && c.b < 120; }),
            10);

  // The button with its own texture, the checked box with cell (1, 1), the unchecked one with
  // (0, 1), the slider's track with cell (1, 2) and its thumb with (0, 2) at the left end.
  const Rgb button = frame.At(X(250), Y(150));
  EXPECT_TRUE(Near(button, ButtonColour)) << Describe(button);
  const Rgb checked = frame.At(X(550), Y(250));
  EXPECT_TRUE(Near(checked, AtlasColours[1][1])) << Describe(checked);
  const Rgb unchecked = frame.At(X(750), Y(250));
  EXPECT_TRUE(Near(unchecked, AtlasColours[1][0])) << Describe(unchecked);
  const Rgb track = frame.At(X(400), Y(435));
  EXPECT_TRUE(Near(track, AtlasColours[2][1])) << Describe(track);
  const Rgb thumb = frame.At(X(105), Y(468));
  EXPECT_TRUE(Near(thumb, AtlasColours[2][0])) << Describe(thumb);
  // The cursor hangs below and right of its hot spot at the screen centre.
  const Rgb cursor = frame.At(app.GetWidth() * 0.5f + X(20), app.GetHeight() * 0.5f - Y(20));
  EXPECT_TRUE(Near(cursor, AtlasColours[1][2])) << Describe(cursor);
  // Nothing where no control is.
  EXPECT_TRUE(Near(frame.At(X(1000), Y(100)), Rgb{0, 0, 0})) << Describe(frame.At(X(1000), Y(100)));
}

TEST(GuiDevice, ClickTakenByAControlNeverReachesBinding256) {
  Started s;
  ASSERT_EQ(s.result, S_OK) << s.Log();
  VYR& app = s.app;
  std::vector<std::pair<int, int>> actions;
  app.SetActionHandler([&](int action, int event) { actions.push_back({action, event}); });
  app.Bind(256, 4, 0);
  vyrGUI& gui = app;
  gui.AddButton(100, 100, 300, 100, 1, -1, -1);

  auto click = [&](float x, float y) {
    gui.SetCursorPosition(app.ScaleX(x), app.ScaleY(y));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    actions.clear();
    EXPECT_EQ(app.PollDevices(), S_OK);
  };
  click(150, 150);  // on the button: the press and the release stay with the GUI
  EXPECT_TRUE(actions.empty());
  click(900, 900);  // on nothing: the binding gets both
  EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{4, INPUT_PRESSED}, {4, INPUT_RELEASED}}));
}

TEST(GuiDevice, KeysReachTheConsoleFirstThenTheGuiAndPasteFollowsTheOpenConsole) {
  namespace win = platform::window;
  Started s;
  ASSERT_EQ(s.result, S_OK) << s.Log();
  VYR& app = s.app;
  vyrConsole& console = app;
  vyrGUI& gui = app;
  const int e = gui.AddEditBox(100, 500, 10, "");
  gui.SetCursorPosition(gui.GetEditBox(e)->quad.Left() + 2.0f, gui.GetEditBox(e)->quad.Bottom() + 2.0f);
  ASSERT_TRUE(gui.OnClick());
  auto send = [&](std::uint32_t message, std::uintptr_t wParam) {
    EXPECT_EQ(app.HandleMessage(win::Message{app.GetWindow(), message, wParam, 0}), 0);
  };

  send(win::msg::Char, 'a');  // closed console: the edit box types it
  EXPECT_EQ(gui.GetEditBox(e)->text, "a");
  send(win::msg::Char, '`');  // the activator opens the console and goes no further
  ASSERT_TRUE(console.IsOpen());
  send(win::msg::Char, 'b');
  send(win::msg::KeyDown, win::vk::Left);
  EXPECT_EQ(console.GetInput(), "b");
  EXPECT_EQ(console.GetCursor(), 0);
  EXPECT_EQ(gui.GetEditBox(e)->text, "a");
  EXPECT_EQ(gui.GetEditBox(e)->caret, 1);

  ASSERT_EQ(SDL_SetClipboardText("xyz"), 0) << SDL_GetError();
  send(win::msg::HotKey, hotkey::Paste);  // open console: the paste is its
  EXPECT_EQ(console.GetInput(), "xyzb");
  EXPECT_EQ(gui.GetEditBox(e)->text, "a");
  send(win::msg::KeyDown, win::vk::Escape);  // closes the console and reaches the GUI
  EXPECT_FALSE(console.IsOpen());
  send(win::msg::HotKey, hotkey::Paste);  // closed console: the focused edit box gets it
  EXPECT_EQ(gui.GetEditBox(e)->text, "axyz");
  send(win::msg::KeyDown, win::vk::Back);
  EXPECT_EQ(gui.GetEditBox(e)->text, "axy");
  EXPECT_EQ(console.GetInput(), "xyzb");
  send(win::msg::KeyDown, win::vk::Numpad0);  // the number pad's 0 (key-down 96) is an ordinary key
  EXPECT_FALSE(console.IsOpen());
  EXPECT_EQ(gui.GetEditBox(e)->text, "axy");
  send(win::msg::Char, '`');  // only the activator character opens the console
  EXPECT_TRUE(console.IsOpen());
}

TEST(GuiDevice, WireSolidAndTextureCommandsReachTheDevice) {
  Started s;
  ASSERT_EQ(s.result, S_OK) << s.Log();
  VYR& app = s.app;
  vyrConsole& console = app;
  gpu::Device* device = app.GetDevice();
  std::uint32_t mode = 0;
  console.Execute("WIRE");
  device->GetRenderState(gpu::RenderState::FillMode, mode);
  EXPECT_EQ(mode, static_cast<std::uint32_t>(gpu::FillMode::Wireframe));
  console.Execute("solid");
  device->GetRenderState(gpu::RenderState::FillMode, mode);
  EXPECT_EQ(mode, static_cast<std::uint32_t>(gpu::FillMode::Solid));
  console.Execute("texture");
  ASSERT_FALSE(console.GetLines().empty());
  EXPECT_EQ(console.GetLines().back().text,
            "Texture Memory: " + std::to_string(app.GetTextureMemory() / 1000000u) + " MB");
  EXPECT_GT(app.GetTextureMemory(), 0u);
}

TEST(GuiDevice, DeviceResetReleasesAndRebuildsTheConsoleAndTheGui) {
  Started s;
  ASSERT_EQ(s.result, S_OK) << s.Log();
  VYR& app = s.app;
  vyrConsole& console = app;
  vyrGUI& gui = app;
  const int buttonTexture = app.LoadTexture("./base/tex/button.tex");
  gui.AddButton(100, 100, 300, 100, 1, buttonTexture, buttonTexture);
  gui.AddCheckBox(500, 300, 100, 100, "Checked");
  console.Print("before the reset", 0xFFFF0000u);
  console.OnKey(96, true);
  // The device refuses to reset while any default-pool buffer is still held.
  ASSERT_EQ(app.ResetDevice(), S_OK) << s.Log();
  EXPECT_FALSE(console.IsOpen());
  console.OnKey(96, true);

  const Frame frame = DrawGuiAndConsole(app);
  ASSERT_FALSE(frame.pixels.empty());
  auto X = [&](float x) { return app.ScaleX(x); };
  auto Y = [&](float y) { return app.ScaleY(y); };
  EXPECT_TRUE(Near(frame.At(X(1270), Y(1020)), Rgb{0, 0, 120})) << Describe(frame.At(X(1270), Y(1020)));
  EXPECT_TRUE(Near(frame.At(X(250), Y(150)), ButtonColour)) << Describe(frame.At(X(250), Y(150)));
  EXPECT_TRUE(Near(frame.At(X(550), Y(250)), AtlasColours[1][0])) << Describe(frame.At(X(550), Y(250)));
  EXPECT_GT(frame.Count(X(0), Y(1014 - 37.5f), X(500), Y(1014),
                        [](const Rgb& c) { return c.r > 160 && c.g < 90 && c.b < 120; }),
            50);
  // The check box's text, white, right of the box.
  EXPECT_GT(frame.Count(X(610), Y(250), X(800), Y(300),
                        [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
            20);
}

namespace {

// A tenth of a second of a 16-bit mono square wave in the 44-byte WAVE layout.
void WriteSound(const std::string& path) {
  const std::uint32_t rate = 22050, samples = 2205, bytes = samples * 2;
  std::vector<std::uint8_t> out(44 + bytes, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  std::copy_n("RIFF", 4, out.begin());
  put(4, 36 + bytes, 4);
  std::copy_n("WAVEfmt ", 8, out.begin() + 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, 1, 2);
  put(24, rate, 4);
  put(28, rate * 2, 4);
  put(32, 2, 2);
  put(34, 16, 2);
  std::copy_n("data", 4, out.begin() + 36);
  put(40, bytes, 4);
  for (std::uint32_t i = 0; i < samples; ++i) put(44 + i * 2, (i / 50) % 2 ? 0x2000u : 0xE000u, 2);
  test_support::WriteFile(path, out);
}

}  // namespace

TEST(GuiDevice, EnteringAButtonPlaysTheHoverSoundOnceAndClickingPlaysTheClickSound) {
  Started s(true);
  ASSERT_EQ(s.result, S_OK) << s.Log();
  VYR& app = s.app;
  ASSERT_GT(app.MaxChannels(), 0u) << "no sound device: " << s.Log();
  WriteSound("base/sfx/click.sfx");
  WriteSound("base/sfx/select.sfx");
  vyrGUI& gui = app;
  gui.SetSounds("./base/sfx/click.sfx", "./base/sfx/select.sfx");
  gui.AddButton(100, 100, 300, 100, 1, -1, -1);
  auto hoverAt = [&](float x, float y) {
    gui.SetCursorPosition(app.ScaleX(x), app.ScaleY(y));
    gui.UpdateHover();
    return app.ChannelCount();
  };
  const int before = app.ChannelCount();
  EXPECT_EQ(hoverAt(150, 150), before + 1);
  EXPECT_EQ(gui.GetHoveredButton(), 0);
  EXPECT_EQ(hoverAt(200, 150), before + 1);  // still on the same button
  EXPECT_EQ(hoverAt(900, 900), before + 1);
  EXPECT_EQ(gui.GetHoveredButton(), -1);
  EXPECT_EQ(hoverAt(150, 150), before + 2);  // entered again
  gui.SetSoundsEnabled(false);
  hoverAt(900, 900);
  EXPECT_EQ(hoverAt(150, 150), before + 2);
  EXPECT_TRUE(gui.OnClick());
  EXPECT_EQ(app.ChannelCount(), before + 2);
  gui.SetSoundsEnabled(true);
  EXPECT_TRUE(gui.OnClick());
  EXPECT_EQ(app.ChannelCount(), before + 3);
}

// The cursor moves by what the mouse did since the last frame: a frame whose devices were not read
// (the console is open) moves it no further, and motion while the GUI is disabled is let go.
TEST(GuiDevice, CursorFollowsTheMouseOnceAndNeverDrifts) {
  Started s;
  ASSERT_EQ(s.result, S_OK) << s.Log();
  VYR& app = s.app;
  vyrGUI& gui = app;
  ASSERT_NE(app.GetWindow(), nullptr);
  const std::uint32_t window = app.GetWindow()->Id();
  auto move = [&](int dx, int dy) {
    platform::input::PostMouseMotion(window, dx, dy);
    EXPECT_EQ(app.PollDevices(), S_OK);
  };
  gui.FollowMouse();
  const float x0 = gui.GetCursor().x, y0 = gui.GetCursor().y;

  move(40, 30);  // right and down on the screen: y up means lower
  gui.FollowMouse();
  EXPECT_FLOAT_EQ(gui.GetCursor().x, x0 + 40);
  EXPECT_FLOAT_EQ(gui.GetCursor().y, y0 - 30);
  for (int frame = 0; frame < 5; ++frame) gui.FollowMouse();  // frames with the console open
  EXPECT_FLOAT_EQ(gui.GetCursor().x, x0 + 40);
  EXPECT_FLOAT_EQ(gui.GetCursor().y, y0 - 30);

  gui.SetEnabled(false);
  move(-100, 0);
  gui.FollowMouse();
  gui.SetEnabled(true);
  gui.FollowMouse();
  EXPECT_FLOAT_EQ(gui.GetCursor().x, x0 + 40) << "motion while disabled moved the cursor";

  move(-10, -20);
  gui.FollowMouse();
  EXPECT_FLOAT_EQ(gui.GetCursor().x, x0 + 30);
  EXPECT_FLOAT_EQ(gui.GetCursor().y, y0 - 10);
}
