// The HTML log: the page head, the records and their indentation, and the value formats.
#include "engine/core/log.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/errors.h"
#include "platform/system/process.h"

namespace {

// Writes an HTML log one record at a time, flushing each so that the page on disk keeps up with
// the program. Text passes through a filter that keeps a small set of tags and entities and
// escapes other markup, then is indented by the current group depth and written. SetFile must name
// the file before Open, and records sent while no stream is open are dropped. The public calls
// that touch the stream or depth share one lock, which is taken again on the same thread by nested
// calls and so must be recursive.
constexpr std::size_t MaxFormattedItem = 511;

std::string Spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

bool IsAttributeValueChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '+' ||
         c == '-';
}

// The length of one of the program's own formatting tags at the start of `text`, or 0: bold,
// italics, line breaks, and font tags whose only attributes are a colour and a size.
std::size_t FormattingTagLength(std::string_view text) {
  for (const std::string_view fixed : {"<b>", "</b>", "<i>", "</i>", "</font>", "<br />"}) {
    if (text.starts_with(fixed)) return fixed.size();
  }
  constexpr std::string_view FontOpen = "<font";
  if (!text.starts_with(FontOpen)) return 0;
  std::size_t at = FontOpen.size();
  bool anyAttribute = false;
  // Each pass takes one space and one attribute, so a doubled space or an unknown attribute
  // rejects the whole tag. For <font color="#770000"> the position goes from 5 to 6, 13, 20 and
  // 21, where the closing bracket gives a length of 22.
  while (at < text.size() && text[at] == ' ') {
    ++at;
    const std::string_view rest = text.substr(at);
    const std::size_t name = rest.starts_with("color=\"") ? 7 : rest.starts_with("size=\"") ? 6 : 0;
    if (name == 0) return 0;
    at += name;
    const std::size_t valueStart = at;
    while (at < text.size() && IsAttributeValueChar(text[at])) ++at;
    // An empty value, a character outside the allowed set or a missing closing quote makes the tag
    // ordinary text, which the caller then escapes.
    if (at == valueStart || at >= text.size() || text[at] != '"') return 0;
    ++at;
    anyAttribute = true;
  }
  if (!anyAttribute || at >= text.size() || text[at] != '>') return 0;
  return at + 1;
}

// The length of a character entity at the start of `text` ("&amp;", "&#39;"), or 0.
std::size_t EntityLength(std::string_view text) {
  for (const std::string_view named : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;"}) {
    if (text.starts_with(named)) return named.size();
  }
  if (!text.starts_with("&#")) return 0;
  std::size_t at = 2;
  while (at < text.size() && at < 9 && text[at] >= '0' && text[at] <= '9') ++at;
  // At least one digit and a semicolon are required, and the scan stops after seven digits. For
  // "&#39;" it stops at index 4 and returns 5.
  return at > 2 && at < text.size() && text[at] == ';' ? at + 1 : 0;
}

// Whether a double quote becomes "&quot;" or is written as it is.
enum class Quotes { Kept, Escaped };

// Appends one character of text, as its entity where HTML gives it a meaning.
void AppendEscaped(std::string& out, char c, Quotes quotes) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += quotes == Quotes::Escaped ? "&quot;" : "\"";
      break;
    default:
      out += c;
  }
}

}  // namespace

std::string FormatLogReal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%g", value);
  std::string text = buffer;
  // Widen the exponent to three digits: "1e+06" becomes "1e+006".
  const std::size_t e = text.find_first_of("eE");
  if (e != std::string::npos && e + 1 < text.size()) {
    const std::size_t digits = e + 2;  // after the sign
    const std::size_t count = text.size() - digits;
    // An exponent that already has three digits, as in "1e+100", is left alone.
    if (count < 3) text.insert(digits, 3 - count, '0');
  }
  return text;
}

// The unit changes at powers of ten but the division uses powers of 1024, so values just past a
// limit come out below one: 1000 gives "1000 Bytes" and 1001 gives "0.977539 KiloBytes".
std::string FormatByteCount(std::uint32_t bytes) {
  if (bytes > 1000000000u) return FormatLogReal(bytes / 1073741824.0) + " GigaBytes";
  if (bytes > 1000000u) return FormatLogReal(bytes / 1048576.0) + " MegaBytes";
  if (bytes > 1000u) return FormatLogReal(bytes / 1024.0) + " KiloBytes";
  return std::to_string(bytes) + " Bytes";
}

