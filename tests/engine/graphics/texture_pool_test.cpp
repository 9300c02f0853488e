// The texture pool on the GL device: sharing by normalised name, failures and their log lines, release
// and lazy recreation, deletion, descriptions, the separate kinds, and images of any size.
#include "engine/graphics/texture_pool.h"

#include <atomic>
#include <thread>
#include <utility>

#include "engine/graphics/vertex_buffer.h"
#include "tests/support/file_io.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;

namespace {

// Loads small images written to the working folder and checks which index, texture and log line
// the pool gives for them. The fixture views the application as a pool and empties it before each
// test, so indices count up from 0 in load order and several tests rely on the exact numbers. An
// entry outlives its texture: Invalidate drops textures in default memory while the indices stay
// valid, and a later bind or restore makes them again. Tests that draw check the result in the
// pixels read back. The filtering test starts an application of its own for each setting, since
// the setting comes from the configuration file.
class TexturePool : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // A fatal assertion in the base SetUp ends just that function, so app_ must not be used before
    // this check.
    if (HasFatalFailure()) return;
    pool_ = app_.get();
    pool_->Clear();  // entries Initialize made (none expected without images)
  }
  // Writes an 8x8 solid image under ./base/tex/.
  void Image(const std::string& name, std::uint32_t argb) { WriteBytes(name, SolidBmp(argb)); }

  // The application itself seen through its pool interface; the fixture does not own it through
  // this pointer.
  vyrTexPool* pool_ = nullptr;
};

}  // namespace

TEST_F(TexturePool, SharesEntriesByNormalisedName) {
  Image("./base/tex/smoke.tex", 0xFF808080u);
  const int first = pool_->LoadTexture("./base/tex/smoke.tex");
  ASSERT_GE(first, 0);
  EXPECT_EQ(pool_->LoadTexture(".\\Base\\TEX\\Smoke.TEX"), first);
  // The other arguments take no part in the lookup: a different second or third value still finds
  // the first entry.
  EXPECT_EQ(pool_->LoadTexture("./base/tex/SMOKE.tex", 0xFF000000u, 9), first);
  EXPECT_EQ(pool_->GetName(first), "./base/tex/smoke.tex");
  EXPECT_EQ(pool_->GetEntryCount(), 1);
}

TEST(TexturePoolNames, NormalisationLowersAndTurnsBackslashes) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Just ASCII letters are lowered, so the bytes of the umlaut pass unchanged, and a null name
  // counts as an empty one.
  const Case cases[] = {{"A\\B\\c.TEX", "a/b/c.tex"}, {"", ""}, {nullptr, ""}, {"./x/Ä.tex", "./x/Ä.tex"}};
  // The message needs its own text for null, as streaming a null character pointer is undefined.
  for (const Case& c : cases) EXPECT_EQ(vyrTexPool::NormaliseName(c.in), c.out) << (c.in ? c.in : "(null)");
}

TEST_F(TexturePool, FirstLoadFixesTheParameters) {
  Image("./base/tex/expo1.tex", 0xFF000000u);
  const int plain = pool_->LoadTexture("./base/tex/expo1.tex", 0, 1);
  ASSERT_GE(plain, 0);
  EXPECT_EQ(pool_->LoadTexture("./base/tex/expo1.tex", 0xFF000000u, 9), plain);
  // A colour key would have made the opaque black image fully transparent: the first load's 0 stays.
  TextureImageInfo info;
  ASSERT_TRUE(pool_->GetImageInfo(plain, info));
  EXPECT_EQ(info.width, 8u);
  EXPECT_EQ(info.height, 8u);
}

