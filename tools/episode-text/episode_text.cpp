// Campaign text reader and writer: a line tokenizer with quoted texts, one statement per line.
#include "tools/episode-text/episode_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "game/episode/formations.h"
#include "platform/system/atomic_file.h"
#include "platform/system/files.h"

namespace {

// Converts episodes between a line-based text and the Episode structure. Parser collects the
// tokens of one statement at a time, chooses a handler by the first token and fills the last
// mission of the episode; the first failure is kept with its line number and stops the run.
// FormatEpisodeText writes the same syntax back, except that formations have already become single
// enemies by then. The two file functions at the end read and convert the whole input before they
// resolve an output path, so bad input stops them before anything is written.
struct Token {
  bool quoted = false;
  std::string text;
};

// Deterministic uniform values for the random formation, the same on every machine.
class SeededUniform {
 public:
  explicit SeededUniform(std::uint64_t seed) : state_(seed) {}
  float operator()(float low, float high) {
    // The steps are those of the SplitMix64 generator. Changing a constant or a shift changes the
    // values that an existing seed yields, and with them the missions built from the same text.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Dropping 11 bits leaves 53, which a double holds exactly, so the quotient stays below 1.
    const double unit = static_cast<double>(z >> 11) / static_cast<double>(1ull << 53);  // [0, 1)
    return static_cast<float>(low + (high - low) * unit);
  }

 private:
  std::uint64_t state_;
};

// Good for one run: the position and the failure flag are not reset. The text is held as a view
// and the episode and error as references, so the caller's objects must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, Episode& episode, EpisodeTextError& error)
      : text_(text), episode_(episode), error_(error) {}

  bool Run() {
    while (NextStatement()) {
      // Blank lines and lines with just a comment arrive here without tokens; the handlers rely on
      // tokens_[0] being there.
      if (tokens_.empty()) continue;
      if (!Statement()) return false;
    }
    // NextStatement returns false both at the end of the text and on a tokenizer failure, so
    // failed_ tells them apart. A mission left open is reported at the line that opened it, which
    // is more useful than the last line.
    if (!failed_ && inMission_)
      return FailAt(missionLine_, "mission \"" + Current().name + "\" has no \"end\"");
    return !failed_;
  }

 private:
  // Reads one statement: a line, plus (for the details) following lines that start with a quoted text.
  bool NextStatement() {
    tokens_.clear();
    if (pos_ >= text_.size() || failed_) return false;
    // Taken before tokenizing, so an error in details that span several lines is reported at the
    // first of them.
    statementLine_ = line_;
    do {
      if (!TokenizeLine()) return false;
    } while (NextLineContinues());
    return true;
  }

  bool NextLineContinues() const {
    // Looks ahead without moving pos_. A blank or comment line therefore ends the details, and a
    // quoted line after any other keyword becomes a statement of its own, which Statement refuses.
    std::size_t p = pos_;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
    return p < text_.size() && text_[p] == '"' && !tokens_.empty() && !tokens_[0].quoted &&
           tokens_[0].text == "details";
  }

