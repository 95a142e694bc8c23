// The texts of the reports and their forms, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::frame {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kUnprintableError = "Unprintable error";
inline constexpr std::string_view kBreakReport = "*Break*";
inline constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

// Start-up failures.
inline constexpr const char* kRequiresVersion = "Requires DOS 2.10 or later";
inline constexpr const char* kOutOfMemoryAtStart = "Out of memory";
// Failure without error number.
inline constexpr const char* kOutOfStackSpace = "Out of stack space";
// Lower-level failures, each with its own line ends.
inline constexpr const char* kFloatingPointNotLoaded = "R6002\r\n- floating point not loaded\r\n";
inline constexpr const char* kIntegerDivideByZero = "R6003\r\n- integer divide by 0\r\n";

// The module's name, filled out with blanks to 8 characters.
inline constexpr std::string_view kModuleName = "MORVANE ";
static_assert(kModuleName.size() == 8);

// The text of run-time error `number`, or "Unprintable error".
std::string_view FindMessage(std::uint8_t number);

// Where a failing call stands: the code base and the position within the module's code.
struct CodeAddress {
  std::uint16_t base = 0;
  std::uint16_t position = 0;
};

// CR LF, message, " in line N of module MORVANE  at address BBBB:PPPP", CR LF.
std::string FullReport(std::string_view message, std::uint16_t line, CodeAddress address);
// CR LF, message, CR LF.
std::string StartUpFailureReport(std::string_view message);
// CR LF, "run-time error ", the failure's text with its own line ends.
std::string LowerLevelReport(std::string_view text);

}  // namespace morvane::frame
