// The .x check's word readers: the text form split as assimp's reader splits it and the binary form
// token by token, both fed to the object model, and the verdict on the counts and constructs they met.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/gfx/xfile_local.h"
#include "platform/system/byte_io.h"

namespace platform::gfx::xfile {

namespace {

// How many characters at the start of `word` assimp's float reader takes for a number: a sign, then
// "nan", "inf" or "infinity" in any case, or digits, a point and digits (at least one digit in all) and
// an exponent. Zero when it takes none.
std::size_t NumberLength(std::string_view word) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
  const auto named = [&](std::string_view name) {
    return word.size() - i >= name.size() &&
           std::equal(name.begin(), name.end(), word.begin() + std::ptrdiff_t(i),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  };
  if (named("nan")) return i + 3;
  if (named("infinity")) return i + 8;
  if (named("inf")) return i + 3;
  std::size_t digits = 0;
  while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
  if (i < word.size() && word[i] == '.') {
    ++i;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i;
  }
  return i;
}

// Reads a text file as assimp's reader splits it: whitespace and the characters ;,{} end a word, a
// comment starts with # or // where a word could start, a number is a whole word (the reader wants a
// separator right after every number it reads), and quotes are ordinary characters except for the
// string a few templates open with. The reader passes over the rest of the header's line.
void ScanText(std::span<const std::uint8_t> b, NumberScan& scan) {
  BlockNames blocks;
  std::size_t at = HeaderBytes;
  while (at < b.size() && b[at] != '\n' && b[at] != '\r') ++at;
  ++at;
  const auto isDelimiter = [](std::uint8_t c) { return c == ';' || c == ',' || c == '{' || c == '}'; };
  // Whitespace and comments, as the reader skips them before every word.
  const auto skipSpace = [&] {
    while (at < b.size()) {
      if (std::isspace(b[at])) {
        ++at;
      } else if (b[at] == '#' || (b[at] == '/' && at + 1 < b.size() && b[at + 1] == '/')) {
        while (at < b.size() && b[at] != '\n') ++at;
      } else {
        break;
      }
    }
  };
  for (skipSpace(); at < b.size(); skipSpace()) {
    const std::uint8_t c = b[at];
    if (c == '{' || c == '}' || c == ';' || c == ',') {
      if (c == '{') blocks.Open();
      if (c == '}') blocks.Close(scan);
      if (c == ';' || c == ',') blocks.Separator(static_cast<char>(c));
      ++at;
      continue;
    }
    if (c == '"' && blocks.ExpectsString()) {
      // The string runs to the next quote, on whatever line, and a ';' must follow at once; otherwise the
      // reader gives up on the file, and the quote is read on as part of a word.
      const std::size_t close =
          std::size_t(std::find(b.begin() + std::ptrdiff_t(at) + 1, b.end(), '"') - b.begin());
      if (close + 1 < b.size() && b[close + 1] == ';') {
        if (std::any_of(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(close),
                        [](std::uint8_t x) { return x == '{' || x == '}'; }))
          scan.braceInString = true;
        blocks.String();
        at = close + 2;
        continue;
      }
    }
    std::size_t end = at;
    while (end < b.size() && !std::isspace(b[end]) && !isDelimiter(b[end])) ++end;
    const std::string_view word(reinterpret_cast<const char*>(&b[at]), end - at);
    // Values some exporters write for a float that is not a number; the reader takes them for zero, and
    // skips one character more after "1.#IND00", which must not be a brace.
    const bool undefined = word == "-1.#IND00" || word == "1.#IND00" || word == "1.#QNAN0";
    const std::size_t length = undefined ? word.size() : NumberLength(word);
    if (length == 0 || length < word.size()) {
      const std::string_view rest = word.substr(length);
      if (length > 0 && (rest[0] == '#' || rest.substr(0, 2) == "//")) scan.numberIntoComment = true;
      blocks.Word(std::string(word));
      at = end;
      continue;
    }
    if (word == "1.#IND00" && end < b.size() && (b[end] == '{' || b[end] == '}'))
      scan.numberIntoComment = true;
    // Digits only, right before a comma and a digit: one float with a decimal comma where floats are read.
    const bool joinsNext = std::isdigit(static_cast<unsigned char>(word.back())) &&
                           word.find_first_of(".eE") == std::string_view::npos && end + 1 < b.size() &&
                           b[end] == ',' && std::isdigit(b[end + 1]);
    at = end;
    skipSpace();
    if (at >= b.size() || (b[at] != ';' && b[at] != ',')) {
      // Without a separator the reader fails where it wants a number, so this can only be a name.
      blocks.Word(std::string(word));
      continue;
    }
    ++at;
    const bool integer =
        !undefined && std::all_of(word.begin() + (word[0] == '-' || word[0] == '+'), word.end(),
                                  [](char x) { return std::isdigit(static_cast<unsigned char>(x)); });
    const std::string number(undefined ? std::string_view("0") : word.substr(0, 64));
    blocks.Number(std::strtod(number.c_str(), nullptr), integer, joinsNext);
    if (integer && word[0] != '-') {
      std::uint64_t value = 0;
      for (std::size_t i = (word[0] == '+' ? 1 : 0); i < word.size() && value < (1ull << 40); ++i) {
        value = value * 10 + std::uint64_t(word[i] - '0');
      }
      blocks.Integer(value, scan);
    } else {
      // Floats, and negative integers, which the reader turns into counts too large to allocate.
      ++scan.numbers;
    }
  }
  blocks.Finish(scan);
}

void ScanBinary(std::span<const std::uint8_t> b, NumberScan& scan) {
  const bool doubles = std::memcmp(&b[12], "0064", 4) == 0;
  BlockNames blocks;
  ByteReader in(b.subspan(HeaderBytes));
  while (!in.AtEnd()) {
    std::uint16_t token;
    if (!in.U16(token)) return void(scan.ok = false);
    switch (token) {
      case 1:    // name
      case 2: {  // string, then its terminator
        std::uint32_t length;
        const std::uint8_t* p;
        if (!in.U32(length) || !in.Bytes(length, p) || (token == 2 && !in.Skip(2)))
          return void(scan.ok = false);
        if (token == 1) blocks.Word(std::string(reinterpret_cast<const char*>(p), length));
        break;
      }
      case 3: {  // one integer
        std::uint32_t value;
        if (!in.U32(value)) return void(scan.ok = false);
        blocks.Number(value, true);
        blocks.Integer(value, scan);
        break;
      }
      case 5:  // GUID
        if (!in.Skip(16)) return void(scan.ok = false);
        break;
      case 6:    // integer list
      case 7: {  // float list
        std::uint32_t count;
        const std::size_t width = token == 6 ? 4 : (doubles ? 8 : 4);
        if (!in.U32(count) || !in.Fits(count, width)) return void(scan.ok = false);
        // The whole list is there, so the reads of its items cannot fail.
        if (token == 6) {
          for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t value;
            in.U32(value);
            blocks.Number(value, true);
            blocks.Integer(value, scan);
          }
        } else {
          scan.numbers += count;
          in.Skip(std::size_t(count) * width);
        }
        break;
      }
      case 10:
        blocks.Open();
        break;
      case 11:
        blocks.Close(scan);
        break;
      default:
        // Punctuation and the words of template definitions carry no data.
        if (!((token >= 12 && token <= 20) || (token >= 31 && token <= 53))) return void(scan.ok = false);
        break;
    }
  }
}

}  // namespace

