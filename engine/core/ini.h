// The settings file: an INI file of sections and keys read with defaults and written in place.
// Names match without regard to letter case; a missing file, section or key reads as the default;
// a write creates what is missing and keeps every other line. Each write replaces the file
// atomically, so a crash leaves the old or the new settings, never a mix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VYR;

class vyrINI {
 public:
  vyrINI() = default;
  virtual ~vyrINI() = default;

  // The caller keeps the name alive. With no name, reads give their defaults and writes do nothing.
  void SetFile(const char* name);
  const char* GetFile() const { return fileName_; }

  // Optional minus sign and decimal digits; a value without digits reads as 0.
  int ReadInt(const char* section, const char* key, int defaultValue) const;
  bool ReadBool(const char* section, const char* key, bool defaultValue) const;
  // At most 18 characters of the value are converted.
  double ReadReal(const char* section, const char* key, double defaultValue) const;
  // Copies at most size - 1 characters. A missing or empty value copies the default and gives false.
  bool ReadText(char* buffer, std::size_t size, const char* section, const char* key,
                const char* defaultValue) const;
  // ReadText with room for 253 characters.
  std::string ReadString(const char* section, const char* key, const char* defaultValue) const;

  // Each returns 1 when the file was written, 0 when it was not (no file name, a name or value
  // that would break the file's lines, or a file that could not be read or replaced).
  int WriteText(const char* section, const char* key, const char* value);
  int WriteInt(const char* section, const char* key, int value);
  int WriteReal(const char* section, const char* key, double value);

  // One key to set by WriteValues.
  struct Setting {
    std::string section, key, value;
  };
  static Setting IntSetting(std::string section, std::string key, int value);
  // Sets every key in one replacement of the file, so that a crash leaves all of them old or all of
  // them new. 1 when written; 0, with the reason in `error`, when nothing was (a refused name or value
  // refuses the whole set).
  int WriteValues(const std::vector<Setting>& settings, std::string* error = nullptr);

 private:
  const char* fileName_ = nullptr;
};

namespace ini {
// The value of section/key in INI text, trimmed and without enclosing quotes; nullopt when absent.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key);
// The INI text with section/key set to value, every other line kept as it was.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value);
// "%f" without the locale's decimal comma.
std::string FormatReal(double value);
// The leading number of a text as the C library's atof reads it, without the locale.
double ParseReal(std::string_view text);
// Optional sign and decimal digits, wrapping like the 32-bit profile functions.
int ParseInt(std::string_view text);
}  // namespace ini
