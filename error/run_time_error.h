// What a failing operation raises: the display's operations, the arithmetic and the frame itself.
// Raising unwinds to the frame, which writes the report and ends the run; it never returns to the
// caller.
#pragma once

#include <cstdint>

namespace morvane::error {

enum class ErrorKind : std::uint8_t {
  kNumbered,           // run-time error 1 to 255
  kUnnumbered,         // a failure that has no error number, only a message
  kStartUpFailure,     // message only, no key prompt
  kLowerLevelFailure,  // the lower-level form, exit code 255
};

struct RunTimeError {
  ErrorKind kind = ErrorKind::kNumbered;
  std::uint8_t number = 0;
  const char* message = nullptr;
  // The code position of the failing call in the program's own code, when known.
  const void* callSite = nullptr;
};

inline constexpr std::uint8_t kIllegalFunctionCall = 5;
inline constexpr std::uint8_t kOverflow = 6;
inline constexpr std::uint8_t kOutOfMemory = 7;
inline constexpr std::uint8_t kDivisionByZero = 11;

[[noreturn]] void RaiseError(const RunTimeError& error);

// Raise numbered error `number` for the call that returns to `callSite`.
[[noreturn]] inline void RaiseNumbered(std::uint8_t number, const void* callSite) {
  RaiseError(RunTimeError{ErrorKind::kNumbered, number, nullptr, callSite});
}

}  // namespace morvane::error