TEST_F(TexturePool, MissingFileFailsEveryTimeAndRecordsTheName) {
  EXPECT_EQ(pool_->LoadTexture("./Base/Missing.TEX"), -1);
  EXPECT_EQ(pool_->LoadTexture("./base/missing.tex"), -1);
  // A failed load leaves no entry behind, so the second call tries the file again and counts
  // again. Both spellings are recorded in their normalised form.
  EXPECT_EQ(pool_->GetFailureCount(), 2);
  const std::vector<std::string> expected = {"Failed: ./base/missing.tex", "Failed: ./base/missing.tex"};
  EXPECT_EQ(pool_->GetFailures(), expected);
  EXPECT_EQ(pool_->GetEntryCount(), 0);
  // A file that is not an image fails the same way.
  WriteBytes("./base/junk.tex", {1, 2, 3, 4, 5});
  EXPECT_EQ(pool_->LoadTexture("./base/junk.tex"), -1);
  EXPECT_EQ(pool_->GetFailureCount(), 3);
}

TEST_F(TexturePool, InvalidateReleasesDefaultPoolTexturesAndABindRecreatesThem) {
  // Taken before any texture is made, because the device may already hold default-memory resources
  // of its own.
  const std::size_t base = device_->GetDefaultPoolResourceCount();
  // Set before the loads, so that both textures land in default memory, the kind that Invalidate
  // releases.
  pool_->SetPool(0);
  Image("./a.tex", 0xFFFF0000u);
  Image("./b.tex", 0xFF00FF00u);
  const int a = pool_->LoadTexture("./a.tex");
  const int b = pool_->LoadTexture("./b.tex");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // The textures go but the entries stay, so a and b are still good indices for the bind further
  // down.
  pool_->Invalidate();
  EXPECT_EQ(pool_->GetTexture(a), nullptr);
  EXPECT_EQ(pool_->GetTexture(b), nullptr);
  EXPECT_EQ(device_->GetDefaultPoolResourceCount(), base);

  // A quad drawn with the released texture shows the image again.
  VertexBuffer quad(app_.get());
  QuadVertex v[4];
  // Corners run top left, top right, bottom left, bottom right, the order a strip of two triangles
  // needs. Screen y grows upwards while v grows downwards, so y = 64 goes with v = 0.
  const float xs[4] = {0, 64, 0, 64}, ys[4] = {64, 64, 0, 0}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) v[i] = QuadVertex{xs[i], ys[i], 0, 0, 0, -1, 0xFFFFFFFFu, us[i], vs[i]};
  ASSERT_TRUE(quad.Create(4, 2, v));
  quad.SetTexture(a);
  Begin2DFrame();
  // Drawing binds the quad's texture, and that bind is what loads the image again.
  quad.Draw();
  EndFrame();
  EXPECT_NE(pool_->GetTexture(a), nullptr);
  EXPECT_EQ(pool_->GetTexture(b), nullptr);  // only what was bound comes back
  EXPECT_EQ(device_->GetTexture(0), pool_->GetTexture(a));
  EXPECT_LE(Distance(ReadFrame().AtUp(32, 32), 0xFFFF0000u), 2);
}

TEST_F(TexturePool, ManagedTexturesSurviveInvalidate) {
  pool_->SetPool(1);
  Image("./m.tex", 0xFF0000FFu);
  const int m = pool_->LoadTexture("./m.tex");
  ASSERT_GE(m, 0);
  platform::gpu::BaseTexture* before = pool_->GetTexture(m);
  pool_->Invalidate();
  // The same pointer shows that the texture was kept, not released and made again.
  EXPECT_EQ(pool_->GetTexture(m), before);
  pool_->RestoreTexture(m);  // managed: nothing to do
  EXPECT_EQ(pool_->GetTexture(m), before);
}

TEST_F(TexturePool, InvalidIndexUnbindsTheStageAndKeepsTheLastBind) {
  Image("./t.tex", 0xFFFFFFFFu);
  const int t = pool_->LoadTexture("./t.tex");
  ASSERT_GE(t, 0);
  pool_->SetTexture(t, 0);
  ASSERT_NE(device_->GetTexture(0), nullptr);
  // The pool holds one entry, so 1 is the first index past the end; -1 and 99 lie further outside
  // on either side.
  for (int bad : {-1, 1, 99}) {
    // Binding the good texture again in each pass fills the stage first. Otherwise the second and
    // third index would find it empty already and prove nothing.
    pool_->SetTexture(t, 0);
    pool_->SetTexture(bad, 0);
    EXPECT_EQ(device_->GetTexture(0), nullptr) << bad;
    // The record keeps the last successful bind, so it does not tell what the stage holds after a
    // bad index.
    EXPECT_EQ(pool_->GetLastBoundIndex(), t) << bad;
    EXPECT_EQ(pool_->GetLastBoundStage(), 0) << bad;
  }
  pool_->SetTexture(t, 3);
  EXPECT_EQ(device_->GetTexture(3), pool_->GetTexture(t));
  EXPECT_EQ(pool_->GetLastBoundStage(), 3);
}

