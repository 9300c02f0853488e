// EpisodeForge driven through its real dialog: the form, the lists, the chart and the file it
// writes on Save and when it closes, damaged and unwritable files.
#include "tools/episode-editor/episode_editor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dialog/dialog_window.h"
#include "platform/dialog/file_dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/system/atomic_file.h"
#include "platform/system/process.h"
#include "platform/system/user_folders.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_application.h"
#include "tools/episode-editor/editor_resources.h"
#include "tools/episode-editor/placement_chart.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::dialog;
using namespace editor;

// The bytes of an episode file, written field by field as the file layout has them.
class FileBytes {
 public:
  FileBytes& Magic() {
    bytes_ += "KOEP";
    return *this;
  }
  FileBytes& I32(std::int32_t v) { return Raw(&v, 4); }
  FileBytes& U32(std::uint32_t v) { return Raw(&v, 4); }
  FileBytes& F32(float v) { return Raw(&v, 4); }
  FileBytes& Text(std::string_view t) {
    const auto n = static_cast<std::uint16_t>(t.size());
    Raw(&n, 2);
    bytes_ += t;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  FileBytes& Raw(const void* p, std::size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string bytes_;
};

// One mission record as the editor's defaults make it.
void AppendDefaultMission(FileBytes& f, std::string_view name,
                          const std::vector<EnemyPlacement>& enemies = {}) {
  f.Text(name).Text("").Text("./base/tex/").Text("./base/tex/").Text("./base/tex/").Text("./base/sfx/");
  f.Text("./base/mdl/").I32(30).F32(0.25f).F32(1.0f).F32(3.0f).I32(0).U32(0xFFAAAAAA).F32(0.25f).I32(-50);
  f.I32(static_cast<std::int32_t>(enemies.size()));
  for (const auto& e : enemies) f.I32(e.type).F32(e.x).F32(e.y).F32(e.z);
}

Mission SampleMission(const std::string& name, int fogIndex, std::uint32_t fogColor) {
  Mission m;
  m.name = name;
  m.details = "Line one\r\nLine two";
  m.floorTexture = "./base/tex/sand.png";
  m.skyTexture = "./base/tex/sky.png";
  m.chopperSkin = "./base/tex/skin.png";
  m.music = "./base/sfx/theme.ogg";
  m.landmarkModel = "./base/mdl/rock.x";
  m.landmarkCount = 12;
  m.landmarkMinScale = 0.5f;
  m.landmarkMaxScale = 1.75f;
  m.landmarkRotation = 3.25f;
  m.fogColorIndex = fogIndex;
  m.fogColor = fogColor;
  m.fogDensity = 0.5f;
  m.altitude = -120;
  m.enemies = {{0, 10, 20, -3000}, {3, -5, 0, -4500}};
  return m;
}

using test_support::ReadFile;

class EpisodeEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureTestApplication(); }

  void SetUp() override {
    path_ = dir_.File("my episode.kep");
    AnswerFromTheList();
  }

