// The HTML log: the page head, the records and their indentation, and the value formats.
#include "engine/core/log.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/core/errors.h"
#include "platform/system/process.h"

namespace {

constexpr std::size_t MaxFormattedItem = 511;

std::string Spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

}  // namespace

// The extra digits are added by hand because the C library's %g writes at least two exponent
// digits.
std::string FormatLogReal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%g", value);
  std::string text = buffer;
  // Widen the exponent to three digits: "1e+06" becomes "1e+006".
  const std::size_t e = text.find_first_of("eE");
  // Values without an exponent, among them "inf" and "nan", pass through unchanged.
  if (e != std::string::npos && e + 1 < text.size()) {
    const std::size_t digits = e + 2;  // after the sign
    // For "1e+06" the digits start at index 3 and number 2, so one zero goes in at 3; "1e+100"
    // already has three and stays.
    const std::size_t count = text.size() - digits;
    if (count < 3) text.insert(digits, 3 - count, '0');
  }
  return text;
}

// The largest unit is tested first, and each limit is exclusive: 1000 gives "1000 Bytes", 1000000
// gives "976.562 KiloBytes" and 1000001 gives "0.953675 MegaBytes".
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
  // std::tm counts months from 0 and years from 1900, so month 0 of year 124 is written as 01 and
  // 2024.
  std::snprintf(buffer, sizeof(buffer), "%.2d:%.2d:%.2d %s on %.2d/%.2d/%d", hour, time.tm_min, time.tm_sec,
                half, time.tm_mon + 1, time.tm_mday, time.tm_year + 1900);
  return buffer;
}

// Callers apply this themselves, since Item, Banner and the groups write their text as it is,
// markup included. Going one character at a time keeps the ampersand of an entity just added from
// being escaped again.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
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
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string CurrentTimeStamp() {
  // std::localtime shares one buffer between callers; this keeps the copy whole.
  static std::mutex localTimeLock;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  {
    std::lock_guard guard(localTimeLock);
    // If the conversion fails, local stays all zero and the stamp reads "12:00:00 AM on
    // 01/00/1900".
    if (const std::tm* t = std::localtime(&now)) local = *t;
  }
  return FormatTimeStamp(local);
}

vyrLog::vyrLog() : viewer_([](const std::string& path) { return platform::OpenWithViewer(path); }) {}

// Closes the file without the closing tags, which only Close writes, and shows no viewer.
vyrLog::~vyrLog() {
  if (stream_) std::fclose(stream_);
}

// A file that is already open goes on receiving records; the new name takes effect at the next
// Open. The pointer is kept, not the text, so the name must outlive its use here.
void vyrLog::SetFile(const char* name) {
  std::lock_guard guard(lock_);
  fileName_ = name;
  depth_ = 0;
}

void vyrLog::Open(const char* title, bool writeHeader) {
  std::lock_guard guard(lock_);
  // Opening again drops the earlier stream first, otherwise its handle would leak.
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!fileName_) return;
  stream_ = std::fopen(fileName_, "w");
  if (!stream_) return;
  std::string head = "<html>\n<head>\n  <title>";
  head += title ? title : "";
  head +=
      "</title>\n<style>\n"
      "  body { font-size: x-small; font-family: Verdana; }\n"
      "  .banner { font-size: 16px; font-weight: bold; }\n"
      "</style>\n<body>\n";
  WriteRaw(head);
  if (writeHeader) {
    // The group ends with this block, so later records start at the depth from before it. Its
    // calls lock again on this thread, which the recursive mutex allows.
    vyrLogGroup header(*this, "Quillbrook Log Generator");
    Item("QBLG Version 1.07");
    Item("Log Created at " + CurrentTimeStamp());
  }
}

void vyrLog::Close(int runState) {
  // The name is copied under the lock and the viewer started after its release, so a slow viewer
  // does not hold up other threads that use the log.
  std::string shown;
  {
    std::lock_guard guard(lock_);
    if (!stream_) return;
    WriteRaw("</body>\n</html>");
    std::fclose(stream_);
    stream_ = nullptr;
    if (runState == 2 && fileName_) shown = fileName_;
  }
  if (!shown.empty() && viewer_) viewer_(shown);
}

bool vyrLog::IsOpen() const {
  std::lock_guard guard(lock_);
  return stream_ != nullptr;
}

// Takes no lock itself, so callers must hold it. The flush hands each record to the system at
// once, which is what lets it survive a crash of the process.
void vyrLog::WriteRaw(std::string_view text) {
  if (!stream_) return;
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::fflush(stream_);
}

void vyrLog::Banner(std::string_view text) {
  std::lock_guard guard(lock_);
  if (!stream_) return;
  std::string line = "<br /><br /><span class=\"banner\">";
  line += text;
  line += "</span><br />\n<hr><br />\n";
  WriteRaw(line);
}

// Outside any group the text is a plain line with a break; inside one it is a list item, indented
// by depth + 4 blanks, so 5 in the outermost group.
void vyrLog::Item(std::string_view text) {
  std::lock_guard guard(lock_);
  if (!stream_) return;
  std::string line;
  if (depth_ == 0) {
    line.append(text);
    line += "<br />\n";
  } else {
    line = Spaces(depth_ + 4) + "<li>";
    line.append(text);
    line += "</li>\n";
  }
  WriteRaw(line);
}

void vyrLog::Itemf(const char* format, ...) {
  char buffer[MaxFormattedItem + 1];
  va_list args;
  va_start(args, format);
  // Longer output is cut to fit and still terminated. Formatting happens before the lock is taken
  // and even when the log is closed.
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  Item(buffer);
}

// The list is opened at depth + 2 blanks using the depth before the increment. EndGroup decrements
// first and so closes it at the same column: 2 for an outermost group, 3 for one inside it.
void vyrLog::BeginGroup(std::string_view title) {
  std::lock_guard guard(lock_);
  if (!stream_) return;
  std::string lines;
  if (depth_ == 0) {
    lines = "  <b>";
    lines += title;
    lines += "</b><br />\n  <ul>\n";
  } else {
    const std::string indent = Spaces(depth_ + 2);
    lines = indent + "<li><b>";
    lines += title;
    lines += "</b></li>\n" + indent + "<ul>\n";
  }
  ++depth_;
  WriteRaw(lines);
}

void vyrLog::EndGroup() {
  std::lock_guard guard(lock_);
  // An end without a matching begin is ignored; otherwise the unsigned depth would wrap from 0 to
  // 65535 and the next indent would be huge.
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
  line += text;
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
  // Declared before the group, so it is released after it, and the closing tag is still written
  // under the lock.
  std::lock_guard guard(lock_);
  vyrLogGroup block(*this, "Exception Information:");
  ValueText("Caught: ", e.what());
  ValueText("Type: ", ExceptionTypeName(e));
  Item(std::string("Extra: ") + ExceptionSentence(e));
}

// The guard releases the lock even if the work throws. The work must not wait for another thread
// that writes to this log, as that thread would be blocked here.
void vyrLog::Atomically(const std::function<void()>& work) {
  std::lock_guard guard(lock_);
  work();
}

// An empty function is allowed and turns the viewer off, since Close tests it before the call.
void vyrLog::SetViewerOpener(ViewerOpener opener) {
  std::lock_guard guard(lock_);
  viewer_ = std::move(opener);
}