TEST_F(TexturePool, DeletingAnEntryKeepsTheOtherIndices) {
  for (int i = 0; i < 5; ++i)
    Image("./t" + std::to_string(i) + ".tex", 0xFF000000u | static_cast<std::uint32_t>(i));
  // The pool was emptied in SetUp, so the loop counter is also the expected index.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(pool_->LoadTexture(("./t" + std::to_string(i) + ".tex").c_str()), i);
  // Deleting leaves a hole instead of moving later entries down, so indices held elsewhere keep
  // their meaning.
  pool_->DeleteTexture(2);
  EXPECT_FALSE(pool_->IsValid(2));
  EXPECT_TRUE(pool_->IsValid(3));
  EXPECT_TRUE(pool_->IsValid(4));
  EXPECT_EQ(pool_->GetName(4), "./t4.tex");
  // The deleted name loads again, at the end; the empty slot is not reused.
  EXPECT_EQ(pool_->LoadTexture("./t2.tex"), 5);
  // The lookup by name has to step over the hole at 2 to find this one.
  EXPECT_EQ(pool_->LoadTexture("./t3.tex"), 3);
  pool_->SetTexture(2, 0);
  EXPECT_EQ(device_->GetTexture(0), nullptr);
}

TEST_F(TexturePool, DescribesFileAndResourceEntries) {
  Image("./base/tex/Blades.bmp", 0xFF123456u);
  // Registered on the class and not on one pool, under the number that LoadTextureFromResource is
  // given below.
  vyrTexPool::RegisterResourceImage(7, SolidBmp(0xFF00FF00u));
  const int file = pool_->LoadTexture("./base/tex/Blades.bmp");
  const int resource = pool_->LoadTextureFromResource(7, 0, 1);
  const int target = pool_->CreateRenderTarget(32, 16);
  ASSERT_GE(file, 0);
  ASSERT_GE(resource, 0);
  ASSERT_GE(target, 0);
  EXPECT_EQ(pool_->Describe(file), "\"./base/tex/blades.bmp\"");
  EXPECT_EQ(pool_->Describe(resource), "Resource #7");
  // A render target has neither a file nor a resource number, so it describes itself as empty,
  // just as an invalid index does.
  EXPECT_EQ(pool_->Describe(target), "");
  EXPECT_EQ(pool_->Describe(-1), "");
  // Resources are shared by their number, as files are by their name.
  EXPECT_EQ(pool_->LoadTextureFromResource(7, 0, 1), resource);
  // An unknown resource fails with the generic text.
  EXPECT_EQ(pool_->LoadTextureFromResource(8, 0, 1), -1);
  EXPECT_EQ(pool_->GetFailures().back(), "Failed: Resource ID");
  TextureImageInfo info;
  ASSERT_TRUE(pool_->GetImageInfo(target, info));
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 16u);
}

TEST_F(TexturePool, RenderTargetsAreNeverSharedAndStayEmptyAfterRelease) {
  const int a = pool_->CreateRenderTarget(16, 16);
  const int b = pool_->CreateRenderTarget(16, 16);
  ASSERT_GE(a, 0);
  // Equal sizes do not make render targets shareable: each call makes a new entry.
  EXPECT_NE(a, b);
  pool_->Invalidate();
  EXPECT_EQ(pool_->GetTexture(a), nullptr);
  pool_->SetTexture(a, 0);  // a bind does not bring a render target back
  EXPECT_EQ(pool_->GetTexture(a), nullptr);
  pool_->RestoreTexture(a);  // an explicit restore does
  EXPECT_NE(pool_->GetTexture(a), nullptr);
}

