// The engine's HTML log: a page of nested bullet lists (banners, groups, items, labelled values)
// that a browser shows. Every record is flushed at once, so the file is complete up to the last
// call even when the process dies. Writing while the log is closed does nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class VYR;

class vyrLog {
 public:
  // Opens a document in the user's viewer; returns false when there is none.
  using ViewerOpener = std::function<bool(const std::string& path)>;

  vyrLog();
  virtual ~vyrLog();
  vyrLog(const vyrLog&) = delete;
  vyrLog& operator=(const vyrLog&) = delete;

  // Remembers the file name and resets the depth; opens nothing.
  void SetFile(const char* name);
  // Replaces the file with the page head (and the generator header when asked). A file that
  // cannot be created leaves the log closed and silent.
  void Open(const char* title, bool writeHeader);
  // Writes the closing tags and closes the file. After a failed run (run state 2) the file is
  // then shown in the user's viewer so the player sees what went wrong.
  void Close(int runState);
  bool IsOpen() const;
  // Why the last Open left the log closed (the system's text), or why a write stopped it; empty
  // while it works.
  std::string FailureText() const;
  // True once a write failed (a full disk, a file size limit): the log stays closed from then on.
  bool Stopped() const;

  void Banner(std::string_view text);
  void Item(std::string_view text);
  // Item, group and banner texts may carry the program's own formatting (bold, font colours and
  // sizes, entities); any other markup in them is written as text (SanitizeLogMarkup).
  // Formats into at most 511 characters, then writes the item.
  void Itemf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void BeginGroup(std::string_view title);
  void EndGroup();
  std::uint16_t Depth() const;

  // Labelled values: one item made of the label (which carries its own separator) and the value.
  void ValueUnsigned(std::string_view label, std::uint32_t value);
  void ValueInt(std::string_view label, std::int32_t value);
  void ValueReal(std::string_view label, double value);
  void ValueBool(std::string_view label, bool value);
  // The text is data (a file name, a device name, an exception's message): it is escaped whole.
  void ValueText(std::string_view label, std::string_view text);
  void Value64(std::string_view label, std::int64_t value);
  void ValueAddress(std::string_view label, const void* address);
  void ValueBytes(std::string_view label, std::uint32_t bytes);

  // The "Exception Information:" block naming the exception's class in words.
  void Exception(const std::exception& e);

  // Runs `work` while holding the log's lock, so that a multi-record block written by one thread
  // (a group with its items) is not split by records of another thread.
  void Atomically(const std::function<void()>& work);

  // Replaces how Close shows the log after a failed run (tests record the call instead).
  void SetViewerOpener(ViewerOpener opener);

 private:
  void WriteRaw(std::string_view text);
  void Stop(int error);

  const char* fileName_ = nullptr;
  std::uint16_t depth_ = 0;
  std::FILE* stream_ = nullptr;
  ViewerOpener viewer_;
  std::string failure_;
  bool stopped_ = false;
  // Keeps each record (and each Atomically block) whole when the main thread and the scene
  // loader write at the same time. Recursive so a block may write records.
  mutable std::recursive_mutex lock_;
};

// A group of the log that ends when the object goes, on every way out of its scope, so a group
// cannot be left open by an early return or an exception. End closes it sooner. With no log
// (nullptr) it writes nothing.
class vyrLogGroup {
 public:
  vyrLogGroup(vyrLog& log, std::string_view title) : vyrLogGroup(&log, title) {}
  vyrLogGroup(vyrLog* log, std::string_view title) : log_(log) {
    if (log_) log_->BeginGroup(title);
  }
  ~vyrLogGroup() { End(); }
  vyrLogGroup(const vyrLogGroup&) = delete;
  vyrLogGroup& operator=(const vyrLogGroup&) = delete;

  void End() {
    if (log_) log_->EndGroup();
    log_ = nullptr;
  }

 private:
  vyrLog* log_;
};

// The log's real-number format: up to six significant digits, no trailing zeros, and exponents
// of at least three digits ("1e+006"), as the log has always written them.
std::string FormatLogReal(double value);
// "ValueBytes" text: decimal thresholds, binary divisors ("0.977539 KiloBytes" for 1001).
std::string FormatByteCount(std::uint32_t bytes);
// "hh:mm:ss AM on mm/dd/yyyy" on the 12-hour clock: midnight is "12:00:00 AM", noon "12:00:00 PM".
std::string FormatTimeStamp(const std::tm& time);
// Text from outside the program (file names, reasons) made safe to write into an item: the HTML
// characters &, <, > and " become their entities.
std::string EscapeHtml(std::string_view text);
// A record's text as the log writes it: the formatting the program itself puts into its lines (<b>,
// <font> with colour and size, <br />, entities) is kept; any other tag, a stray < or >, and an &
// that starts no entity are escaped, so that no text from a file, a device or an exception can put
// markup or script into the page.
std::string SanitizeLogMarkup(std::string_view text);
// The time stamp of the current local time.
std::string CurrentTimeStamp();