  // Message boxes are answered from answers_ (Cancel when it is empty) and recorded in asked_.
  void AnswerFromTheList() {
    SetMessageBoxResponder([this](const MessageBoxRequest& r) {
      asked_.push_back(r);
      if (answers_.empty()) return MessageAnswer::Cancel;
      const MessageAnswer a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    });
  }

  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    SetSaveFileResponder(nullptr);
    editor_.reset();
    ProcessEvents();
  }

  void WriteEpisode(const Episode& episode) {
    std::string bytes;
    ASSERT_TRUE(SerializeEpisode(episode, bytes));
    ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(bytes)));
  }

  void StartEditor(const std::string& path) {
    editor_ = std::make_unique<EpisodeEditor>(path, [](float low, float high) { return (low + high) / 2; });
    ASSERT_TRUE(editor_->Start());
    ASSERT_TRUE(Dialog().IsAlive());
  }

  vyrDialog& Dialog() { return editor_->Dialog(); }
  void Click(int id) {
    auto* button = dynamic_cast<QPushButton*>(Dialog().Control(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void Type(int id, const QString& text) {
    QWidget* edit = Dialog().Control(id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }
  void Choose(int comboId, const QString& text) {
    auto* combo = dynamic_cast<QComboBox*>(Dialog().Control(comboId));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  void ClickListItem(int listId, int row, bool twice = false) {
    auto* list = dynamic_cast<QListWidget*>(Dialog().Control(listId));
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    list->scrollToItem(list->item(row));
    const QPoint at = list->visualItemRect(list->item(row)).center();
    if (twice) {
      // A double click starts with a click on the line, as the user's does.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
  }
  std::vector<std::string> ListTexts(int listId) {
    std::vector<std::string> texts;
    for (int i = 0; i < Dialog().GetListCount(listId); ++i)
      texts.push_back(Dialog().GetListItemText(listId, i));
    return texts;
  }
  void CloseWindow() {
    Dialog().Window()->close();
    ProcessEvents();
  }
  // Closes the window; whether the episode was written as it went.
  bool CloseAndFinish() {
    CloseWindow();
    EXPECT_FALSE(Dialog().IsAlive());
    return editor_->LastWriteOk();
  }

  test_support::TempDir dir_{"episodeforge"};
  std::string path_;
  std::unique_ptr<EpisodeEditor> editor_;
  std::vector<MessageBoxRequest> asked_;
  std::vector<MessageAnswer> answers_;
};

TEST_F(EpisodeEditorTest, WithoutACommandLineTheDefaultEpisodeIsEditedAndNamedInTheCaption) {
  char program[] = "EpisodeForge";
  char* bare[] = {program, nullptr};
  EXPECT_EQ(EpisodeEditor::PathFromCommandLine(1, bare), "./base/episode1.kep");
  char part1[] = "/data/my";
  char part2[] = "episodes/first.kep";
  char* spaced[] = {program, part1, part2, nullptr};
  EXPECT_EQ(EpisodeEditor::PathFromCommandLine(3, spaced), "/data/my episodes/first.kep");

  const fs::path previous = fs::current_path();
  fs::current_path(dir_.Path());
  StartEditor(EpisodeEditor::PathFromCommandLine(1, bare));
  fs::current_path(previous);
  EXPECT_EQ(Dialog().Window()->windowTitle().toStdString(),
            "Korvathel Episode Editor - [./base/episode1.kep]");
  EXPECT_TRUE(editor_->GetEpisode().missions.empty());
  EXPECT_TRUE(asked_.empty());  // a missing file is no error
}

TEST_F(EpisodeEditorTest, StartUpFillsTheThreeListsAndSelectsTheirFirstEntries) {
  StartEditor(path_);
  EXPECT_EQ(Dialog().GetComboCount(EnemyKindCombo), 6);
  EXPECT_EQ(Dialog().GetComboItemText(EnemyKindCombo, 5), "BOT - GunBoat");
  EXPECT_EQ(Dialog().GetComboData(EnemyKindCombo, 5), 5);
  EXPECT_EQ(Dialog().GetComboCount(FormationCombo), 12);
  EXPECT_EQ(Dialog().GetComboItemText(FormationCombo, 5), "5 - V");
  EXPECT_EQ(Dialog().GetComboData(FormationCombo, 11), 12);
  EXPECT_EQ(Dialog().GetComboCount(FogColor), 7);
  EXPECT_EQ(Dialog().GetComboItemText(FogColor, 6), "Twilight");
  for (int id : {EnemyKindCombo, FormationCombo, FogColor}) EXPECT_EQ(Dialog().GetComboSelection(id), 0);
  EXPECT_EQ(Dialog().GetItemText(EnemiesGroup), "Enemies (0)");
  EXPECT_EQ(Dialog().GetItemText(PointZ), "-2000");
}

TEST_F(EpisodeEditorTest, SaveWithNoMissionSelectedAppendsTheDefaultsAndClosingWritesThemByteForByte) {
  StartEditor(path_);
  Click(SaveButton);
  ASSERT_EQ(editor_->GetEpisode().missions.size(), 1u);
  EXPECT_EQ(ListTexts(MissionList), std::vector<std::string>{"Unnamed Mission"});
  EXPECT_EQ(editor_->SelectedMission(), -1);
  ASSERT_TRUE(CloseAndFinish());
  EXPECT_TRUE(asked_.empty());

  FileBytes expected;
  expected.Magic().I32(1);
  AppendDefaultMission(expected, "Unnamed Mission");
  EXPECT_EQ(ReadFile(path_), expected.Bytes());
  EXPECT_FALSE(fs::exists(path_ + ".bak"));  // there was nothing to keep
}

TEST_F(EpisodeEditorTest, AddingFiveVAtTheDefaultPointListsFiveLines) {
  StartEditor(path_);
  Choose(FormationCombo, "5 - V");
  Click(AddButton);
  EXPECT_EQ(
      ListTexts(PlacementList),
      (std::vector<std::string>{"0 (0.0, 0.0, -2000.0)", "0 (-30.0, 0.0, -2060.0)", "0 (30.0, 0.0, -2060.0)",
                                "0 (-60.0, 0.0, -2120.0)", "0 (60.0, 0.0, -2120.0)"}));
  EXPECT_EQ(Dialog().GetListSelection(PlacementList), 0);
  EXPECT_EQ(Dialog().GetItemText(EnemiesGroup), "Enemies (5)");

  // A kind and a point of the user's, added to what is there.
  Choose(EnemyKindCombo, "T80 - Tank");
  Choose(FormationCombo, "2 - Double");
  Type(PointX, "10");
  Type(PointY, "-7.5");
  Type(PointZ, "-500");
  Click(AddButton);
  const auto& working = editor_->WorkingPlacements();
  ASSERT_EQ(working.size(), 7u);
  EXPECT_EQ(working[5], (EnemyPlacement{3, -20.0f, -7.5f, -500.0f}));
  EXPECT_EQ(working[6], (EnemyPlacement{3, 40.0f, -7.5f, -500.0f}));
  EXPECT_EQ(Dialog().GetItemText(EnemiesGroup), "Enemies (7)");

  Click(SaveButton);
  ASSERT_TRUE(CloseAndFinish());
  std::vector<EnemyPlacement> expectedEnemies = {
      {0, 0, 0, -2000},  {0, -30, 0, -2060},    {0, 30, 0, -2060},   {0, -60, 0, -2120},
      {0, 60, 0, -2120}, {3, -20, -7.5f, -500}, {3, 40, -7.5f, -500}};
  FileBytes expected;
  expected.Magic().I32(1);
  AppendDefaultMission(expected, "Unnamed Mission", expectedEnemies);
  EXPECT_EQ(ReadFile(path_), expected.Bytes());
}

TEST_F(EpisodeEditorTest, TheRandomFormationSpreadsTenMembersOverTheEnteredBox) {
  StartEditor(path_);
  Choose(FormationCombo, "10 - Random Z");
  Type(PointX, "100");
  Type(PointY, "-1000");
  Type(PointZ, "400");
  Click(AddButton);
  const auto& working = editor_->WorkingPlacements();
  ASSERT_EQ(working.size(), 10u);
  // The test's source draws the middle of each range.
  for (const auto& p : working) EXPECT_EQ(p, (EnemyPlacement{0, 0.0f, 0.0f, -800.0f}));
}

// The chart's y grows downwards, so a higher enemy is drawn above the middle line.
TEST_F(EpisodeEditorTest, APlacementIsChartedAtZOver90AndFifthOfYAboveTheMiddle) {
  StartEditor(path_);
  Choose(FormationCombo, "1 - Single");
  Type(PointY, "100");
  Type(PointZ, "-9000");
  Click(AddButton);

  auto* chart = dynamic_cast<PlacementChart*>(Dialog().Control(Chart));
  ASSERT_NE(chart, nullptr);
  const int h = chart->height();
  ASSERT_GT(h, 50);
  const auto figures = PlacementChartFigures(editor_->WorkingPlacements(), chart->width(), h);
  ASSERT_EQ(figures.size(), 3u);
  EXPECT_EQ(figures[2].left, 100);
  EXPECT_EQ(figures[2].top, h / 2 - 20);
  EXPECT_EQ(figures[2].right, 104);
  EXPECT_EQ(figures[2].bottom, h / 2 - 16);

  // The painted chart: black frame, white inside, the blue start mark, the red enemy mark.
  const QImage picture = chart->Picture();
  auto rgb = [&](int x, int y) { return picture.pixel(x, y) & 0xFFFFFFu; };
  EXPECT_EQ(rgb(0, 0), 0x000000u);
  EXPECT_EQ(rgb(chart->width() - 1, h - 1), 0x000000u);
  EXPECT_EQ(rgb(50, 5), 0xFFFFFFu);
  const QRgb start = picture.pixel(2, h / 2 + 2);
  EXPECT_EQ(qRed(start), 0);
  EXPECT_GE(qBlue(start), 90);
  const QRgb enemy = picture.pixel(102, h / 2 - 18);
  EXPECT_GE(qRed(enemy), 90);
  EXPECT_EQ(qGreen(enemy), 0);
  EXPECT_EQ(qBlue(enemy), 0);
  EXPECT_EQ(rgb(102, h / 2 + 22), 0xFFFFFFu);  // not mirrored below the line

  // New paints the chart white again (the unstored enemy is let go).
  answers_ = {MessageAnswer::No};
  Click(NewButton);
  EXPECT_EQ(chart->Picture().pixel(102, h / 2 - 18) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(chart->Picture().pixel(0, 0) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(EpisodeEditorTest, ChartPositionsStayDefinedForHugeValues) {
  EXPECT_EQ(ChartLeftOf(-9000.0f), 100);
  EXPECT_EQ(ChartLeftOf(9000.0f), 100);
  EXPECT_EQ(ChartLeftOf(-89.9f), 0);
  EXPECT_EQ(ChartTopOf(100.0f, 60), 10);
  EXPECT_EQ(ChartTopOf(-100.0f, 60), 50);
  EXPECT_EQ(ChartTopOf(2.0f, 60), 30);  // 0.4 truncates to 0
  EXPECT_EQ(ChartTopOf(-2.0f, 60), 30);
  EXPECT_GE(ChartLeftOf(-3.0e38f), 0);
  EXPECT_EQ(ChartLeftOf(std::nanf("")), 0);
}

TEST_F(EpisodeEditorTest, ShowingAMissionFillsTheFormAndSavingItUnchangedKeepsTheFile) {
  Episode episode;
  episode.missions = {SampleMission("Alpha", 2, 0xFF555555), SampleMission("Bravo", 6, 0xFFFFC5C5)};
  WriteEpisode(episode);
  const std::string original = ReadFile(path_);
  StartEditor(path_);
  EXPECT_EQ(ListTexts(MissionList), (std::vector<std::string>{"Alpha", "Bravo"}));

  ClickListItem(MissionList, 1);
  EXPECT_EQ(editor_->SelectedMission(), 1);
  EXPECT_EQ(Dialog().GetItemText(MissionName), "Bravo");
  EXPECT_EQ(Dialog().GetItemText(MissionDetails), "Line one\r\nLine two");
  EXPECT_EQ(Dialog().GetItemText(FogDensity), "0.50");
  EXPECT_EQ(Dialog().GetItemText(Altitude), "-120");
  EXPECT_EQ(Dialog().GetItemText(LandmarkCount), "12");
  EXPECT_EQ(Dialog().GetItemText(LandmarkMaxScale), "1.75");
  EXPECT_EQ(Dialog().GetItemText(LandmarkRotation), "3.25");
  EXPECT_EQ(Dialog().GetComboSelection(FogColor), 6);
  EXPECT_EQ(ListTexts(PlacementList),
            (std::vector<std::string>{"0 (10.0, 20.0, -3000.0)", "3 (-5.0, 0.0, -4500.0)"}));
  EXPECT_EQ(Dialog().GetItemText(EnemiesGroup), "Enemies (2)");
  EXPECT_FALSE(editor_->FormChanged());

  Click(SaveButton);
  EXPECT_EQ(editor_->SelectedMission(), -1);
  ASSERT_TRUE(CloseAndFinish());
  EXPECT_EQ(ReadFile(path_), original);
  EXPECT_EQ(ReadFile(path_ + ".bak"), original);
}

TEST_F(EpisodeEditorTest, StoringIntoASelectedMissionReplacesItAndTheListKeepsTheOldName) {
  Episode episode;
  episode.missions = {SampleMission("Alpha", 2, 0xFF555555), SampleMission("Bravo", 0, 0xFFAAAAAA)};
  WriteEpisode(episode);
  StartEditor(path_);
  ClickListItem(MissionList, 0);
  Type(MissionName, "Alpha Strike");
  Choose(FogColor, "Black");
  Type(Altitude, "-75");
  ClickListItem(PlacementList, 0, true);  // delete the first enemy...
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, "Delete this enemy?");
  EXPECT_EQ(asked_[0].caption, "Delete?");
  EXPECT_EQ(asked_[0].icon, MessageIcon::Question);
  EXPECT_EQ(asked_[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(editor_->WorkingPlacements().size(), 2u);  // ...but the answer was not Yes
  answers_ = {MessageAnswer::Yes};
  ClickListItem(PlacementList, 0, true);
  EXPECT_EQ(editor_->WorkingPlacements().size(), 1u);
  EXPECT_EQ(Dialog().GetItemText(EnemiesGroup), "Enemies (1)");

  Click(SaveButton);
  EXPECT_EQ(ListTexts(MissionList), (std::vector<std::string>{"Alpha", "Bravo"}));
  const Mission& stored = editor_->GetEpisode().missions[0];
  EXPECT_EQ(stored.name, "Alpha Strike");
  EXPECT_EQ(stored.fogColorIndex, 3);
  EXPECT_EQ(stored.fogColor, 0xFF000000u);
  EXPECT_EQ(stored.altitude, -75);
  EXPECT_EQ(stored.details, "Line one\r\nLine two");
  ASSERT_EQ(stored.enemies.size(), 1u);
  EXPECT_EQ(stored.enemies[0], (EnemyPlacement{3, -5, 0, -4500}));
  EXPECT_EQ(editor_->GetEpisode().missions[1], episode.missions[1]);
}

TEST_F(EpisodeEditorTest, UpOnTheFirstAndDownOnTheLastChangeNothing) {
  Episode episode;
  episode.missions = {SampleMission("A", 0, 0xFFAAAAAA), SampleMission("B", 0, 0xFFAAAAAA),
                      SampleMission("C", 0, 0xFFAAAAAA)};
  WriteEpisode(episode);
  StartEditor(path_);
  const std::vector<std::string> order = {"A", "B", "C"};

  ClickListItem(MissionList, 0);
  Click(MoveUpButton);
  EXPECT_EQ(ListTexts(MissionList), order);
  EXPECT_EQ(editor_->SelectedMission(), 0);  // the form was not cleared either
  ClickListItem(MissionList, 2);
  Click(MoveDownButton);
  EXPECT_EQ(ListTexts(MissionList), order);
  Click(MoveUpButton);  // nothing selected: nothing moves
  Click(MoveDownButton);
  EXPECT_EQ(ListTexts(MissionList), (std::vector<std::string>{"A", "C", "B"}));

  ClickListItem(MissionList, 0);
  Click(MoveDownButton);
  EXPECT_EQ(ListTexts(MissionList), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(editor_->SelectedMission(), -1);
  EXPECT_EQ(Dialog().GetListSelection(MissionList), -1);
  ASSERT_TRUE(CloseAndFinish());
  Episode written;
  ASSERT_TRUE(LoadEpisode(path_, written).Ok());
  ASSERT_EQ(written.missions.size(), 3u);
  EXPECT_EQ(written.missions[0].name, "C");
  EXPECT_EQ(written.missions[1].name, "A");
  EXPECT_EQ(written.missions[2].name, "B");
}

TEST_F(EpisodeEditorTest, DeleteAsksAndRemovesOnlyOnYes) {
  Episode episode;
  episode.missions = {SampleMission("Keep", 0, 0xFFAAAAAA), SampleMission("Drop \"me\"", 0, 0xFFAAAAAA)};
  WriteEpisode(episode);
  StartEditor(path_);
  Click(DeleteButton);  // nothing selected: nothing asked
  EXPECT_TRUE(asked_.empty());

  ClickListItem(MissionList, 1);
  answers_ = {MessageAnswer::No};
  Click(DeleteButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, "Delete mission \"Drop \"me\"\"?");
  EXPECT_EQ(asked_[0].caption, "Confirm");
  EXPECT_EQ(asked_[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(editor_->GetEpisode().missions.size(), 2u);

  answers_ = {MessageAnswer::Yes};
  Click(DeleteButton);
  EXPECT_EQ(ListTexts(MissionList), std::vector<std::string>{"Keep"});
  EXPECT_EQ(editor_->SelectedMission(), -1);
  EXPECT_EQ(Dialog().GetItemText(MissionName), "Unnamed Mission");
}

// Closing with a changed form: No loses the change (every stored mission is still written), Yes
// stores it first, Cancel keeps the editor open.
TEST_F(EpisodeEditorTest, ClosingWithUnsavedChangesAsksWhetherToStoreThem) {
  Episode episode;
  episode.missions = {SampleMission("Alpha", 2, 0xFF555555)};
  struct Case {
    std::vector<MessageAnswer> answers;
    bool closes;
    std::string writtenName;
  } cases[] = {
      {{MessageAnswer::Cancel}, false, ""},
      {{MessageAnswer::No}, true, "Alpha"},
      {{MessageAnswer::Yes}, true, "Alpha Changed"},
  };
  for (const Case& c : cases) {
    WriteEpisode(episode);
    StartEditor(path_);
    ClickListItem(MissionList, 0);
    Type(MissionName, "Alpha Changed");
    EXPECT_TRUE(editor_->FormChanged());
    asked_.clear();
    answers_ = c.answers;
    CloseWindow();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text, "Store the changes to mission \"Alpha Changed\" before closing?");
    EXPECT_EQ(asked_[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(Dialog().IsAlive(), !c.closes);
    if (!c.closes) {
      Dialog().Destroy();
      continue;
    }
    ASSERT_TRUE(editor_->LastWriteOk());
    Episode written;
    ASSERT_TRUE(LoadEpisode(path_, written).Ok());
    ASSERT_EQ(written.missions.size(), 1u);
    EXPECT_EQ(written.missions[0].name, c.writtenName);
  }
}

TEST_F(EpisodeEditorTest, ClosingAnUnchangedFormAsksNothing) {
  Episode episode;
  episode.missions = {SampleMission("Alpha", 2, 0xFF555555)};
  WriteEpisode(episode);
  StartEditor(path_);
  ClickListItem(MissionList, 0);
  CloseWindow();
  EXPECT_TRUE(asked_.empty());
  EXPECT_FALSE(Dialog().IsAlive());
}

TEST_F(EpisodeEditorTest, AFileThatIsNotAnEpisodeIsKeptUnlessTheUserSaysReplace) {
  const std::string notes = "KOEX: my notes, not an episode";
  for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
    ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(notes)));
    fs::remove(path_ + ".bak");
    asked_.clear();
    answers_ = {MessageAnswer::Ok};
    StartEditor(path_);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text, "Not a valid Korvathel episode file.");
    EXPECT_EQ(asked_[0].caption, "Uh-oh!");
    EXPECT_EQ(asked_[0].icon, MessageIcon::Error);
    EXPECT_TRUE(editor_->GetEpisode().missions.empty());

    // Save asks before it replaces the file; No asks again at the close (and then offers the ways
    // out of a write that did not happen: Discard here), Yes is not asked twice.
    answers_ = {answer, answer, MessageAnswer::Discard};
    Click(SaveButton);
    CloseWindow();
    EXPECT_FALSE(Dialog().IsAlive());
    const bool written = editor_->LastWriteOk();
    ASSERT_EQ(asked_.size(), answer == MessageAnswer::No ? 4u : 2u);
    EXPECT_EQ(asked_[1].buttons, MessageButtons::YesNo);
    EXPECT_EQ(asked_[1].defaultButton, 1);  // No is the default
    if (answer == MessageAnswer::No) {
      EXPECT_FALSE(written);
      EXPECT_EQ(ReadFile(path_), notes);
      EXPECT_FALSE(fs::exists(path_ + ".bak"));
    } else {
      EXPECT_TRUE(written);
      Episode episode;
      EXPECT_TRUE(LoadEpisode(path_, episode).Ok());
      EXPECT_EQ(episode.missions.size(), 1u);
      EXPECT_EQ(ReadFile(path_ + ".bak"), notes);
    }
  }
}

// Save stores the form and writes the file at once, so a session that ends without a close (logout,
// kill) keeps what was saved; the backup holds the file as it was before the session.
TEST_F(EpisodeEditorTest, SaveWritesTheEpisodeAndTheBackupKeepsTheFileFromBeforeTheSession) {
  Episode episode;
  episode.missions = {SampleMission("Alpha", 2, 0xFF555555)};
  WriteEpisode(episode);
  const std::string before = ReadFile(path_);
  StartEditor(path_);
  Type(MissionName, "Bravo");
  Click(SaveButton);
  Episode written;
  ASSERT_TRUE(LoadEpisode(path_, written).Ok());
  ASSERT_EQ(written.missions.size(), 2u);
  EXPECT_EQ(written.missions[1].name, "Bravo");
  EXPECT_EQ(ReadFile(path_ + ".bak"), before);

  Type(MissionName, "Charlie");
  Click(SaveButton);
  written = {};
  ASSERT_TRUE(LoadEpisode(path_, written).Ok());
  EXPECT_EQ(written.missions.size(), 3u);
  EXPECT_EQ(ReadFile(path_ + ".bak"), before);
  EXPECT_TRUE(asked_.empty());
}

// When the file cannot be written at the close the editor stays open with every edit: Retry writes
// once the folder is back, Save As writes where the user says, Discard closes without writing, and
// closing the box keeps the editor open.
TEST_F(EpisodeEditorTest, AFailedWriteAtTheCloseKeepsTheEditorOpenWithItsEdits) {
  const fs::path folder = dir_.Path() / "campaign";
  const std::string path = (folder / "episode.kep").string();
  const std::string other = (dir_.Path() / "elsewhere.kep").string();
  struct Case {
    MessageAnswer answer;
    bool closes;
    std::string writtenTo;
  } cases[] = {
      {MessageAnswer::Cancel, false, ""},
      {MessageAnswer::Retry, true, path},
      {MessageAnswer::SaveAs, true, other},
      {MessageAnswer::Discard, true, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::remove(other);
    std::vector<SaveFileRequest> saveAsked;
    SetSaveFileResponder([&](const SaveFileRequest& r) {
      saveAsked.push_back(r);
      return other;
    });
    asked_.clear();
    StartEditor(path);
    Type(MissionName, "Kept Mission");
    answers_ = {MessageAnswer::Ok};
    Click(SaveButton);  // the folder is not there: the failure is shown, the mission is kept
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text.rfind("Failed to open the file for saving!", 0), 0u) << asked_[0].text;
    EXPECT_FALSE(editor_->LastWriteOk());
    ASSERT_EQ(editor_->GetEpisode().missions.size(), 1u);

    asked_.clear();
    answers_ = {c.answer};
    if (c.answer == MessageAnswer::Retry) {
      // The folder comes back before the second attempt.
      SetMessageBoxResponder([&](const MessageBoxRequest& r) {
        asked_.push_back(r);
        fs::create_directories(folder);
        return MessageAnswer::Retry;
      });
    }
    CloseWindow();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].buttons, MessageButtons::RetrySaveAsDiscard);
    EXPECT_EQ(asked_[0].icon, MessageIcon::Error);
    EXPECT_NE(asked_[0].text.find("Retry"), std::string::npos);
    EXPECT_EQ(Dialog().IsAlive(), !c.closes);
    EXPECT_EQ(saveAsked.size(), c.answer == MessageAnswer::SaveAs ? 1u : 0u);
    if (c.answer == MessageAnswer::SaveAs) {
      EXPECT_EQ(saveAsked[0].caption, "Save Episode As");
      EXPECT_EQ(saveAsked[0].startPath, path);
      EXPECT_EQ(editor_->Path(), other);
    }
    if (!c.writtenTo.empty()) {
      Episode written;
      ASSERT_TRUE(LoadEpisode(c.writtenTo, written).Ok());
      ASSERT_EQ(written.missions.size(), 1u);
      EXPECT_EQ(written.missions[0].name, "Kept Mission");
    } else {
      EXPECT_FALSE(fs::exists(path));
      EXPECT_FALSE(fs::exists(other));
    }
    if (!c.closes) {
      EXPECT_EQ(editor_->GetEpisode().missions.size(), 1u);
      Dialog().Destroy();
    }
    AnswerFromTheList();
  }
}

// A file cut short in its third mission: the user is told which missions were kept, and the file is
// copied aside before any save can replace it, unless the user lets it go.
TEST_F(EpisodeEditorTest, ADamagedFileIsReportedAndKeptAsideUnlessTheUserLetsItGo) {
  FileBytes file;
  file.Magic().I32(3);
  AppendDefaultMission(file, "One");
  AppendDefaultMission(file, "Two", {{0, 1, 2, -3000}});
  file.Text("Three").Text("cut");
  const std::string damaged = file.Bytes().substr(0, file.Bytes().size() - 2);
  for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
    ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(damaged)));
    fs::remove(path_ + ".damaged");
    fs::remove(path_ + ".bak");
    asked_.clear();
    answers_ = {answer};
    StartEditor(path_);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].caption, "Damaged Episode");
    EXPECT_EQ(asked_[0].buttons, MessageButtons::YesNo);
    EXPECT_NE(asked_[0].text.find("kept the 2 complete missions"), std::string::npos) << asked_[0].text;
    EXPECT_NE(asked_[0].text.find(path_ + ".damaged"), std::string::npos) << asked_[0].text;
    ASSERT_EQ(editor_->GetEpisode().missions.size(), 2u);

    Click(SaveButton);
    ASSERT_TRUE(CloseAndFinish());
    Episode written;
    ASSERT_TRUE(LoadEpisode(path_, written).Ok());
    EXPECT_EQ(written.missions.size(), 3u);
    if (answer == MessageAnswer::Yes) {
      EXPECT_EQ(editor_->DamagedCopy(), path_ + ".damaged");
      EXPECT_EQ(ReadFile(path_ + ".damaged"), damaged);
    } else {
      EXPECT_FALSE(fs::exists(path_ + ".damaged"));
    }
  }
  // A later session with another damaged file keeps the first copy and makes a second.
  ASSERT_TRUE(platform::WriteFileAtomically(path_ + ".damaged", std::string_view(damaged)));
  ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(damaged.substr(0, 20))));
  asked_.clear();
  answers_ = {MessageAnswer::Yes};
  StartEditor(path_);
  EXPECT_EQ(editor_->DamagedCopy(), path_ + ".damaged2");
  EXPECT_EQ(ReadFile(path_ + ".damaged"), damaged);
  EXPECT_EQ(ReadFile(path_ + ".damaged2"), damaged.substr(0, 20));
}