TEST_F(TexturePool, SecondSetAndCubeKindsAreLookedUpAmongThemselves) {
  Image("./k.tex", 0xFFFFFFFFu);
  const int first = pool_->LoadTexture("./k.tex");
  // One file loaded as three kinds gives three entries, because each kind searches among its own.
  const int second = pool_->LoadSecondTexture("./k.tex", 0, 1);
  const int cube = pool_->LoadCubeTexture("./k.tex", 0, 1);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_GE(cube, 0);
  EXPECT_NE(first, second);
  EXPECT_NE(cube, first);
  EXPECT_NE(cube, second);
  EXPECT_EQ(pool_->LoadSecondTexture("./K.tex", 0, 1), second);
  // The filtered load belongs to the same kind as the plain one, so it finds the first entry
  // whatever filter it asks for.
  EXPECT_EQ(pool_->LoadTextureFiltered("./k.tex", 0, 1, 3), first);
  EXPECT_EQ(pool_->GetTexture(cube)->GetType(), platform::gpu::ResourceType::CubeTexture);
}

TEST_F(TexturePool, ClearDeletesEntriesAndFailures) {
  Image("./c.tex", 0xFFFFFFFFu);
  ASSERT_EQ(pool_->LoadTexture("./c.tex"), 0);
  EXPECT_EQ(pool_->LoadTexture("./none.tex"), -1);
  pool_->Clear();
  EXPECT_EQ(pool_->GetEntryCount(), 0);
  EXPECT_TRUE(pool_->GetFailures().empty());
  // Clear starts the numbering again at 0, unlike DeleteTexture, which leaves its slot empty. An
  // index kept from before Clear may therefore name another texture.
  EXPECT_EQ(pool_->LoadTexture("./c.tex"), 0);
}

TEST_F(TexturePool, LoaderThreadLoadsWhileTheMainThreadBinds) {
  for (int i = 0; i < 40; ++i)
    Image("./l" + std::to_string(i) + ".tex", 0xFF000000u | static_cast<std::uint32_t>(i));
  Image("./main.tex", 0xFFFFFFFFu);
  const int main = pool_->LoadTexture("./main.tex");
  ASSERT_GE(main, 0);
  // The loader spins on go until the main thread is about to bind, so that the two overlap; done
  // ends the binding loop.
  std::atomic<bool> go{false}, done{false};
  std::atomic<int> failures{0};
  std::thread loader([&] {
    while (!go) std::this_thread::yield();
    // The thread has to be announced to the device before it makes textures, and signed off again
    // after its last load.
    if (Failed(device_->BeginWorkerThread())) {
      failures = -1;
      // Without this the main thread would loop forever; the -1 then makes the check after the
      // join fail.
      done = true;
      return;
    }
    for (int i = 0; i < 40; ++i) {
      if (pool_->LoadTexture(("./l" + std::to_string(i) + ".tex").c_str()) < 0) ++failures;
    }
    device_->EndWorkerThread();
    done = true;
  });
  int wrongBinds = 0;
  go = true;
  // The body runs at least once, even if the loader finishes before the first test of done.
  do {
    pool_->SetTexture(main, 0);
    wrongBinds += device_->GetTexture(0) != pool_->GetTexture(main);
    // The count may grow at any moment, so the index is read once and the bind and the comparison
    // use the same one. The main texture is already there, so it is never below 0.
    const int newest = pool_->GetEntryCount() - 1;
    pool_->SetTexture(newest, 1);
    wrongBinds += device_->GetTexture(1) != pool_->GetTexture(newest);
  } while (!done);
  // Joined before any assertion, since the thread uses these locals by reference and destroying a
  // joinable std::thread ends the program.
  loader.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(wrongBinds, 0);
  EXPECT_EQ(pool_->GetEntryCount(), 41);
  // The main texture took index 0 and a single thread loaded the rest in order, so file i sits at
  // i + 1.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(pool_->GetName(i + 1), "./l" + std::to_string(i) + ".tex");
}