bool CountsArePlausible(std::span<const std::uint8_t> plain, std::string* error) {
  NumberScan scan;
  if (std::memcmp(&plain[8], "bin ", 4) == 0) {
    ScanBinary(plain, scan);
  } else {
    scan.floor = 1u << 20;
    ScanText(plain, scan);
  }
  if (!scan.ok) return SetError(error, "damaged .x token stream"), false;
  if (scan.numberIntoComment) return SetError(error, "a number that runs into a comment mark"), false;
  if (scan.braceInString) return SetError(error, "a brace inside a quoted string"), false;
  if (scan.emptyMaterialList) return SetError(error, "a material list that holds no material"), false;
  if (scan.faceWithoutCorners) return SetError(error, "a mesh face without corners"), false;
  if (scan.weightPastTheVertices)
    return SetError(error, "a skin weight for a vertex the mesh does not have"), false;
  if (!scan.negativeCountIn.empty())
    return SetError(error, "a negative count or index in " + scan.negativeCountIn), false;
  const std::uint64_t limit = std::max(scan.numbers + 16, scan.floor);
  for (const auto& [value, name] : scan.integers) {
    if (value > limit) {
      SetError(error,
               "implausible count " + std::to_string(value) + " in " + (name.empty() ? "a reference" : name));
      return false;
    }
  }
  return true;
}

}  // namespace platform::gfx::xfile