// A folder, a device or an oversized file where the episode should be: said at once, no missions,
// and the editor carries on.
TEST_F(EpisodeEditorTest, WhatIsNotAnEpisodeFileIsReportedAndTheEditorCarriesOn) {
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir_.Path().string(), "\"" + dir_.Path().string() + "\" is a folder, not an episode file."},
      {"/dev/zero", "\"/dev/zero\" is not a regular file; no missions were read from it."},
  };
  for (const Case& c : cases) {
    asked_.clear();
    answers_ = {MessageAnswer::Ok};
    StartEditor(c.path);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text, c.message);
    EXPECT_EQ(asked_[0].icon, MessageIcon::Error);
    EXPECT_TRUE(editor_->GetEpisode().missions.empty());
    Dialog().Destroy();
  }
  // The file is not read past the cap.
  {
    std::ofstream big(path_, std::ios::binary);
    big << "KOEP";
    big.seekp(static_cast<std::streamoff>(EpisodeEditor::MaxEpisodeFileBytes));
    big << 'x';
  }
  asked_.clear();
  answers_ = {MessageAnswer::Ok};
  StartEditor(path_);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].text, "\"" + path_ + "\" is larger than 64 MB; no missions were read from it.");
  // Closing asks before replacing the file that was not read.
  answers_ = {MessageAnswer::No, MessageAnswer::Discard};
  CloseWindow();
  EXPECT_FALSE(Dialog().IsAlive());
  ASSERT_GE(asked_.size(), 3u);
  EXPECT_EQ(asked_[asked_.size() - 2].caption, "Keep File?");
  EXPECT_EQ(asked_.back().buttons, MessageButtons::RetrySaveAsDiscard);
  EXPECT_EQ(fs::file_size(path_), EpisodeEditor::MaxEpisodeFileBytes + 1);
}

