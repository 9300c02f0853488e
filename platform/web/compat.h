// Included before every source of the browser build: what emscripten's C++ library lacks of C++20
// and the sources use.
#pragma once

#ifdef __cplusplus
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif

// Floating-point to_chars and from_chars, which emscripten's C++ library does not have yet, over the C
// library's formatting (the page runs in the "C" locale).
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  const char* spec = format == chars_format::fixed        ? "%.*f"
                     : format == chars_format::scientific ? "%.*e"
                                                          : "%.*g";
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), spec, precision, value);
  if (n < 0 || n >= last - first) return {last, errc::value_too_large};
  return {first + n, errc()};
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  // from_chars takes no leading space, no plus sign and no hexadecimal prefix.
  if (first == last || *first == ' ' || *first == '\t' || *first == '+' || *first == '\n')
    return {first, errc::invalid_argument};
  const std::string text(first, last);
  const char* digits = text.c_str() + (text[0] == '-' ? 1 : 0);
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return {first, errc::invalid_argument};
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (parsed > 1 || parsed < -1 || parsed == 0)) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc()};
}
}  // namespace std
#endif