TEST_F(TexturePool, FilesAreFoundWhateverTheCaseOfTheirNameOnDisk) {
  Image("./Base/Tex/SeatGun.BMP", 0xFF00FF00u);
  const int index = pool_->LoadTexture("./base/tex/seatgun.bmp");
  ASSERT_GE(index, 0);
  EXPECT_EQ(pool_->GetName(index), "./base/tex/seatgun.bmp");
  EXPECT_EQ(pool_->LoadTexture("./BASE/TEX/SEATGUN.BMP"), index);
  // Released and recreated from the stored (lowered) name.
  pool_->SetPool(0);
  // The other kind makes a new entry, loaded after the switch to default memory; loading the name
  // in the plain way would return the earlier one.
  const int other = pool_->LoadSecondTexture("./base/tex/SeatGun.bmp", 0, 1);
  ASSERT_GE(other, 0);
  pool_->Invalidate();
  // Recreation has just the lowered name to go by, so it too must find the file with mixed case on
  // disk.
  pool_->SetTexture(other, 0);
  EXPECT_NE(pool_->GetTexture(other), nullptr);
  EXPECT_EQ(pool_->LoadTexture("./base/tex/seatgun.tex"), -1);  // a different name stays missing
}

TEST_F(TexturePool, MissingAndDamagedFilesAreLoggedByName) {
  WriteBytes("./base/tex/junk.tex", {1, 2, 3, 4, 5});
  EXPECT_EQ(pool_->LoadTexture("./base/tex/Missing.tex"), -1);
  EXPECT_EQ(pool_->LoadTexture("./base/tex/junk.tex"), -1);
  // Read while the application is still running, so the lines must have reached the file by the
  // time a load returns.
  const std::string log = test_support::ReadFile("output.html");
  const auto lineWith = [&](const std::string& text) {
    const auto at = log.find(text);
    // Gives the log from the match to the end of its line, or an empty string if the text is not
    // there.
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
  };
  const std::string missing = lineWith("Texture not loaded:</font> \"./base/tex/missing.tex\"");
  EXPECT_NE(missing.find("does not exist"), std::string::npos) << log;
  const std::string junk = lineWith("Texture not loaded:</font> \"./base/tex/junk.tex\"");
  // Must come before the next check, which an empty string would pass as well.
  EXPECT_FALSE(junk.empty()) << log;
  // This file exists but cannot be decoded, so its line must not give the reason used for a
  // missing one.
  EXPECT_EQ(junk.find("does not exist"), std::string::npos) << junk;
}

// A 300 x 300 atlas of nine 100 x 100 cells, as a mod's button atlas might be: drawing the centre cell by
// its texture coordinates (a third to two thirds) shows that cell and nothing of its neighbours.
TEST_F(TexturePool, AnAtlasWhoseSidesAreNoPowerOfTwoKeepsItsCellsWhereTheyWereDrawn) {
  // Nine different colours, so a probe that strays into another cell shows it. Cells count along
  // the rows: x = 150, y = 250 falls in 2 * 3 + 1 = 7, and the centre is 4.
  const std::uint32_t cellColours[9] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu,
                                        0xFFFF00FFu, 0xFF800000u, 0xFF008000u, 0xFF000080u};
  std::vector<std::uint32_t> pixels(300 * 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x)
      pixels[static_cast<std::size_t>(y * 300 + x)] = cellColours[(y / 100) * 3 + x / 100];
  }
  WriteBytes("./base/tex/atlas.tex", Bmp(300, 300, pixels));
  // The game's default "Filter" 0: no filtering when the image is loaded, point sampling when drawn.
  const int atlas = pool_->LoadTexture("./base/tex/atlas.tex");
  ASSERT_GE(atlas, 0);

  VertexBuffer quad(app_.get());
  QuadVertex v[4];
  // A third of 300 is texel 100 and two thirds is 200, the borders of the centre cell. Were the
  // image padded to 512, the same coordinates would run from about texel 170 to 341, past the cell
  // and the image.
  const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
  const float xs[4] = {0, 90, 0, 90}, ys[4] = {90, 90, 0, 0};
  const float us[4] = {third, twoThirds, third, twoThirds}, vs[4] = {third, third, twoThirds, twoThirds};
  for (int i = 0; i < 4; ++i) v[i] = QuadVertex{xs[i], ys[i], 0, 0, 0, -1, 0xFFFFFFFFu, us[i], vs[i]};
  ASSERT_TRUE(quad.Create(4, 2, v));
  quad.SetTexture(atlas);
  Begin2DFrame();
  quad.Draw();
  EndFrame();
  const Frame frame = ReadFrame();
  // Probes near the corners and in the middle of the drawn cell.
  for (const auto& [x, y] : {std::pair{5u, 5u}, std::pair{84u, 5u}, std::pair{5u, 84u}, std::pair{84u, 84u},
                             std::pair{45u, 45u}}) {
    // Probes at 5 and 84 lie five pixels inside the 90-pixel quad. Pixel 5 samples near texel 106,
    // well within the cell.
    EXPECT_LE(Distance(frame.AtUp(x, y), cellColours[4]), 8)
        << x << "," << y << " " << std::hex << frame.AtUp(x, y);
  }
}

