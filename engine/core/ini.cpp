// The settings file reader and writer.
#include "engine/core/ini.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/ascii.h"
#include "platform/system/atomic_file.h"
#include "platform/system/files.h"

namespace {

// A settings file is a few kilobytes; anything far larger is not one and is left alone.
constexpr std::size_t MaxFileSize = 4u << 20;
// Holds 18 characters and the terminator, so a longer number is cut before it is parsed:
// 3.14159265358979323846 is read as 3.1415926535897932.
constexpr std::size_t RealBufferSize = 19;
constexpr std::size_t StringBufferSize = 254;

// Both views point into the text that was split, so a Line is valid only while that text lives
// unchanged.
struct Line {
  std::string_view text;    // without the line break
  std::string_view ending;  // "\n", "\r\n" or empty for a last line without one
};

// Joining text and ending of all the lines gives back the input byte for byte, which SetValue
// relies on to keep untouched lines as they were. A final line break adds no empty line:
// "a\r\nb\n" gives "a" with "\r\n" and "b" with "\n".
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back({text.substr(pos), {}});
      break;
    }
    std::size_t end = nl;
    // The test against pos keeps an empty line from looking at the character before its own start.
    if (end > pos && text[end - 1] == '\r') --end;
    lines.push_back({text.substr(pos, end - pos), text.substr(end, nl + 1 - end)});
    pos = nl + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // A missing bracket is tolerated and anything after it is ignored: both "[video" and "[ video ]
  // main" give "video".
  const std::size_t close = line.find(']');
  if (close != std::string_view::npos) line = line.substr(0, close);
  return Trim(line);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// The key and value of a "key=value" line; comments and other lines give nullopt.
std::optional<KeyLine> SplitKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  // The first equals sign splits the line, so a value may contain more of them: "path=a=b" has the
  // key "path" and the value "a=b".
  const std::size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1))};
}