// The random formation spreads over the box whichever way the width and depth point; the form's
// default depth is negative.
TEST_F(EpisodeEditorTest, TheRandomFormationSpreadsOverNegativeWidthsAndDepths) {
  for (const auto& [width, depth] : {std::pair{100.0f, -2000.0f}, {-100.0f, -2000.0f}, {-100.0f, 2000.0f}}) {
    editor_ = std::make_unique<EpisodeEditor>(path_);  // the editor's own random source
    ASSERT_TRUE(editor_->Start());
    Choose(FormationCombo, "10 - Random Z");
    Type(PointX, QString::number(width));
    Type(PointY, "-1000");
    Type(PointZ, QString::number(depth));
    Click(AddButton);
    const auto& working = editor_->WorkingPlacements();
    ASSERT_EQ(working.size(), 10u);
    const float half = std::abs(width) / 2;
    float lowZ = 1e9f, highZ = -1e9f;
    for (const auto& p : working) {
      EXPECT_GE(p.x, -half);
      EXPECT_LE(p.x, half);
      EXPECT_GE(p.z, -1000 + std::min(0.0f, depth));
      EXPECT_LE(p.z, -1000 + std::max(0.0f, depth));
      EXPECT_EQ(p.y, 0.0f);
      lowZ = std::min(lowZ, p.z);
      highZ = std::max(highZ, p.z);
    }
    EXPECT_GT(highZ - lowZ, 100.0f) << "the members are spread along the depth";
    Dialog().Destroy();
  }
}