  // Appends to tokens_ without clearing it, which lets continuation lines join the statement.
  // Returns true at a line feed or at the end of the text, and false just for a bad quoted text.
  bool TokenizeLine() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++pos_;
        ++line_;
        return true;
      }
      // The carriage return counts as a blank, so files with CRLF line ends read the same as those
      // with LF.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == '"') {
        Token token{true, {}};
        if (!QuotedText(token.text)) return false;
        tokens_.push_back(std::move(token));
      } else {
        const std::size_t start = pos_;
        // A quote or # ends a word even without a space before it: floor"a" gives two tokens.
        // Inside a quoted text # is an ordinary character, because QuotedText consumes it.
        while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' && text_[pos_] != '\r' &&
               text_[pos_] != '\n' && text_[pos_] != '#' && text_[pos_] != '"') {
          ++pos_;
        }
        tokens_.push_back({false, std::string(text_.substr(start, pos_ - start))});
      }
    }
    return true;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Expects pos_ on the opening quote and, on success, leaves it just past the closing one, with
  // the escapes already decoded in out.
  bool QuotedText(std::string& out) {
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // The line feed is consumed but not yet counted in line_, so the message names the line
      // where the text began.
      if (c == '\n') return FailAt(line_, "a text runs past the end of its line (missing \")");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // A backslash as the very last character leaves nothing to escape and falls through to the
      // "not closed" error.
      if (pos_ >= text_.size()) break;
      const char e = text_[pos_++];
      switch (e) {
        case '\\':
          out.push_back('\\');
          break;
        case '"':
          out.push_back('"');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'x': {
          // Exactly two digits are read: \x41 gives 4 * 16 + 1 = 65, and in \x0A1 the final 1 is
          // an ordinary character. Quote relies on this when it writes a digit after an escaped
          // byte.
          const int high = pos_ < text_.size() ? HexDigit(text_[pos_]) : -1;
          const int low = pos_ + 1 < text_.size() ? HexDigit(text_[pos_ + 1]) : -1;
          if (high < 0 || low < 0) return FailAt(line_, "\\x needs two hexadecimal digits");
          out.push_back(static_cast<char>(high * 16 + low));
          pos_ += 2;
          break;
        }
        default:
          return FailAt(line_, std::string("unknown escape \\") + e);
      }
    }
    return FailAt(line_, "a text is not closed (missing \")");
  }

  // Keeps the first failure and ignores later ones, so a caller may report again without hiding
  // the cause. The constant false result lets callers write "return Fail(...)".
  bool FailAt(int line, std::string message) {
    if (!failed_) {
      failed_ = true;
      error_.line = line;
      error_.message = std::move(message);
    }
    return false;
  }
  bool Fail(std::string message) { return FailAt(statementLine_, std::move(message)); }

  // Needs at least one mission; Statement gets here after a "mission" statement has added one.
  Mission& Current() { return episode_.missions.back(); }

  // Token access for the statement being read.
  bool Word(std::size_t i, std::string_view word) const {
    // A quoted token never matches, so a text that happens to read "count" is not taken for the
    // option.
    return i < tokens_.size() && !tokens_[i].quoted && tokens_[i].text == word;
  }

  std::optional<std::string> Text(std::size_t i) {
    if (i >= tokens_.size() || !tokens_[i].quoted) {
      Fail("\"" + tokens_[0].text + "\" needs a quoted text");
      return std::nullopt;
    }
    return tokens_[i].text;
  }

  std::optional<float> Float(std::size_t i, std::string_view what) {
    if (i < tokens_.size() && !tokens_[i].quoted) {
      const std::string& t = tokens_[i].text;
      // std::from_chars takes a minus but no plus, so a leading plus is skipped by hand. It also
      // ignores the locale, which keeps the decimal point a point on every machine.
      const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
      float value = 0.0f;
      const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
      // Both checks are needed: from_chars succeeds on "12abc" after two characters, and the end
      // test is what refuses it.
      if (ec == std::errc() && end == t.data() + t.size()) return value;
    }
    Fail(std::string(what) + " must be a number" +
         (i < tokens_.size() ? ", not \"" + tokens_[i].text + "\"" : ""));
    return std::nullopt;
  }

  std::optional<std::int64_t> Integer(std::size_t i, std::string_view what, std::int64_t low,
                                      std::int64_t high) {
    if (i < tokens_.size() && !tokens_[i].quoted) {
      const std::string& t = tokens_[i].text;
      std::int64_t value = 0;
      // "0x" alone is too short to count as hexadecimal; it is read as decimal, stops at the x and
      // is refused.
      const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
      const char* begin = t.data() + (hex ? 2 : (!t.empty() && t[0] == '+' ? 1 : 0));
      const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value, hex ? 16 : 10);
      // The value is held in 64 bits so the range test comes before any narrowing. 0xFFFFFFFF is
      // 4294967295: accepted for the fog colour, refused for fields limited to INT32_MAX.
      if (ec == std::errc() && end == t.data() + t.size() && value >= low && value <= high) return value;
    }
    Fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + (i < tokens_.size() ? ", not \"" + tokens_[i].text + "\"" : ""));
    return std::nullopt;
  }

  std::optional<std::int32_t> Kind(std::size_t i) {
    // The position in the list is the stored code, so "T80" and "3" mean the same. KindName has
    // the same list for writing, and the two must stay in the same order.
    static constexpr std::string_view Names[EnemyKindCount] = {"F16", "A10", "CC", "T80", "CRZ", "BOT"};
    if (i < tokens_.size() && !tokens_[i].quoted) {
      for (int k = 0; k < EnemyKindCount; ++k) {
        if (SameIgnoringCase(tokens_[i].text, Names[k])) return k;
      }
    }
    // Codes without a name are accepted too, which lets a number written by KindName be read back.
    const auto code =
        Integer(i, "the enemy kind (F16, A10, CC, T80, CRZ, BOT or a code)", INT32_MIN, INT32_MAX);
    if (!code) return std::nullopt;
    return static_cast<std::int32_t>(*code);
  }

  static bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      // Folds just the letters a to z, by 32 ('a' 97 to 'A' 65), so the result does not depend on
      // the locale.
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
      if (x != y) return false;
    }
    return true;
  }

  // The count includes the keyword: "enemy" asks for 5, its own token plus kind, x, y and z, and
  // the message reports 4 values.
  bool ExpectCount(std::size_t count) {
    if (tokens_.size() == count) return true;
    return Fail("\"" + tokens_[0].text + "\" takes " + std::to_string(count - 1) + " value" +
                (count == 2 ? "" : "s") + ", found " + std::to_string(tokens_.size() - 1));
  }

  bool TextField(std::string& field) {
    // One text, or several in a row that are joined (the continuation lines of the details).
    if (tokens_.size() < 2) return Fail("\"" + tokens_[0].text + "\" needs a quoted text");
    // Clearing first makes a repeated statement replace the earlier text rather than extend it.
    field.clear();
    for (std::size_t i = 1; i < tokens_.size(); ++i) {
      const auto text = Text(i);
      if (!text) return false;
      field += *text;
    }
    return true;
  }

  bool Statement() {
    if (tokens_[0].quoted) return Fail("a statement starts with a keyword, not a text");
    const std::string& keyword = tokens_[0].text;
    if (keyword == "mission") {
      if (inMission_) return Fail("\"mission\" inside mission \"" + Current().name + "\": missing \"end\"");
      // Count and name are checked before the mission is added, so a faulty "mission" line leaves
      // no empty entry behind.
      if (!ExpectCount(2)) return false;
      const auto name = Text(1);
      if (!name) return false;
      episode_.missions.emplace_back();
      Current().name = *name;
      inMission_ = true;
      missionLine_ = statementLine_;
      // Reset for each mission, not for each "fog" statement: an index given earlier in the same
      // mission still holds when a later statement sets the colour.
      fogIndexGiven_ = false;
      return true;
    }
    if (!inMission_) return Fail("\"" + keyword + "\" outside a mission block");
    // Fetched anew for each statement, because adding a mission can move the vector's elements and
    // leave an older reference dangling.
    Mission& m = Current();
    if (keyword == "end") {
      if (!ExpectCount(1)) return false;
      inMission_ = false;
      return true;
    }
    if (keyword == "details") return TextField(m.details);
    // The count check limits these fields to one text; without it TextField would join several, as
    // it does for the details.
    if (keyword == "floor") return ExpectCount(2) && TextField(m.floorTexture);
    if (keyword == "sky") return ExpectCount(2) && TextField(m.skyTexture);
    if (keyword == "skin") return ExpectCount(2) && TextField(m.chopperSkin);
    if (keyword == "music") return ExpectCount(2) && TextField(m.music);
    if (keyword == "altitude") {
      if (!ExpectCount(2)) return false;
      const auto v = Integer(1, "the altitude", INT32_MIN, INT32_MAX);
      if (!v) return false;
      m.altitude = static_cast<std::int32_t>(*v);
      return true;
    }
    if (keyword == "landmarks") return Landmarks(m);
    if (keyword == "fog") return Fog(m);
    if (keyword == "enemy") {
      if (!ExpectCount(5)) return false;
      const auto kind = Kind(1);
      // Each value is read only if the one before it succeeded, so testing z alone covers all
      // four.
      const auto x = kind ? Float(2, "x") : std::nullopt;
      const auto y = x ? Float(3, "y") : std::nullopt;
      const auto z = y ? Float(4, "z") : std::nullopt;
      if (!z) return false;
      m.enemies.push_back({*kind, *x, *y, *z});
      return true;
    }
    if (keyword == "formation") return FormationStatement(m);
    return Fail("unknown keyword \"" + keyword + "\"");
  }

  bool Landmarks(Mission& m) {
    if (tokens_.size() < 2) return Fail("\"landmarks\" needs the model's quoted path");
    const auto model = Text(1);
    if (!model) return false;
    m.landmarkModel = *model;
    // The options may come in any order, and a repeated one overrides the earlier value. Those
    // left out keep what the mission already holds.
    std::size_t i = 2;
    while (i < tokens_.size()) {
      if (Word(i, "count")) {
        const auto v = Integer(i + 1, "the landmark count", INT32_MIN, INT32_MAX);
        if (!v) return false;
        m.landmarkCount = static_cast<std::int32_t>(*v);
        i += 2;
      } else if (Word(i, "scale")) {
        const auto low = Float(i + 1, "the smallest landmark scale");
        const auto high = low ? Float(i + 2, "the largest landmark scale") : std::nullopt;
        if (!high) return false;
        m.landmarkMinScale = *low;
        m.landmarkMaxScale = *high;
        // Scale takes two values, so it moves on by three tokens where the other options move by
        // two.
        i += 3;
      } else if (Word(i, "rotation")) {
        const auto v = Float(i + 1, "the landmark rotation");
        if (!v) return false;
        m.landmarkRotation = *v;
        i += 2;
      } else {
        return Fail("\"landmarks\" takes count, scale and rotation, not \"" + tokens_[i].text + "\"");
      }
    }
    return true;
  }

  bool Fog(Mission& m) {
    std::size_t i = 1;
    bool colourGiven = false;
    while (i < tokens_.size()) {
      if (Word(i, "colour") || Word(i, "color")) {
        // A quoted colour is looked up by name, ignoring case; an unquoted one is read as a
        // number, decimal or hexadecimal.
        if (i + 1 < tokens_.size() && tokens_[i + 1].quoted) {
          const FogColourChoice* found = nullptr;
          for (const FogColourChoice& choice : FogColourChoices) {
            if (SameIgnoringCase(choice.text, tokens_[i + 1].text)) found = &choice;
          }
          if (found == nullptr) return Fail("no fog colour is called \"" + tokens_[i + 1].text + "\"");
          m.fogColor = found->colour;
        } else {
          const auto v = Integer(i + 1, "the fog colour", 0, UINT32_MAX);
          if (!v) return false;
          m.fogColor = static_cast<std::uint32_t>(*v);
        }
        colourGiven = true;
        i += 2;
      } else if (Word(i, "index")) {
        const auto v = Integer(i + 1, "the fog colour index", INT32_MIN, INT32_MAX);
        if (!v) return false;
        m.fogColorIndex = static_cast<std::int32_t>(*v);
        fogIndexGiven_ = true;
        i += 2;
      } else if (Word(i, "density")) {
        const auto v = Float(i + 1, "the fog density");
        if (!v) return false;
        m.fogDensity = *v;
        i += 2;
      } else {
        return Fail("\"fog\" takes colour, index and density, not \"" + tokens_[i].text + "\"");
      }
    }
    // With a colour but no index, the index is derived from the first choice that has this colour,
    // or is -1 when none has it. An index given explicitly is left alone even if it disagrees with
    // the colour.
    if (colourGiven && !fogIndexGiven_) {
      m.fogColorIndex = -1;
      for (std::size_t k = 0; k < std::size(FogColourChoices); ++k) {
        if (FogColourChoices[k].colour == m.fogColor) {
          m.fogColorIndex = static_cast<std::int32_t>(k);
          break;
        }
      }
    }
    return true;
  }

  bool FormationStatement(Mission& m) {
    // Six tokens are the keyword, formation, kind, x, y and z; eight add "seed" and its number.
    // Seven, or another word in place of "seed", is refused.
    if (tokens_.size() != 6 && !(tokens_.size() == 8 && Word(6, "seed"))) {
      return Fail("\"formation\" takes a formation, a kind and x y z (and \"seed N\" for the random one)");
    }
    // A quoted formation is found by its name and a bare one by its id, counted from 1. In both
    // cases a null result ends in the error below.
    const Formation* formation = tokens_[1].quoted ? FindFormationByText(tokens_[1].text) : nullptr;
    if (!tokens_[1].quoted) {
      const auto id = Integer(1, "the formation id", 1, static_cast<std::int64_t>(Formations().size()));
      if (!id) return false;
      formation = FindFormation(static_cast<int>(*id));
    }
    if (formation == nullptr) return Fail("no formation is called \"" + tokens_[1].text + "\"");
    const auto kind = Kind(2);
    const auto x = kind ? Float(3, "x") : std::nullopt;
    const auto y = x ? Float(4, "y") : std::nullopt;
    const auto z = y ? Float(5, "z") : std::nullopt;
    if (!z) return false;
    // The fixed default makes a formation without a seed come out the same on every run.
    std::uint64_t seed = 1;
    if (tokens_.size() == 8) {
      const auto s = Integer(7, "the seed", 0, INT64_MAX);
      if (!s) return false;
      seed = static_cast<std::uint64_t>(*s);
    }
    SeededUniform uniform(seed);
    // std::ref hands over this generator itself, not a copy of it.
    AddFormation(formation->id, *kind, *x, *y, *z, std::ref(uniform), m.enemies);
    return true;
  }

  std::string_view text_;
  Episode& episode_;
  EpisodeTextError& error_;
  std::vector<Token> tokens_;
  // Next unread character; it only moves forward.
  std::size_t pos_ = 0;
  int line_ = 1;
  int statementLine_ = 1;
  int missionLine_ = 1;
  bool inMission_ = false;
  bool fogIndexGiven_ = false;
  // Once set it stays set, and NextStatement then yields nothing more.
  bool failed_ = false;
};

