// Failure reports written to the log: result codes of the device, sound, input and music layers
// as one dark-red line, caught standard exceptions as a block naming their class, and the
// system's text for the last error.
#pragma once

#include <exception>
#include <string>

#include "platform/system/result.h"

class vyrLog;

// The layer a result came from; it names the line ("Direct3D: ...").
enum class ResultSource { Direct3D, DirectSound, DirectInput, DirectMusic };

// Writes "<Source>: <font color="#770000">Error 0x%x Occurred.</font>" for any non-zero result and
// returns whether the result is a failure (negative). A zero result writes nothing.
bool ReportResult(vyrLog& log, ResultSource source, HRESULT result);

// A short description of a known result code of the device, input or general kind ("device lost"),
// or empty for an unknown one.
const char* ResultDescription(HRESULT result);

// The sentence describing the exception's exact class; a class derived from a listed one but not
// listed itself gets "No extra information provided.".
const char* ExceptionSentence(const std::exception& e);
// The exception's class name as the run-time type information gives it, demangled when possible.
std::string ExceptionTypeName(const std::exception& e);

// The system's message text for an error number (errno), or an empty text for 0.
std::string SystemErrorText(int code);
// The system error a caught exception carries (a std::system_error of the system or generic kind),
// or 0.
int SystemErrorOf(const std::exception& e);
// Writes "Windows Reports Error: " with the quoted text of `code`, the error of the failure being
// reported. Writes nothing for 0: an errno read long after the failure names some unrelated call.
void ReportSystemError(vyrLog& log, int code);