TEST(UniformBetween, TakesEitherOrderOfTheBounds) {
  EXPECT_EQ(UniformBetween(0, -2000, 0), 0.0f);
  EXPECT_EQ(UniformBetween(0, -2000, 0xFFFFFFFFu), -2000.0f);
  EXPECT_NEAR(UniformBetween(0, -2000, 0x80000000u), -1000.0f, 0.01f);
  EXPECT_NEAR(UniformBetween(-5, 5, 0x80000000u), 0.0f, 0.001f);
}

// The landmark density is bounded as the game bounds it; the user is told what the mission keeps.
TEST_F(EpisodeEditorTest, TheLandmarkDensityIsKeptWithinTheGamesBound) {
  struct Case {
    const char* typed;
    std::int32_t stored;
    bool warned;
  } cases[] = {
      {"2000000", MaxLandmarkCount, true}, {"-5", 0, true}, {"1000", 1000, false}, {"30", 30, false}};
  for (const Case& c : cases) {
    StartEditor(path_);
    asked_.clear();
    answers_ = {MessageAnswer::Ok};
    Type(LandmarkCount, c.typed);
    Click(SaveButton);
    ASSERT_FALSE(editor_->GetEpisode().missions.empty());
    EXPECT_EQ(editor_->GetEpisode().missions.back().landmarkCount, c.stored) << c.typed;
    ASSERT_EQ(asked_.size(), c.warned ? 1u : 0u) << c.typed;
    if (c.warned) {
      EXPECT_EQ(asked_[0].icon, MessageIcon::Warning);
    }
    Dialog().Destroy();
  }
}

TEST_F(EpisodeEditorTest, LongFieldTextsAreStoredUpTo253Characters) {
  StartEditor(path_);
  Dialog().SetItemText(MissionName, std::string(300, 'n'));
  Dialog().SetItemText(MissionDetails, std::string(300, 'd'));
  Click(SaveButton);
  ASSERT_EQ(editor_->GetEpisode().missions.size(), 1u);
  EXPECT_EQ(editor_->GetEpisode().missions[0].name, std::string(253, 'n'));
  EXPECT_EQ(editor_->GetEpisode().missions[0].details, std::string(253, 'd'));
}