// The "Filter" setting reaches the image loader in its own codes: with bilinear, trilinear or
// anisotropic filtering the mip levels of a texture are averaged, with point filtering they are
// picked. A one-pixel checkerboard shows which: averaged, its second level is grey.
TEST(TexturePoolFiltering, TheFilterSettingDecidesHowMipLevelsAreMade) {
  struct Case {
    int filter;
    bool averaged;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}};
  std::vector<std::uint32_t> checker(16);
  // Adding the row number i / 4 shifts each row by one; without it the columns would form stripes.
  // Each 2 x 2 block then holds two black and two white pixels, which average to mid grey.
  for (int i = 0; i < 16; ++i)
    checker[static_cast<std::size_t>(i)] = ((i + i / 4) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
  for (const Case& c : cases) {
    WorkingDir work(TestName() + std::to_string(c.filter));
    // Written before Initialize, as the filter has to be in the configuration when the application
    // starts.
    work.Write("vyr.cfg",
               "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFilter=" + std::to_string(c.filter) + "\n");
    WriteBytes("./base/tex/checker.tex", Bmp(4, 4, checker));
    VYR app;
    InitRecord record;
    // The filter and the process number make the caption differ between cases and between test
    // processes running at once.
    record.caption = "VYR Filter " + std::to_string(c.filter) + " " + std::to_string(::getpid());
    record.sound = false;
    ASSERT_EQ(app.Initialize(record), S_OK);
    const int index = app.LoadTexture("./base/tex/checker.tex", 0, 3);
    ASSERT_GE(index, 0);
    // The pool hands out the base type, which may also be a cube texture; locking a level by
    // rectangle needs the flat kind.
    auto* texture = dynamic_cast<gpu::Texture*>(app.GetTexture(index));
    ASSERT_NE(texture, nullptr);
    gpu::LockedRect level;
    ASSERT_EQ(texture->LockRect(1, level, nullptr, gpu::lock::ReadOnly), S_OK);
    // Read before the unlock, while the pointer is valid. The top byte is forced to full so that
    // the comparison depends on colour alone.
    const std::uint32_t pixel = *static_cast<const std::uint32_t*>(level.bits) | 0xFF000000u;
    texture->UnlockRect(1);
    if (c.averaged) {
      EXPECT_LE(Distance(pixel, 0xFF808080u), 2) << "Filter=" << c.filter << " " << std::hex << pixel;
    } else {
      // Picking takes one of the four source pixels, and either colour is accepted, so the test
      // does not depend on which one.
      EXPECT_TRUE(pixel == 0xFF000000u || pixel == 0xFFFFFFFFu)
          << "Filter=" << c.filter << " " << std::hex << pixel;
    }
  }
}