// Removes one matching pair only. Trimming comes first, so quotes are the way to keep outer blanks
// in a value. The size test stops a lone quote from counting as both ends, and mismatched quotes
// stay.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// With the mark left in place, a section header on the first line would not begin with '[' and its
// keys would not be found.
std::string_view SkipBom(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Reads the settings file. A missing file is empty text; false when it exists but cannot be read
// or is not plausibly a settings file.
bool LoadFile(const char* name, std::string& text) {
  const platform::ReadStatus status = platform::ReadFileBounded(name, MaxFileSize, text);
  if (status == platform::ReadStatus::Missing) text.clear();
  return status == platform::ReadStatus::Ok || status == platform::ReadStatus::Missing;
}

// Reads the whole file again on each call, so a change on disk shows at the next read. An
// unreadable file, a missing key and a null argument all give nullopt, which the readers turn into
// their default.
std::optional<std::string> ReadValue(const char* fileName, const char* section, const char* key) {
  if (!fileName || !section || !key) return std::nullopt;
  std::string text;
  if (!LoadFile(fileName, text)) return std::nullopt;
  return ini::FindValue(text, section, key);
}

// The size must be at least 1, since size - 1 would wrap at zero; ReadText checks this before
// calling.
void CopyTruncated(char* buffer, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

namespace ini {

// The first matching key wins. Each header sets inSection afresh, so a section that appears twice
// is searched in both places.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  bool inSection = false;
  for (const Line& line : SplitLines(SkipBom(text))) {
    if (const auto name = SectionName(line.text)) {
      inSection = platform::EqualIgnoringAsciiCase(*name, section);
      continue;
    }
    if (!inSection) continue;
    // A key with nothing after the equals sign also ends the search and gives an empty string,
    // which is distinct from nullopt here although the vyrINI readers treat both as absent.
    if (const auto kv = SplitKeyLine(line.text); kv && platform::EqualIgnoringAsciiCase(kv->key, key)) {
      return std::string(Unquote(kv->value));
    }
  }
  return std::nullopt;
}

// Works in two passes: the first finds the section, its last non-blank line and the key; the
// second copies the lines and either replaces the key's line, inserts a new one after the last
// content, or appends a whole section. Where a key is repeated, only the first is changed, and
// that is the one FindValue reads.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value) {
  // The difference in length is the size of the mark, 3 or 0, so the mark is carried over exactly
  // when it was there.
  const std::string_view bom = text.substr(0, text.size() - SkipBom(text).size());
  const std::vector<Line> lines = SplitLines(SkipBom(text));
  // New lines follow the file's own line breaks.
  const std::string_view newline = (text.find("\r\n") != std::string_view::npos) ? "\r\n" : "\n";

  std::optional<std::size_t> sectionLine;  // the "[section]" line
  // Inserting here rather than at the section's end keeps the blank lines before the next header.
  // Adding y=2 to [a] in "[a]\nx=1\n\n[b]\n" gives "[a]\nx=1\ny=2\n\n[b]\n".
  std::optional<std::size_t> lastContent;  // last non-blank line of the section
  std::optional<std::size_t> keyLine;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size() && !keyLine; ++i) {
    if (const auto name = SectionName(lines[i].text)) {
      // A key found only in a later duplicate is therefore added to the first section, where
      // FindValue meets it first.
      if (inSection) break;  // the section ended; a later duplicate section is not ours
      inSection = platform::EqualIgnoringAsciiCase(*name, section);
      // Starting lastContent at the header lets an empty section receive its key directly below
      // it.
      if (inSection) sectionLine = lastContent = i;
      continue;
    }
    if (!inSection) continue;
    if (!Trim(lines[i].text).empty()) lastContent = i;
    if (const auto kv = SplitKeyLine(lines[i].text); kv && platform::EqualIgnoringAsciiCase(kv->key, key))
      keyLine = i;
  }

  std::string out(bom);
  // Writes no blanks around the equals sign, so setting width to 800 turns "Width = 640" into
  // "Width=800".
  const auto keyValue = [&](std::string_view k) {
    std::string s(k);
    s += '=';
    s += value;
    return s;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (keyLine && i == *keyLine) {
      // Keep the key's own spelling and the line's break.
      out += keyValue(SplitKeyLine(lines[i].text)->key);
      out += lines[i].ending.empty() ? newline : lines[i].ending;
      continue;
    }
    out += lines[i].text;
    if (!keyLine && lastContent && i == *lastContent) {
      // A last line without a break needs one here, or the new key would run on from its text.
      out += lines[i].ending.empty() ? newline : lines[i].ending;
      out += keyValue(key);
      out += newline;
      continue;
    }
    out += lines[i].ending;
  }
  // With no section found, the loop above has copied the text unchanged. The two tests end an
  // unfinished last line and leave one blank line before the header: "x=1" becomes
  // "x=1\n\n[a]\nk=v\n", while empty text gets neither break.
  if (!sectionLine) {
    if (!out.empty() && out.back() != '\n') out += newline;
    if (!lines.empty() && !Trim(lines.back().text).empty()) out += newline;
    out += '[';
    out += section;
    out += ']';
    out += newline;
    out += keyValue(key);
    out += newline;
  }
  return out;
}

std::string FormatReal(double value) {
  // The longest finite double needs 317 characters in this form: a sign, 309 digits, the point and
  // six decimals.
  char buffer[512];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0.000000";
  return std::string(buffer, end);
}

double ParseReal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are taken off by hand
  // first.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value = 0.0;
  // Conversion stops at the first character that does not belong to the number, so "1.5abc" gives
  // 1.5.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow; atof gives infinity or zero.
    std::size_t digitsBeforeExponent = 0;
    while (digitsBeforeExponent < text.size() && text[digitsBeforeExponent] != 'e' &&
           text[digitsBeforeExponent] != 'E') {
      ++digitsBeforeExponent;
    }
    // The sign of the exponent tells the two cases apart: "1e-999" gives 0 and "1e999" gives
    // infinity.
    const bool tiny = digitsBeforeExponent + 1 < text.size() && text[digitsBeforeExponent + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

int ParseInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // Unsigned arithmetic makes overflow wrap, where a signed int would be undefined: "4294967297"
  // gives 1. Negating the same way also reaches the lowest int, "-2147483648".
  std::uint32_t value = 0;
  // The first character that is not a digit ends the number, so "12px" gives 12 and "0x10" gives
  // 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

}  // namespace ini

void vyrINI::SetFile(const char* name) {
  fileName_ = name;
}