std::string FormatTimeStamp(const std::tm& time) {
  // The 12-hour clock: 00:xx is 12 AM, 12:xx is 12 PM.
  const char* half = time.tm_hour >= 12 ? "PM" : "AM";
  int hour = time.tm_hour % 12;
  if (hour == 0) hour = 12;
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.2d:%.2d:%.2d %s on %.2d/%.2d/%d", hour, time.tm_min, time.tm_sec,
                half, time.tm_mon + 1, time.tm_mday, time.tm_year + 1900);
  return buffer;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) AppendEscaped(out, c, Quotes::Escaped);
  return out;
}

// Tags are recognised one by one and not checked for pairing. "<b>x</b> < 3" becomes "<b>x</b>
// &lt; 3".
std::string SanitizeLogMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::string_view rest = text.substr(at);
    std::size_t kept = 0;
    if (c == '<') kept = FormattingTagLength(rest);
    if (c == '&') kept = EntityLength(rest);
    if (kept > 0) {
      out.append(rest.substr(0, kept));
      at += kept;
      continue;
    }
    AppendEscaped(out, c, Quotes::Kept);
    ++at;
  }
  return out;
}

std::string CurrentTimeStamp() {
  // std::localtime shares one buffer between callers; this keeps the copy whole.
  static std::mutex localTimeLock;
  const std::time_t now = std::time(nullptr);
  // Zeroed so that a failed conversion still formats, as "12:00:00 AM on 01/00/1900".
  std::tm local{};
  {
    std::lock_guard guard(localTimeLock);
    if (const std::tm* t = std::localtime(&now)) local = *t;
  }
  return FormatTimeStamp(local);
}

vyrLog::vyrLog() : viewer_([](const std::string& path) { return platform::OpenWithViewer(path); }) {}

// Closes the stream only; the closing tags and the viewer belong to Close.
vyrLog::~vyrLog() {
  if (stream_) std::fclose(stream_);
}

// Keeps the pointer and not a copy, so the name must outlive its use here. A stream already open
// is unaffected until the next Open.
void vyrLog::SetFile(const char* name) {
  std::lock_guard guard(lock_);
  fileName_ = name;
  depth_ = 0;
}

void vyrLog::Open(const char* title, bool writeHeader) {
  std::lock_guard guard(lock_);
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  failure_.clear();
  if (!fileName_) return;
  // Mode "w" empties an existing file, so each successful Open starts a new page.
  stream_ = std::fopen(fileName_, "w");
  if (!stream_) {
    failure_ = std::generic_category().message(errno);
    return;
  }
  stopped_ = false;
  std::string head = "<html>\n<head>\n  <title>";
  head += title ? title : "";
  head +=
      "</title>\n<style>\n"
      "  body { font-size: x-small; font-family: Verdana; }\n"
      "  .banner { font-size: 16px; font-weight: bold; }\n"
      "</style>\n<body>\n";
  WriteRaw(head);
  if (writeHeader) {
    vyrLogGroup header(*this, "Quillbrook Log Generator");
    Item("QBLG Version 1.07");
    Item("Log Created at " + CurrentTimeStamp());
  }
}

void vyrLog::Close(int runState) {
  std::string shown;
  {
    std::lock_guard guard(lock_);
    if (!stream_) return;
    WriteRaw("</body>\n</html>");
    std::fclose(stream_);
    stream_ = nullptr;
    // The name is copied under the lock and the viewer started after its release, so that a slow
    // launch cannot block other threads' records. Only run state 2 asks for the viewer.
    if (runState == 2 && fileName_) shown = fileName_;
  }
  if (!shown.empty() && viewer_) viewer_(shown);
}

bool vyrLog::IsOpen() const {
  std::lock_guard guard(lock_);
  return stream_ != nullptr;
}

std::string vyrLog::FailureText() const {
  std::lock_guard guard(lock_);
  return failure_;
}

bool vyrLog::Stopped() const {
  std::lock_guard guard(lock_);
  return stopped_;
}

// Callers hold the lock.
void vyrLog::WriteRaw(std::string_view text) {
  if (!stream_) return;
  // Cleared first so that a value left by an earlier call is not blamed for this write; if the
  // write fails without setting errno, EIO stands in.
  errno = 0;
  const bool whole = std::fwrite(text.data(), 1, text.size(), stream_) == text.size();
  if (std::fflush(stream_) != 0 || !whole) Stop(errno != 0 ? errno : EIO);
}

// A log that cannot grow (a full disk, a file size limit) is closed where it stands and says so on
// the error output, the one place left to say it; the program goes on without it.
void vyrLog::Stop(int error) {
  std::fclose(stream_);
  stream_ = nullptr;
  stopped_ = true;
  failure_ = std::generic_category().message(error);
  std::fprintf(stderr, "The log %s stopped: %s. The program goes on without it.\n",
               fileName_ ? fileName_ : "", failure_.c_str());
  std::fflush(stderr);
}

