// Failure reports: result lines, the exception block's sentences and the last system error.
#include "engine/core/errors.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "engine/core/log.h"
#include "platform/gpu/types.h"
#include "platform/system/type_names.h"

namespace {

// Turns failures into readable text and, for result codes, into a yes-or-no answer on whether the
// call failed. Result codes and exceptions are looked up in constant tables by exact match, so an
// unlisted one falls through to a default text. The reporting functions pass their lines to
// vyrLog, whose markup filter keeps the font tag opened by the source prefix and closed after the
// code.
const char* SourcePrefix(ResultSource source) {
  switch (source) {
    case ResultSource::Direct3D:
      return "Direct3D: <font color=\"#770000\">";
    case ResultSource::DirectSound:
      return "DirectSound: <font color=\"#770000\">";
    case ResultSource::DirectInput:
      return "DirectInput: <font color=\"#770000\">";
    case ResultSource::DirectMusic:
      return "DirectMusic: <font color=\"#770000\">";
  }
  return "";
}

struct KnownResult {
  HRESULT code;
  const char* description;
};

constexpr KnownResult KnownResults[] = {
    {platform::gpu::DeviceLost, "device lost"},
    {platform::gpu::DeviceNotReset, "device lost, can be reset"},
    {platform::gpu::NotAvailable, "not available"},
    {platform::gpu::InvalidCall, "invalid call"},
    {platform::gpu::OutOfVideoMemory, "out of video memory"},
    {platform::gpu::DriverInternalError, "driver internal error"},
    {platform::gpu::InvalidDevice, "invalid device"},
    {static_cast<HRESULT>(0x8007000Cu), "input device not acquired"},
    {static_cast<HRESULT>(0x8007001Eu), "input device lost"},
    {E_FAIL, "unspecified failure"},
    {E_OUTOFMEMORY, "out of memory"},
    {E_INVALIDARG, "invalid argument"},
    {E_NOTIMPL, "not implemented"},
    {E_POINTER, "invalid pointer"},
};

struct ExceptionClass {
  const std::type_info& type;
  const char* sentence;
};

// Checked in this order against the exact dynamic class.
const ExceptionClass ExceptionClasses[] = {
    {typeid(std::bad_alloc), "Ran out of Memory."},
    {typeid(std::domain_error), "Domain error."},
    {typeid(std::invalid_argument), "Invalid Argument."},
    {typeid(std::length_error), "Length Error: Object too long to be specified."},
    {typeid(std::out_of_range), "Out of Range (argument)."},
    {typeid(std::logic_error), "Logic Error."},
    {typeid(std::overflow_error), "Arithmatic Overflow Error."},
    {typeid(std::range_error), "Range Error."},
    {typeid(std::underflow_error), "Underflow Error."},
    {typeid(std::runtime_error), "Run-Time Error."},
};

}  // namespace

bool ReportResult(vyrLog& log, ResultSource source, HRESULT result) {
  // Zero is the only silent value. A positive code such as 1 is logged but still returns false,
  // because only negative results count as failures.
  if (result == 0) return false;
  char text[64];
  std::snprintf(text, sizeof(text), "Error 0x%x Occurred.</font>", static_cast<unsigned>(result));
  log.Item(std::string(SourcePrefix(source)) + text);
  return result < 0;
}

const char* ResultDescription(HRESULT result) {
  for (const KnownResult& known : KnownResults) {
    if (known.code == result) return known.description;
  }
  return "";
}

const char* ExceptionSentence(const std::exception& e) {
  // The reference is polymorphic, so typeid gives the class that was thrown. A std::system_error
  // therefore misses the std::runtime_error entry, although it derives from it, and gets the
  // default sentence.
  const std::type_info& type = typeid(e);
  for (const ExceptionClass& known : ExceptionClasses) {
    if (known.type == type) return known.sentence;
  }
  return "No extra information provided.";
}

std::string ExceptionTypeName(const std::exception& e) {
  return platform::DemangledName(typeid(e).name());
}

std::string SystemErrorText(int code) {
  // Without this check, 0 would give the library's message for no error instead of an empty text.
  if (code == 0) return {};
  return std::generic_category().message(code);
}

int SystemErrorOf(const std::exception& e) {
  // The pointer form of the cast gives null for other exceptions instead of throwing.
  const auto* system = dynamic_cast<const std::system_error*>(&e);
  if (!system) return 0;
  const std::error_code& code = system->code();
  // Other categories number their errors independently, so their values would pick an unrelated
  // message in SystemErrorText.
  if (code.category() != std::system_category() && code.category() != std::generic_category()) return 0;
  return code.value();
}

// The code comes in as an argument because writing to the log resets errno.
void ReportSystemError(vyrLog& log, int code) {
  if (code == 0) return;
  log.ValueText("Windows Reports Error: ", SystemErrorText(code));
}
