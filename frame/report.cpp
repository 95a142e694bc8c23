/*
 * Builds the text of error reports as strings and leaves the writing to the caller. The full form
 * joins a message with the line and address; the two shorter forms carry the message alone.
 */
#include "frame/report.h"

#include <array>

namespace morvane::frame {
namespace {

struct NumberedMessage {
  std::uint8_t number;
  std::string_view text;
};

constexpr std::array<NumberedMessage, 4> kMessages = {{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {11, "Division by zero"},
}};

void AppendHex4(std::string& out, std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  // Shifts run 12, 8, 4, 0, so leading zeros stay: 0x2A gives 002A.
  for (unsigned shift = 16; shift != 0;) {
    shift -= 4;
    out += kDigits[(static_cast<unsigned>(value) >> shift) & 0xFu];
  }
}

}  // namespace

std::string_view FindMessage(std::uint8_t number) {
  for (const NumberedMessage& message : kMessages) {
    if (message.number == number) return message.text;
  }
  // Numbers outside the table share this one text.
  return kUnprintableError;
}

std::string FullReport(std::string_view message, std::uint16_t line, CodeAddress address) {
  std::string out;
  out += kLineEnd;
  out += message;
  out += " in ";
  out += "line ";
  out += std::to_string(line);
  out += " of ";
  out += "module ";
  out += kModuleName;
  out += " at address ";
  AppendHex4(out, address.base);
  out += ':';
  AppendHex4(out, address.position);
  out += kLineEnd;
  return out;
}

std::string StartUpFailureReport(std::string_view message) {
  std::string out;
  out += kLineEnd;
  out += message;
  out += kLineEnd;
  return out;
}

// Unlike the other forms, this one adds no line end after the text.
std::string LowerLevelReport(std::string_view text) {
  std::string out;
  out += kLineEnd;
  out += "run-time error ";
  out += text;
  return out;
}

}  // namespace morvane::frame