void vyrLog::Banner(std::string_view text) {
  std::lock_guard guard(lock_);
  if (!stream_) return;
  std::string line = "<br /><br /><span class=\"banner\">";
  line += SanitizeLogMarkup(text);
  line += "</span><br />\n<hr><br />\n";
  WriteRaw(line);
}

void vyrLog::Item(std::string_view text) {
  std::lock_guard guard(lock_);
  if (!stream_) return;
  std::string line;
  const std::string safe = SanitizeLogMarkup(text);
  if (depth_ == 0) {
    line.append(safe);
    line += "<br />\n";
  } else {
    line = Spaces(depth_ + 4) + "<li>";
    line.append(safe);
    line += "</li>\n";
  }
  WriteRaw(line);
}

void vyrLog::Itemf(const char* format, ...) {
  // Longer text is cut at 511 characters. A tag cut in half no longer matches the filter and shows
  // as text.
  char buffer[MaxFormattedItem + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  Item(buffer);
}

void vyrLog::BeginGroup(std::string_view title) {
  std::lock_guard guard(lock_);
  if (!stream_) return;
  std::string lines;
  const std::string safe = SanitizeLogMarkup(title);
  if (depth_ == 0) {
    lines = "  <b>";
    lines += safe;
    lines += "</b><br />\n  <ul>\n";
  } else {
    const std::string indent = Spaces(depth_ + 2);
    lines = indent + "<li><b>";
    lines += safe;
    lines += "</b></li>\n" + indent + "<ul>\n";
  }
  // Opening tags are indented by the depth before this step and EndGroup lowers the depth before
  // indenting, so the two line up: a group opened at depth 1 has three spaces at both ends.
  ++depth_;
  WriteRaw(lines);
}

void vyrLog::EndGroup() {
  std::lock_guard guard(lock_);
  // An unmatched call at depth 0 is ignored, which keeps the depth from going below zero.
  if (!stream_ || depth_ == 0) return;
  --depth_;
  WriteRaw(Spaces(depth_ + 2) + "</ul>\n");
}

std::uint16_t vyrLog::Depth() const {
  std::lock_guard guard(lock_);
  return depth_;
}

void vyrLog::ValueUnsigned(std::string_view label, std::uint32_t value) {
  Item(std::string(label) + std::to_string(value));
}

void vyrLog::ValueInt(std::string_view label, std::int32_t value) {
  Item(std::string(label) + std::to_string(value));
}

void vyrLog::ValueReal(std::string_view label, double value) {
  Item(std::string(label) + FormatLogReal(value));
}

void vyrLog::ValueBool(std::string_view label, bool value) {
  Item(std::string(label) + (value ? "true" : "false"));
}

void vyrLog::ValueText(std::string_view label, std::string_view text) {
  std::string line(label);
  line += '"';
  // Escaped here because Item would let tags such as <b> through as formatting. Item leaves the
  // resulting entities alone, so "<b>" is stored as "&lt;b&gt;" and shown literally, not escaped
  // twice.
  line += EscapeHtml(text);
  line += '"';
  Item(line);
}

void vyrLog::Value64(std::string_view label, std::int64_t value) {
  Item(std::string(label) + std::to_string(value));
}

void vyrLog::ValueAddress(std::string_view label, const void* address) {
  // Widened with its sign, as a handle value would be.
  const auto bits = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(address));
  Value64(label, static_cast<std::int64_t>(bits));
}

void vyrLog::ValueBytes(std::string_view label, std::uint32_t bytes) {
  Item(std::string(label) + FormatByteCount(bytes));
}

void vyrLog::Exception(const std::exception& e) {
  // Held across the block so that no other thread's record lands among these lines.
  std::lock_guard guard(lock_);
  vyrLogGroup block(*this, "Exception Information:");
  ValueText("Caught: ", e.what());
  ValueText("Type: ", ExceptionTypeName(e));
  Item(std::string("Extra: ") + ExceptionSentence(e));
}

// Keeps several records together. The work may log through this object on the same thread, and the
// lock is released even if it throws.
void vyrLog::Atomically(const std::function<void()>& work) {
  std::lock_guard guard(lock_);
  work();
}

// An empty opener turns the viewer off, since Close tests it before calling.
void vyrLog::SetViewerOpener(ViewerOpener opener) {
  std::lock_guard guard(lock_);
  viewer_ = std::move(opener);
}