// Fog colours that are not the list's entry at the mission's index (the campaign's own colours,
// an index past the list, an index whose colour differs, no colour at all) show as an entry of
// their own and are written back as they were however often the mission is saved; picking a
// listed colour replaces them.
TEST_F(EpisodeEditorTest, AFogColourOutsideTheListSurvivesEverySave) {
  struct Case {
    std::int32_t index;
    std::uint32_t color;
  } cases[] = {{-1, 0xFFC07850}, {9, 0xFF3A4650}, {2, 0xFF401810}, {-1, 0xFFAAAAAA}, {-1, 0x00000000}};
  Episode episode;
  for (const Case& c : cases) episode.missions.push_back(SampleMission("Fog", c.index, c.color));
  WriteEpisode(episode);
  const std::string original = ReadFile(path_);
  StartEditor(path_);
  for (int round = 0; round < 2; ++round) {
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
      ClickListItem(MissionList, row);
      ASSERT_EQ(editor_->SelectedMission(), row);
      char custom[32];
      std::snprintf(custom, sizeof custom, "#%08X", cases[row].color);
      EXPECT_EQ(Dialog().GetComboCount(FogColor), 8);
      EXPECT_EQ(Dialog().GetComboItemText(FogColor, Dialog().GetComboSelection(FogColor)), custom);
      EXPECT_FALSE(editor_->FormChanged()) << row;
      Click(SaveButton);
    }
  }
  EXPECT_EQ(ReadFile(path_), original);

  ClickListItem(MissionList, 0);
  Choose(FogColor, "Black");
  Click(SaveButton);
  EXPECT_EQ(editor_->GetEpisode().missions[0].fogColorIndex, 3);
  EXPECT_EQ(editor_->GetEpisode().missions[0].fogColor, 0xFF000000u);
  ClickListItem(MissionList, 0);
  EXPECT_EQ(Dialog().GetComboCount(FogColor), 7);  // a listed colour needs no entry of its own
  EXPECT_EQ(Dialog().GetComboSelection(FogColor), 3);
  ASSERT_TRUE(CloseAndFinish());
}

// The shipped campaign, whose later missions use fog colours of their own: every mission opened
// and saved unchanged leaves the file byte for byte as it was.
TEST_F(EpisodeEditorTest, TheShippedCampaignSavedUnchangedStaysByteForByte) {
  const fs::path shipped = fs::path(VYR_BUILD_RUN_DIR) / "base" / "episode1.kep";
  ASSERT_TRUE(fs::exists(shipped)) << "the build stages the campaign at " << shipped;
  const std::string original = ReadFile(shipped.string());
  ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(original)));
  StartEditor(path_);
  const int missions = static_cast<int>(editor_->GetEpisode().missions.size());
  ASSERT_GE(missions, 8);
  int ownFogs = 0;
  for (int row = 0; row < missions; ++row) {
    ClickListItem(MissionList, row);
    if (Dialog().GetComboCount(FogColor) == 8) ++ownFogs;
    EXPECT_FALSE(editor_->FormChanged()) << row;
    Click(SaveButton);
  }
  EXPECT_GE(ownFogs, 3);
  ASSERT_TRUE(CloseAndFinish());
  const std::string written = ReadFile(path_);
  const auto differ = std::mismatch(written.begin(), written.end(), original.begin(), original.end());
  EXPECT_TRUE(written == original) << "the first byte that differs is at "
                                   << (differ.first - written.begin());
}

// Every way of leaving a changed form asks, as closing does: Cancel keeps the form and its
// mission's line, No lets the change go, Yes stores (and writes) it first.
TEST_F(EpisodeEditorTest, EveryWayOfLeavingAChangedFormAsksFirst) {
  enum class Way { OtherMission, New, Up, Down };
  Episode episode;
  episode.missions = {SampleMission("A", 0, 0xFFAAAAAA), SampleMission("B", 0, 0xFFAAAAAA),
                      SampleMission("C", 0, 0xFFAAAAAA)};
  for (Way way : {Way::OtherMission, Way::New, Way::Up, Way::Down}) {
    for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::No, MessageAnswer::Yes}) {
      SCOPED_TRACE(static_cast<int>(way) * 10 + static_cast<int>(answer));
      WriteEpisode(episode);
      asked_.clear();
      StartEditor(path_);
      ClickListItem(MissionList, 1);
      Type(MissionName, "B Changed");
      answers_ = {answer};
      switch (way) {
        case Way::OtherMission:
          ClickListItem(MissionList, 2);
          break;
        case Way::New:
          Click(NewButton);
          break;
        case Way::Up:
          Click(MoveUpButton);
          break;
        case Way::Down:
          Click(MoveDownButton);
          break;
      }
      ASSERT_EQ(asked_.size(), 1u);
      EXPECT_EQ(asked_[0].caption, "Unsaved Changes");
      EXPECT_EQ(asked_[0].text, "Store the changes to mission \"B Changed\" first?");
      EXPECT_EQ(asked_[0].buttons, MessageButtons::YesNoCancel);
      std::vector<std::string> names;
      for (const Mission& m : editor_->GetEpisode().missions) names.push_back(m.name);
      if (answer == MessageAnswer::Cancel) {
        EXPECT_EQ(editor_->SelectedMission(), 1);
        EXPECT_EQ(Dialog().GetListSelection(MissionList), 1);
        EXPECT_EQ(Dialog().GetItemText(MissionName), "B Changed");
        EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(ListTexts(MissionList), (std::vector<std::string>{"A", "B", "C"}));
      } else {
        const std::string b = answer == MessageAnswer::Yes ? "B Changed" : "B";
        std::vector<std::string> expected = {"A", b, "C"};
        if (way == Way::Up) expected = {b, "A", "C"};
        if (way == Way::Down) expected = {"A", "C", b};
        EXPECT_EQ(names, expected);
        const int shown = way == Way::OtherMission ? 2 : -1;
        EXPECT_EQ(editor_->SelectedMission(), shown);
        EXPECT_EQ(Dialog().GetListSelection(MissionList), shown);
        EXPECT_EQ(Dialog().GetItemText(MissionName), shown == 2 ? "C" : "Unnamed Mission");
        Episode written;
        ASSERT_TRUE(LoadEpisode(path_, written).Ok());
        EXPECT_EQ(written.missions[1].name, answer == MessageAnswer::Yes ? "B Changed" : "B");
      }
      Dialog().Destroy();
    }
  }

  // A new mission in the form: Yes appends it, then the chosen mission is shown on its line.
  WriteEpisode(episode);
  StartEditor(path_);
  Type(MissionName, "Fresh");
  asked_.clear();
  answers_ = {MessageAnswer::Yes};
  ClickListItem(MissionList, 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(ListTexts(MissionList), (std::vector<std::string>{"A", "B", "C", "Fresh"}));
  EXPECT_EQ(editor_->SelectedMission(), 0);
  EXPECT_EQ(Dialog().GetListSelection(MissionList), 0);
  EXPECT_EQ(Dialog().GetItemText(MissionName), "A");
  // An unchanged form is left without a word.
  asked_.clear();
  ClickListItem(MissionList, 2);
  Click(NewButton);
  EXPECT_TRUE(asked_.empty());
}