std::string Quote(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed, and a negative value would index Hex out of bounds after the
    // shift.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Control characters and bytes from 0x7F up are escaped, so the written text is plain
        // ASCII: the byte 0xE9 becomes \xE9.
        if (byte < 0x20 || byte >= 0x7F) {
          out += "\\x";
          out += Hex[byte >> 4];
          out += Hex[byte & 15];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The shortest text that reads back as the same float.
std::string Number(float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  // std::to_chars writes no terminating zero, so the string is built from the range it returns.
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string Hex32(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "0x%08X", value);
  return buffer;
}

// Inputs are read whole; no campaign text or episode file comes near this size.
constexpr std::uintmax_t MaxInputBytes = std::uintmax_t{64} << 20;

// Reads an input file whole, refusing folders, devices and pipes (which never end) and files past
// the cap, each with a message naming the file.
bool ReadInput(const std::string& path, std::string& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code code;
  // With an error code passed, a missing or unreachable path is reported through status and code
  // instead of an exception.
  const fs::file_status status = fs::status(path, code);
  if (fs::is_directory(status)) {
    error = path + " is a folder, not a file";
    return false;
  }
  // The existence test lets a missing file go on to the "cannot read" message instead of being
  // called irregular.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    error = path + " is not a regular file";
    return false;
  }
  const std::uintmax_t size = fs::exists(status) ? fs::file_size(path, code) : 0;
  // The cap itself is allowed: 64 << 20 is 67,108,864 bytes, and refusal starts one byte above.
  if (!code && size > MaxInputBytes) {
    error = path + " is larger than 64 MB";
    return false;
  }
  if (!fs::exists(status) || code || !platform::ReadWholeFile(path, out)) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

std::string KindName(std::int32_t kind) {
  static constexpr const char* Names[EnemyKindCount] = {"F16", "A10", "CC", "T80", "CRZ", "BOT"};
  // 2 gives "CC", while 9 gives "9" and -1 gives "-1", so an unknown code survives a round trip
  // through the text.
  return kind >= 0 && kind < EnemyKindCount ? Names[kind] : std::to_string(kind);
}

}  // namespace

// Missions are added to those already in the episode. After a failure it still holds what was read
// up to then, so callers should drop it when the result is false.
bool ParseEpisodeText(std::string_view text, Episode& episode, EpisodeTextError& error) {
  return Parser(text, episode, error).Run();
}

std::string FormatEpisodeText(const Episode& episode) {
  std::string out = "# Korvathel episode: one block per mission, played from the top.\n";
  for (const Mission& m : episode.missions) {
    out += "\nmission " + Quote(m.name) + "\n";
    // The details break after each line feed so the briefing reads as it will show.
    out += "  details ";
    std::size_t start = 0;
    bool first = true;
    // The test comes last so that empty details still write one "", since the parser requires a
    // text after the keyword.
    do {
      std::size_t end = m.details.find('\n', start);
      // The line feed stays with the piece it ends: "a\nb" is written as "a\n" and "b", which
      // TextField joins back unchanged.
      end = end == std::string::npos ? m.details.size() : end + 1;
      if (!first) out += "\n          ";
      out += Quote(std::string_view(m.details).substr(start, end - start));
      first = false;
      start = end;
    } while (start < m.details.size());
    out += "\n";
    out += "  floor " + Quote(m.floorTexture) + "\n";
    out += "  sky " + Quote(m.skyTexture) + "\n";
    out += "  skin " + Quote(m.chopperSkin) + "\n";
    out += "  music " + Quote(m.music) + "\n";
    out += "  landmarks " + Quote(m.landmarkModel) + " count " + std::to_string(m.landmarkCount) + " scale " +
           Number(m.landmarkMinScale) + " " + Number(m.landmarkMaxScale) + " rotation " +
           Number(m.landmarkRotation) + "\n";
    // The index is always written, which keeps the parser from deriving one and preserves a stored
    // index that does not match the colour.
    out += "  fog colour " + Hex32(m.fogColor) + " index " + std::to_string(m.fogColorIndex) + " density " +
           Number(m.fogDensity) + "\n";
    out += "  altitude " + std::to_string(m.altitude) + "\n";
    for (const EnemyPlacement& p : m.enemies) {
      out += "  enemy " + KindName(p.type) + " " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + "\n";
    }
    out += "end\n";
  }
  return out;
}

bool CompileEpisodeText(const std::string& textPath, const std::string& episodePath, std::string& error) {
  std::string text;
  if (!ReadInput(textPath, text, error)) return false;
  Episode episode;
  EpisodeTextError textError;
  if (!ParseEpisodeText(text, episode, textError)) {
    // The path:line: message form is one that many editors and build tools can jump to.
    error = textPath + ":" + std::to_string(textError.line) + ": " + textError.message;
    return false;
  }
  std::string target;
  if (!platform::ResolveOutputFile(episodePath, textPath, target, error)) return false;
  const EpisodeSaveResult saved = SaveEpisode(target, episode);
  if (!saved.ok) {
    error = episodePath + ": " + saved.message;
    return false;
  }
  return true;
}

bool DecompileEpisode(const std::string& episodePath, const std::string& textPath, std::string& error) {
  std::string bytes;
  if (!ReadInput(episodePath, bytes, error)) return false;
  Episode episode;
  const EpisodeLoadResult loaded =
      ParseEpisode(std::as_bytes(std::span(bytes.data(), bytes.size())), episode);
  if (!loaded.Ok()) {
    error = episodePath + ": " + loaded.message;
    return false;
  }
  const std::string text = FormatEpisodeText(episode);
  // A text path of "-" sends the text to standard output and skips the output file steps below.
  if (textPath == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
  }
  std::string target, writeError;
  if (!platform::ResolveOutputFile(textPath, episodePath, target, error)) return false;
  if (!platform::WriteFileAtomically(target, std::string_view(text), &writeError)) {
    error = "cannot write " + textPath + ": " + writeError;
    return false;
  }
  return true;
}
