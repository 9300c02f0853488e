// The Debian package CPack makes of the build: its control fields, its files, the validators on its
// menu entries, metadata and manual pages; then installed with dpkg into a throwaway root, the
// installed game played headless from there, and the package purged without leaving a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_io.h"
#include "tests/support/run_dir.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* PackageName = "korvathel";
const std::vector<std::string> Programs = {"EpisodeForge", "Korvathel", "vyrConfig"};
constexpr const char* MetainfoFile = "org.korvathel.korvathel.metainfo.xml";

struct Result {
  int status = -1;  // the exit status; -1 when the program did not start or had to be killed
  std::string out, err;
};

// Runs `argv` (the program looked up on PATH) with the environment plus `env`, in `folder`, and
// collects what it prints; killed after `seconds`.
Result RunProgram(const std::vector<std::string>& argv, const fs::path& folder,
                  const std::map<std::string, std::string>& env = {}, int seconds = 120) {
  static int serial = 0;
  const fs::path out = folder / ("out." + std::to_string(++serial));
  const fs::path err = folder / ("err." + std::to_string(serial));

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env) vars[k] = v;
  std::vector<std::string> envStore;
  for (const auto& [k, v] : vars) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStore) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = argv;
  std::vector<char*> args;
  for (auto& s : argStore) args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Result r;
  if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
    r.status = frame_test::RunDir::Wait(pid, seconds);
  posix_spawn_file_actions_destroy(&actions);
  r.out = test_support::ReadFile(out);
  r.err = test_support::ReadFile(err);
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The package names of a relation field ("a (>= 1), b | c:any, d"), alternatives included.
std::set<std::string> RelationNames(const std::string& field) {
  std::set<std::string> names;
  std::istringstream in(field);
  for (std::string part; std::getline(in, part, ',');) {
    std::istringstream alternatives(part);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
      std::string name = Trim(alternative);
      name = name.substr(0, name.find_first_of(" (:"));
      if (!name.empty()) names.insert(name);
    }
  }
  return names;
}

// The newest release the source's AppStream metadata lists: the version the package must carry.
std::string NewestRelease() {
  const std::string xml = test_support::ReadFile(fs::path(VYR_SOURCE_DIR) / "content/desktop" / MetainfoFile);
  std::smatch m;
  return std::regex_search(xml, m, std::regex("<release version=\"([^\"]+)\"")) ? m[1].str() : "";
}

class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    const Result built =
        RunProgram({VYR_CPACK_COMMAND, "--config", std::string(VYR_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                    (dir_.Path() / "out").string()},
                   dir_.Path());
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    for (const auto& entry : fs::directory_iterator(dir_.Path() / "out"))
      if (entry.path().extension() == ".deb") debs_.push_back(entry.path());
    ASSERT_EQ(debs_.size(), 1u) << built.out;
    deb_ = debs_.front().string();
  }

  Result Tool(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
    return RunProgram(argv, dir_.Path(), env);
  }

  // dpkg working on the throwaway root, with its log beside it rather than in this machine's
  // /var/log; a user other than root owns the root it made.
  Result Dpkg(const fs::path& root, std::vector<std::string> args) {
    std::vector<std::string> argv{"dpkg", "--root=" + root.string(), "--log=" + dir_.File("dpkg.log")};
    if (::geteuid() != 0) argv.push_back("--force-not-root");
    argv.insert(argv.end(), args.begin(), args.end());
    return Tool(argv);
  }

  test_support::TempDir dir_{"package"};
  std::vector<fs::path> debs_;
  std::string deb_;
};