// Closing on a file that is not an episode and keeping it: the ways out of a failed write are
// offered. Save As writes the session elsewhere, Retry asks again, Discard closes without writing,
// and closing the box keeps the editor open.
TEST_F(EpisodeEditorTest, KeepingAFileThatIsNotAnEpisodeAtTheCloseOffersSaveAs) {
  const std::string notes = "KOEX: my notes, not an episode";
  const std::string other = dir_.File("rescued.kep");
  struct Case {
    std::vector<MessageAnswer> answers;
    bool closes;
    std::string writtenTo;
  } cases[] = {
      {{MessageAnswer::No, MessageAnswer::SaveAs}, true, other},
      {{MessageAnswer::No, MessageAnswer::Retry, MessageAnswer::Yes}, true, path_},
      {{MessageAnswer::No, MessageAnswer::Discard}, true, ""},
      {{MessageAnswer::No, MessageAnswer::Cancel}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size() * 10 + static_cast<std::size_t>(c.answers[1]));
    ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(notes)));
    fs::remove(other);
    fs::remove(path_ + ".bak");
    SetSaveFileResponder([&](const SaveFileRequest&) { return other; });
    asked_.clear();
    answers_ = {MessageAnswer::Ok, MessageAnswer::No};  // the wrong magic; keep the file at Save
    StartEditor(path_);
    Click(SaveButton);
    ASSERT_EQ(editor_->GetEpisode().missions.size(), 1u);
    asked_.clear();
    answers_ = c.answers;
    CloseWindow();
    ASSERT_GE(asked_.size(), 2u);
    EXPECT_EQ(asked_[0].caption, "Keep File?");
    EXPECT_EQ(asked_[1].buttons, MessageButtons::RetrySaveAsDiscard);
    EXPECT_EQ(asked_[1].text.rfind("\"" + path_ + "\" was left as it is.", 0), 0u) << asked_[1].text;
    if (c.answers[1] == MessageAnswer::Retry) {
      ASSERT_EQ(asked_.size(), 3u);
      EXPECT_EQ(asked_[2].caption, "Keep File?");
    }
    EXPECT_EQ(Dialog().IsAlive(), !c.closes);
    if (c.writtenTo == other) {
      Episode written;
      ASSERT_TRUE(LoadEpisode(other, written).Ok());
      EXPECT_EQ(written.missions.size(), 1u);
    }
    if (c.writtenTo == path_) {
      Episode written;
      ASSERT_TRUE(LoadEpisode(path_, written).Ok());
      EXPECT_EQ(written.missions.size(), 1u);
      EXPECT_EQ(ReadFile(path_ + ".bak"), notes);
    } else {
      EXPECT_EQ(ReadFile(path_), notes);
    }
    if (!c.closes) Dialog().Destroy();
  }
}

// Numbers finer than two decimals (and the odd ones a file may hold) are shown as they are and
// written back bit for bit while their field is not edited; an edited field takes what was typed.
TEST_F(EpisodeEditorTest, UneditedNumberFieldsKeepTheirExactValues) {
  Mission fine = SampleMission("Fine", 1, 0xFFFFFFFF);
  fine.fogDensity = 0.123456f;
  fine.landmarkMinScale = 0.3333333f;
  fine.landmarkMaxScale = 1.005f;
  fine.landmarkRotation = 6.2831855f;
  Mission odd = SampleMission("Odd", 1, 0xFFFFFFFF);
  odd.fogDensity = std::nanf("7");
  odd.landmarkMinScale = -0.0f;
  odd.landmarkMaxScale = 3.0e38f;
  odd.landmarkRotation = 1e-7f;
  Episode episode;
  episode.missions = {fine, odd, SampleMission("Plain", 1, 0xFFFFFFFF)};
  WriteEpisode(episode);
  const std::string original = ReadFile(path_);
  StartEditor(path_);
  for (int row = 0; row < 3; ++row) {
    ClickListItem(MissionList, row);
    EXPECT_FALSE(editor_->FormChanged()) << row;
    Click(SaveButton);
  }
  EXPECT_EQ(ReadFile(path_), original);

  ClickListItem(MissionList, 0);
  // What the fields show reads back as the stored value; two decimals where they are exact.
  const std::pair<int, float> fields[] = {{FogDensity, fine.fogDensity},
                                          {LandmarkMinScale, fine.landmarkMinScale},
                                          {LandmarkMaxScale, fine.landmarkMaxScale},
                                          {LandmarkRotation, fine.landmarkRotation}};
  for (const auto& [id, value] : fields)
    EXPECT_EQ(static_cast<float>(std::atof(Dialog().GetItemText(id).c_str())), value) << id;
  Type(FogDensity, "0.5");
  Click(SaveButton);
  const Mission& stored = editor_->GetEpisode().missions[0];
  EXPECT_EQ(stored.fogDensity, 0.5f);
  EXPECT_EQ(stored.landmarkMinScale, fine.landmarkMinScale);
  EXPECT_EQ(stored.landmarkMaxScale, fine.landmarkMaxScale);
  EXPECT_EQ(stored.landmarkRotation, fine.landmarkRotation);
  ClickListItem(MissionList, 2);
  EXPECT_EQ(Dialog().GetItemText(FogDensity), "0.50");
  EXPECT_EQ(Dialog().GetItemText(LandmarkMinScale), "0.50");
}