// The default stands in for an absent or empty value only. Text that is present but has no digits,
// such as "abc", gives 0 instead.
int vyrINI::ReadInt(const char* section, const char* key, int defaultValue) const {
  const auto value = ReadValue(fileName_, section, key);
  if (!value || value->empty()) return defaultValue;
  return ini::ParseInt(*value);
}

// The value is read as a number, so "2" and "-1" are true, while the word "true" has no digits and
// reads as false.
bool vyrINI::ReadBool(const char* section, const char* key, bool defaultValue) const {
  return ReadInt(section, key, defaultValue ? 1 : 0) != 0;
}

// The default makes the same trip through text as a stored value, so it comes back rounded to six
// decimals: 0.12345678 returns as 0.123457.
double vyrINI::ReadReal(const char* section, const char* key, double defaultValue) const {
  const std::string fallback = ini::FormatReal(defaultValue);
  char buffer[RealBufferSize];
  ReadText(buffer, sizeof(buffer), section, key, fallback.c_str());
  return ini::ParseReal(buffer);
}

bool vyrINI::ReadText(char* buffer, std::size_t size, const char* section, const char* key,
                      const char* defaultValue) const {
  // This is the one case in which the buffer is left untouched; on every other path it ends up
  // terminated.
  if (!buffer || size == 0) return false;
  const auto value = ReadValue(fileName_, section, key);
  if (!value || value->empty()) {
    CopyTruncated(buffer, size, defaultValue ? defaultValue : "");
    return false;
  }
  CopyTruncated(buffer, size, *value);
  return true;
}

std::string vyrINI::ReadString(const char* section, const char* key, const char* defaultValue) const {
  char buffer[StringBufferSize];
  ReadText(buffer, sizeof(buffer), section, key, defaultValue);
  return buffer;
}

// A null value is written as an empty one, after which the readers give their defaults for that
// key.
int vyrINI::WriteText(const char* section, const char* key, const char* value) {
  if (!section || !key) return 0;
  return WriteValues({Setting{section, key, value ? value : ""}});
}

vyrINI::Setting vyrINI::IntSetting(std::string section, std::string key, int value) {
  return Setting{std::move(section), std::move(key), std::to_string(value)};
}

// Every setting is checked before the file is read, and all changes are made in memory before the
// single write, so a refusal at any point leaves the file alone. On success the error text is not
// touched.
int vyrINI::WriteValues(const std::vector<Setting>& settings, std::string* error) {
  const auto refuse = [error](const std::string& why) {
    if (error) *error = why;
    return 0;
  };
  if (!fileName_) return refuse("no settings file is named");
  for (const Setting& s : settings) {
    // Names are compared and written trimmed, because the reading side trims names before it
    // matches them.
    const std::string_view sectionName = Trim(s.section);
    const std::string_view keyName = Trim(s.key);
    // A name or value that would break the line structure could plant other keys; refuse it.
    if (sectionName.empty() || keyName.empty() || HasLineBreak(s.section) || HasLineBreak(s.key) ||
        HasLineBreak(s.value) || sectionName.find(']') != std::string_view::npos ||
        keyName.find('=') != std::string_view::npos || keyName.front() == '[' || keyName.front() == ';') {
      return refuse("the setting [" + s.section + "] " + s.key + " cannot be written to an INI file");
    }
  }
  std::string content;
  // A missing file loads as empty text and is created by the write. An unreadable one must stop
  // here, or it would be replaced by a file holding just these settings.
  if (!LoadFile(fileName_, content))
    return refuse(std::string(fileName_) + " cannot be read, or is larger than a settings file can be");
  // Each step works on the result of the one before, so when the same key is given twice the later
  // value stays.
  for (const Setting& s : settings) content = ini::SetValue(content, Trim(s.section), Trim(s.key), s.value);
  std::string why;
  if (!platform::WriteFileAtomically(fileName_, std::string_view(content), &why)) return refuse(why);
  return 1;
}

int vyrINI::WriteInt(const char* section, const char* key, int value) {
  return WriteText(section, key, std::to_string(value).c_str());
}

int vyrINI::WriteReal(const char* section, const char* key, double value) {
  return WriteText(section, key, ini::FormatReal(value).c_str());
}