TEST_F(DebianPackage, HoldsTheProgramsDataEntriesIconsMetadataAndPagesWithTheirLibraries) {
  // The control fields.
  const Result fields = Tool({"dpkg-deb", "--field", deb_, "Package", "Version", "Architecture", "Section",
                              "Depends", "Recommends"});
  ASSERT_EQ(fields.status, 0) << fields.err;
  std::map<std::string, std::string> field;
  for (const std::string& line : Lines(fields.out)) {
    const auto colon = line.find(": ");
    if (colon != std::string::npos) field[line.substr(0, colon)] = line.substr(colon + 2);
  }
  EXPECT_EQ(field["Package"], PackageName);
  EXPECT_EQ(field["Version"], NewestRelease());
  EXPECT_FALSE(field["Version"].empty());
  EXPECT_EQ(field["Architecture"] + "\n", Tool({"dpkg", "--print-architecture"}).out);
  EXPECT_EQ(field["Section"], "games");
  const std::set<std::string> depends = RelationNames(field["Depends"]);
  // What SDL opens at run time, the fonts and Qt's window plugins: no library of the programs names them.
  for (const char* runtime : {"libgl1", "libegl1", "fonts-dejavu-core", "qt6-qpa-plugins"})
    EXPECT_TRUE(depends.count(runtime)) << runtime << " missing from: " << field["Depends"];
  EXPECT_TRUE(RelationNames(field["Recommends"]).count("xdg-utils")) << field["Recommends"];

  // The files: the three programs and nothing else in bin/, all of the build's data, the menu
  // entries, their icons, the metadata and a manual page for each program, all under /usr.
  const Result contents = Tool({"dpkg-deb", "--contents", deb_});
  ASSERT_EQ(contents.status, 0) << contents.err;
  std::map<std::string, std::pair<std::string, std::uintmax_t>> files;  // path: mode, size
  for (const std::string& line : Lines(contents.out)) {
    std::istringstream in(line);
    std::string mode, owner, date, time, path;
    std::uintmax_t size = 0;
    in >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(path.rfind("./usr/", 0), 0u) << line;
    EXPECT_EQ(owner, "root/root") << line;
    files[path] = {mode, size};
  }
  std::set<std::string> programs;
  for (const auto& [path, info] : files)
    if (path.rfind("./usr/bin/", 0) == 0 && path != "./usr/bin/") programs.insert(path.substr(10));
  EXPECT_EQ(programs, std::set<std::string>(Programs.begin(), Programs.end()));
  for (const std::string& program : Programs) {
    EXPECT_EQ(files["./usr/bin/" + program].first, "-rwxr-xr-x") << program;
    EXPECT_TRUE(files.count("./usr/share/man/man6/" + program + ".6.gz")) << program;
  }
  const fs::path base = fs::path(VYR_RUN_DIR) / "base";
  int dataFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    if (!entry.is_regular_file()) continue;
    ++dataFiles;
    const std::string packaged = "./usr/share/korvathel/base/" + fs::relative(entry.path(), base).string();
    ASSERT_TRUE(files.count(packaged)) << packaged;
    EXPECT_EQ(files[packaged].second, entry.file_size()) << packaged;
  }
  EXPECT_GT(dataFiles, 0);
  EXPECT_TRUE(files.count("./usr/share/korvathel/base/episode1.kep"));
  EXPECT_TRUE(files.count(std::string("./usr/share/metainfo/") + MetainfoFile));

  const fs::path x = dir_.Path() / "x";
  ASSERT_EQ(Tool({"dpkg-deb", "--extract", deb_, x.string()}).status, 0);

  // Each library a program loads belongs to a package the Depends line names.
  std::set<std::string> sonames;
  for (const std::string& program : Programs) {
    const Result dynamic = Tool({"readelf", "--dynamic", (x / "usr/bin" / program).string()});
    ASSERT_EQ(dynamic.status, 0) << dynamic.err;
    static const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator m(dynamic.out.begin(), dynamic.out.end(), needed), end; m != end; ++m)
      sonames.insert((*m)[1].str());
  }
  ASSERT_TRUE(sonames.count("libSDL2-2.0.so.0")) << "the game's libraries were not read";
  std::vector<std::string> search{"dpkg", "--search"};
  for (const std::string& soname : sonames) search.push_back("*/" + soname);
  const Result owners = Tool(search);
  EXPECT_EQ(owners.status, 0) << "a library no package holds: " << owners.err;
  std::map<std::string, std::set<std::string>> ownersOf;
  for (const std::string& line : Lines(owners.out)) {
    const auto colon = line.find(": /");
    if (colon == std::string::npos) continue;
    const std::string soname = fs::path(line.substr(colon + 2)).filename().string();
    for (const std::string& owner : RelationNames(line.substr(0, colon))) ownersOf[soname].insert(owner);
  }
  for (const std::string& soname : sonames) {
    const std::set<std::string>& candidates = ownersOf[soname];
    EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
                            [&](const std::string& p) { return depends.count(p) > 0; }))
        << soname << " (from " << testing::PrintToString(candidates) << ") is not in: " << field["Depends"];
  }

  // The menu entries validate, start an installed program and show an installed icon.
  std::vector<std::string> validate{"desktop-file-validate"};
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(x / "usr/share/applications"))
    entries.push_back(entry.path());
  ASSERT_EQ(entries.size(), Programs.size());
  for (const fs::path& entry : entries) {
    validate.push_back(entry.string());
    const std::string text = test_support::ReadFile(entry);
    std::smatch exec, icon;
    ASSERT_TRUE(std::regex_search(text, exec, std::regex("\nExec=([^ \n]+)"))) << entry;
    ASSERT_TRUE(std::regex_search(text, icon, std::regex("\nIcon=([^\n]+)"))) << entry;
    EXPECT_TRUE(fs::exists(x / "usr/bin" / exec[1].str())) << entry;
    EXPECT_TRUE(fs::exists(x / "usr/share/icons/hicolor/256x256/apps" / (icon[1].str() + ".png"))) << entry;
  }
  const Result entriesValid = Tool(validate);
  EXPECT_EQ(entriesValid.status, 0) << entriesValid.out << entriesValid.err;
  EXPECT_EQ(entriesValid.out + entriesValid.err, "");

  // The AppStream metadata validates without a remark, pedantic ones included, and names the game's menu
  // entry and the programs.
  const fs::path metainfo = x / "usr/share/metainfo" / MetainfoFile;
  const Result metaValid = Tool({"appstreamcli", "validate", "--no-net", "--pedantic", metainfo.string()});
  EXPECT_EQ(metaValid.status, 0) << metaValid.out << metaValid.err;
  EXPECT_NE(metaValid.out.find("Validation was successful."), std::string::npos) << metaValid.out;
  const std::string meta = test_support::ReadFile(metainfo);
  std::smatch launchable;
  ASSERT_TRUE(std::regex_search(meta, launchable, std::regex("<launchable type=\"desktop-id\">([^<]+)<")));
  EXPECT_TRUE(fs::exists(x / "usr/share/applications" / launchable[1].str()));
  for (const std::string& program : Programs)
    EXPECT_NE(meta.find("<binary>" + program + "</binary>"), std::string::npos) << program;

  // The manual pages render without a warning, each under its program's name.
  std::map<std::string, std::string> pages;
  for (const std::string& program : Programs) {
    const Result page = Tool({"man", "--warnings", "--local-file", "--encoding=UTF-8", "--pager=cat",
                              (x / "usr/share/man/man6" / (program + ".6.gz")).string()},
                             {{"MANWIDTH", "100"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(page.status, 0) << program << ": " << page.err;
    EXPECT_EQ(page.err, "") << program;
    EXPECT_NE(page.out.find("NAME\n       " + program + " - "), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("Korvathel " + field["Version"] + " "), std::string::npos) << page.out;
    pages[program] = page.out;
  }

  // Every option the game's page describes is one the installed game takes, with a value exactly
  // when the page gives it one.
  const std::string& manual = pages["Korvathel"];
  const auto from = manual.find("\nOPTIONS\n"), to = manual.find("\nCONTROLS\n");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  static const std::regex optionLine(R"(^       (--[a-z-]+)( [a-z]+)?$)");
  std::set<std::string> options;
  for (const std::string& line : Lines(manual.substr(from, to - from))) {
    std::smatch m;
    if (!std::regex_match(line, m, optionLine)) continue;
    const std::string option = m[1].str();
    options.insert(option);
    const bool takesValue = m[2].matched;
    const Result r = takesValue ? Tool({(x / "usr/bin/Korvathel").string(), option})
                                : Tool({(x / "usr/bin/Korvathel").string(), option, "--no-such-option"});
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_EQ(r.err, takesValue ? "Korvathel: " + option + ": needs a value\n"
                                : std::string("Korvathel: --no-such-option: unknown option\n"))
        << option;
  }
  // Both kinds were read: an option with a value and one without.
  EXPECT_TRUE(options.count("--script") && options.count("--timedemo")) << manual.substr(from, to - from);
}

// dpkg's database in the throwaway root starts as a copy of this machine's installed packages, so
// dpkg checks the Depends line against the libraries the installed programs really run on.
void MakeRoot(const fs::path& root) {
  const fs::path admin = root / "var/lib/dpkg";
  for (const char* folder : {"info", "updates", "triggers"}) fs::create_directories(admin / folder);
  std::string status;
  std::string stanza;
  for (const std::string& line : Lines(test_support::ReadFile(fs::path("/var/lib/dpkg/status")) + "\n")) {
    if (!line.empty()) {
      stanza += line + "\n";
      continue;
    }
    if (stanza.find("\nStatus: install ok installed\n") != std::string::npos) status += stanza + "\n";
    stanza.clear();
  }
  ASSERT_TRUE(test_support::WriteFile(admin / "status", status));
  ASSERT_TRUE(test_support::WriteFile(admin / "available", std::string()));
  // Those packages' files are not in the root: empty file lists say so without a warning each.
  const Result names = RunProgram(
      {"dpkg-query", "--admindir=" + admin.string(), "-W", "-f", "${binary:Package}\\n"}, root.parent_path());
  ASSERT_EQ(names.status, 0) << names.err;
  for (const std::string& name : Lines(names.out))
    ASSERT_TRUE(test_support::WriteFile(admin / "info" / (name + ".list"), std::string()));
}

TEST_F(DebianPackage, InstallsRunsAndPurgesCleanlyInAThrowawayRoot) {
  const fs::path root = dir_.Path() / "root";
  MakeRoot(root);
  if (HasFatalFailure()) return;

  const Result installed = Dpkg(root, {"--install", deb_});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  EXPECT_EQ(installed.err, "");
  for (const std::string& program : Programs) {
    const Result libraries = Tool({"ldd", (root / "usr/bin" / program).string()});
    EXPECT_EQ(libraries.status, 0) << program;
    EXPECT_EQ(libraries.out.find("not found"), std::string::npos) << program << ":\n" << libraries.out;
  }

  // The installed game, started elsewhere by a player whose settings the configuration tool made:
  // the title menu, a screenshot, quit.
  const fs::path config = dir_.Path() / "home/config", data = dir_.Path() / "home/data";
  fs::create_directories(config / "korvathel");
  fs::create_directories(dir_.Path() / "elsewhere");
  ASSERT_TRUE(test_support::WriteFile(config / "korvathel/vyr.cfg",
                                      "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\n"
                                      "FullScreen=0\n"));
  ASSERT_TRUE(test_support::WriteFile(dir_.Path() / "elsewhere/script.txt", "5 report\n8 shot\n10 quit\n"));
  Result played;
  {
    const frame_test::GameProcessTurn turn;
    played = RunProgram(
        {(root / "usr/bin/Korvathel").string(), "--script", "script.txt", "--frame-ms", "20", "--resolution",
         "640x480"},
        dir_.Path() / "elsewhere",
        {{"XDG_CONFIG_HOME", config.string()}, {"XDG_DATA_HOME", data.string()}, {"HOME", dir_.File("home")}},
        300);
  }
  ASSERT_EQ(played.status, 0) << played.out << played.err;
  const fs::path user = data / "korvathel";
  EXPECT_NE(played.out.find("scene=menu"), std::string::npos) << played.out;
  EXPECT_NE(test_support::ReadFile(user / "output.html").find("scene=menu"), std::string::npos);
  EXPECT_TRUE(fs::exists(user / "Shot.bmp"));
  EXPECT_EQ(fs::read_symlink(user / "base"), root / "usr/share/korvathel/base");

  // Purged, the package leaves nothing behind: only dpkg's own database is left in the root.
  const Result purged = Dpkg(root, {"--purge", PackageName});
  ASSERT_EQ(purged.status, 0) << purged.out << purged.err;
  EXPECT_EQ(purged.err, "");
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).string();
    if (path == "var" || path == "var/lib" || path.rfind("var/lib/dpkg", 0) == 0) {
      if (path.find(PackageName) != std::string::npos) left.push_back(path);
      continue;
    }
    left.push_back(path);
  }
  EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
  const Result state = Tool(
      {"dpkg-query", "--admindir=" + (root / "var/lib/dpkg").string(), "-W", "-f", "${Status}", PackageName});
  EXPECT_NE(state.out, "install ok installed");
  EXPECT_NE(state.status, 0) << state.out;
  // The player's own files are the player's.
  EXPECT_TRUE(fs::exists(config / "korvathel/vyr.cfg"));
  EXPECT_TRUE(fs::exists(user / "output.html"));
}

}  // namespace