// The mission line that is marked is the mission in the form: none at start and after Save (so
// the stored mission's line can be chosen again at once), the chosen one after a click.
TEST_F(EpisodeEditorTest, TheMarkedMissionLineIsTheMissionInTheForm) {
  Episode episode;
  episode.missions = {SampleMission("First Light", 0, 0xFFAAAAAA), SampleMission("Second", 0, 0xFFAAAAAA)};
  WriteEpisode(episode);
  StartEditor(path_);
  Dialog().Window()->activateWindow();
  ProcessEvents();
  auto* list = dynamic_cast<QListWidget*>(Dialog().Control(MissionList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Dialog().GetListSelection(MissionList), -1);
  EXPECT_EQ(list->currentItem(), nullptr);
  EXPECT_EQ(Dialog().GetItemText(MissionName), "Unnamed Mission");

  ClickListItem(MissionList, 0);
  EXPECT_EQ(Dialog().GetItemText(MissionName), "First Light");
  Type(MissionName, "First Light Stored");
  Click(SaveButton);
  EXPECT_EQ(editor_->SelectedMission(), -1);
  EXPECT_EQ(Dialog().GetListSelection(MissionList), -1);
  EXPECT_EQ(Dialog().GetItemText(MissionName), "Unnamed Mission");
  ClickListItem(MissionList, 0);
  EXPECT_EQ(editor_->SelectedMission(), 0);
  EXPECT_EQ(Dialog().GetItemText(MissionName), "First Light Stored");
}

// SIGTERM, SIGINT and SIGHUP: the unsaved edits are kept aside at once and the editor closes as its
// close box does, asking about the changed form; a session that then ends without a close leaves
// the kept edits, which the next start offers. With No they are deleted.
TEST_F(EpisodeEditorTest, AStopSignalKeepsTheEditsAsideAndClosesAsTheCloseBoxDoes) {
  Episode episode;
  episode.missions = {SampleMission("Alpha", 0, 0xFFAAAAAA)};
  const std::string kept = path_ + ".recovery";
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteEpisode(episode);
    fs::remove(kept);
    asked_.clear();
    StartEditor(path_);
    ClickListItem(MissionList, 0);
    Type(MissionName, "Alpha Edited");
    answers_ = {MessageAnswer::Cancel};
    std::raise(signal);
    for (int i = 0; i < 100 && asked_.empty(); ++i) {
      ProcessEvents();
      QTest::qWait(20);
    }
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text, "Store the changes to mission \"Alpha Edited\" before closing?");
    EXPECT_TRUE(Dialog().IsAlive());
    Episode aside;
    ASSERT_TRUE(LoadEpisode(kept, aside).Ok());
    ASSERT_EQ(aside.missions.size(), 1u);
    EXPECT_EQ(aside.missions[0].name, "Alpha Edited");
    Dialog().Destroy();  // the session ends without a close, as a kill after the signal ends it

    asked_.clear();
    answers_ = {MessageAnswer::Yes};
    StartEditor(path_);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].caption, "Recover Changes");
    EXPECT_NE(asked_[0].text.find(kept), std::string::npos) << asked_[0].text;
    ASSERT_EQ(editor_->GetEpisode().missions.size(), 1u);
    EXPECT_EQ(editor_->GetEpisode().missions[0].name, "Alpha Edited");
    ASSERT_TRUE(CloseAndFinish());
    EXPECT_FALSE(fs::exists(kept));
    Episode written;
    ASSERT_TRUE(LoadEpisode(path_, written).Ok());
    EXPECT_EQ(written.missions[0].name, "Alpha Edited");
  }

  // Nothing unsaved: a signal closes at once, with nothing kept aside.
  WriteEpisode(episode);
  asked_.clear();
  StartEditor(path_);
  std::raise(SIGTERM);
  for (int i = 0; i < 100 && Dialog().IsAlive(); ++i) QTest::qWait(20);
  EXPECT_FALSE(Dialog().IsAlive());
  EXPECT_TRUE(asked_.empty());
  EXPECT_FALSE(fs::exists(kept));

  // Kept edits turned down at the start are deleted and the file is edited as it is.
  ASSERT_TRUE(platform::WriteFileAtomically(kept, std::string_view(ReadFile(path_))));
  Episode other = episode;
  other.missions[0].name = "On Disk";
  WriteEpisode(other);
  answers_ = {MessageAnswer::No};
  StartEditor(path_);
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_EQ(editor_->GetEpisode().missions[0].name, "On Disk");
}

// Installed, the editor edits the player's episode where the game reads it: the default episode in
// the user's data folder, whose base/ links to the installed data; a path given on the command line
// is taken from the folder the editor was started in. A run directory works as ever.
TEST_F(EpisodeEditorTest, InstalledTheEditorOpensThePlayersEpisodeWhereTheGameReadsIt) {
  const fs::path prefix = dir_.Path() / "prefix";
  const fs::path installedEpisode = prefix / "share" / "korvathel" / "base" / "episode1.kep";
  fs::create_directories(prefix / "bin");
  fs::create_directories(installedEpisode.parent_path());
  Episode installed;
  installed.missions = {SampleMission("Installed One", 0, 0xFFAAAAAA)};
  std::string bytes;
  ASSERT_TRUE(SerializeEpisode(installed, bytes));
  ASSERT_TRUE(platform::WriteFileAtomically(installedEpisode.string(), std::string_view(bytes)));

  const auto folders = platform::DecideProgramFolders((prefix / "bin").string(), dir_.File("config"),
                                                      dir_.File("data"), dir_.File("home"));
  ASSERT_TRUE(folders.installed);
  const std::string path = EpisodeEditor::ResolveEpisodePath("", folders);
  EXPECT_EQ(path, dir_.File("data") + "/korvathel/base/episode1.kep");
  EXPECT_EQ(EpisodeEditor::ResolveEpisodePath("mine.kep", folders),
            (fs::current_path() / "mine.kep").string());
  EXPECT_EQ(EpisodeEditor::ResolveEpisodePath("/x/y.kep", folders), "/x/y.kep");
  const auto run = platform::DecideProgramFolders(dir_.File("run"), "", "", dir_.File("home"));
  ASSERT_FALSE(run.installed);
  EXPECT_EQ(EpisodeEditor::ResolveEpisodePath("", run), "./base/episode1.kep");
  EXPECT_EQ(EpisodeEditor::ResolveEpisodePath("mine.kep", run), "mine.kep");

  struct BackToStart {
    fs::path start = fs::current_path();
    ~BackToStart() { fs::current_path(start); }
  } back;
  std::string error;
  ASSERT_TRUE(platform::EnterProgramFolders(folders, error)) << error;
  StartEditor(path);
  ASSERT_EQ(editor_->GetEpisode().missions.size(), 1u);
  EXPECT_EQ(editor_->GetEpisode().missions[0].name, "Installed One");
  Click(SaveButton);
  EXPECT_TRUE(editor_->LastWriteOk());
  Episode written;
  ASSERT_TRUE(LoadEpisode(installedEpisode.string(), written).Ok());
  EXPECT_EQ(written.missions.size(), 2u);
}

// Under a file size limit a write fails with an error instead of ending the editor: Save says so,
// the close offers Retry, Save As and Discard, and Retry writes once the limit is lifted.
TEST_F(EpisodeEditorTest, AWriteOverTheFileSizeLimitGoesThroughTheFailedWritePath) {
  Episode episode;
  episode.missions = {SampleMission("Big", 0, 0xFFAAAAAA)};
  episode.missions[0].enemies.assign(2000, EnemyPlacement{0, 1, 2, -3000});
  WriteEpisode(episode);
  const std::string original = ReadFile(path_);
  StartEditor(path_);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Type(MissionName, "Over The Limit");
  answers_ = {MessageAnswer::Ok};
  Click(SaveButton);
  answers_ = {MessageAnswer::Cancel};
  CloseWindow();
  const bool aliveUnderTheLimit = Dialog().IsAlive();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[0].text.rfind("Failed to open the file for saving!", 0), 0u) << asked_[0].text;
  EXPECT_EQ(asked_[1].buttons, MessageButtons::RetrySaveAsDiscard);
  EXPECT_TRUE(aliveUnderTheLimit);
  EXPECT_EQ(ReadFile(path_), original);

  answers_ = {MessageAnswer::Retry};
  ASSERT_TRUE(CloseAndFinish());
  Episode written;
  ASSERT_TRUE(LoadEpisode(path_, written).Ok());
  ASSERT_EQ(written.missions.size(), 2u);
  EXPECT_EQ(written.missions[1].name, "Over The Limit");
}

// The dialog as the user sees it, with a mission and its enemies showing; the picture goes to the
// build folder for a look.
TEST_F(EpisodeEditorTest, ScreenshotOfTheDialog) {
  Episode episode;
  episode.missions = {SampleMission("Operation Dawn", 5, 0xFFC8C8FF),
                      SampleMission("Coastal Run", 0, 0xFFAAAAAA)};
  for (int i = 0; i < 12; ++i)
    episode.missions[0].enemies.push_back({i % 6, float(i * 7 - 40), float(i * 8 - 40), -2000.0f - i * 3000});
  WriteEpisode(episode);
  StartEditor(path_);
  ClickListItem(MissionList, 0);
  QWidget* window = Dialog().Window();
  const QImage shot = window->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), window->size());
  // Every control lies inside the dialog.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(window->rect().contains(child->geometry())) << child->objectName().toStdString();
  }
  const QString dir = QStringLiteral(VYR_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/episodeforge.png")));
}

}  // namespace
