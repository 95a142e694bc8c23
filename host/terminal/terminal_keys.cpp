#include "host/terminal/terminal_keys.h"

#include <array>

namespace morvane::host {
namespace {

constexpr char kEscapeByte = '\x1b';

// An ASCII character's key and whether Shift makes it; usage 0 for none.
TerminalKey CharacterKey(unsigned char c) {
  if (c >= 'a' && c <= 'z') return {static_cast<std::uint16_t>(usage::kA + (c - 'a'))};
  if (c >= 'A' && c <= 'Z') {
    return {static_cast<std::uint16_t>(usage::kA + (c - 'A')), false, false, true};
  }
  if (c >= '1' && c <= '9') return {static_cast<std::uint16_t>(0x1E + (c - '1'))};
  if (c == '0') return {0x27};
  // The US layout's other printing characters: unshifted, then shifted, by usage from 0x2D.
  static constexpr std::string_view kPlain = "-=[]\\ ;'`,./";
  static constexpr std::string_view kShifted = "_+{}| :\"~<>?";
  if (c != ' ') {
    if (const std::size_t at = kPlain.find(static_cast<char>(c)); at != std::string_view::npos) {
      return {static_cast<std::uint16_t>(0x2D + at)};
    }
    if (const std::size_t at = kShifted.find(static_cast<char>(c)); at != std::string_view::npos) {
      return {static_cast<std::uint16_t>(0x2D + at), false, false, true};
    }
  }
  // Shifted digits: ! @ # $ % ^ & * ( ) on 1 to 0.
  static constexpr std::string_view kShiftedDigits = "!@#$%^&*()";
  if (const std::size_t at = kShiftedDigits.find(static_cast<char>(c));
      at != std::string_view::npos) {
    return {static_cast<std::uint16_t>(0x1E + at), false, false, true};
  }
  switch (c) {
    case ' ':
      return {usage::kSpace};
    case '\r':
    case '\n':
      return {usage::kEnter};
    case '\t':
      return {usage::kTab};
    case 0x7F:
    case 0x08:
      return {usage::kBackspace};
    case 0x03:  // Ctrl+C: the break key
      return {usage::kPause, true};
    case 0x00:
      return {usage::kSpace, true};
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) {
    return {static_cast<std::uint16_t>(usage::kA + (c - 0x01)), true};
  }
  // Ctrl+\, Ctrl+], Ctrl+^, Ctrl+_.
  static constexpr std::array<TerminalKey, 4> kControlPunctuation{
      {{0x31, true}, {0x30, true}, {0x23, true, false, true}, {0x2D, true, false, true}}};
  if (c >= 0x1C && c <= 0x1F) return kControlPunctuation[c - 0x1C];
  return {};
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (Meta 8 is taken as Alt).
void ApplyModifiers(TerminalKey& key, int parameter) {
  if (parameter < 2) return;
  const int bits = parameter - 1;
  key.shift = key.shift || (bits & 1) != 0;
  key.alt = key.alt || (bits & (2 | 8)) != 0;
  key.ctrl = key.ctrl || (bits & 4) != 0;
}

// The key of a CSI or SS3 sequence's final byte, or of CSI's "n ~".
std::uint16_t FinalKey(char final) {
  switch (final) {
    case 'A':
      return usage::kUp;
    case 'B':
      return usage::kDown;
    case 'C':
      return usage::kRight;
    case 'D':
      return usage::kLeft;
    case 'H':
      return usage::kHome;
    case 'F':
      return usage::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint16_t>(usage::kF1 + (final - 'P'));
    default:
      return 0;
  }
}

std::uint16_t TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return usage::kHome;
    case 2:
      return usage::kInsert;
    case 3:
      return usage::kDelete;
    case 4:
    case 8:
      return usage::kEnd;
    case 5:
      return usage::kPageUp;
    case 6:
      return usage::kPageDown;
    default:
      break;
  }
  if (number >= 11 && number <= 15) return static_cast<std::uint16_t>(usage::kF1 + number - 11);
  if (number >= 17 && number <= 21) return static_cast<std::uint16_t>(0x3F + number - 17);
  if (number == 23 || number == 24) return static_cast<std::uint16_t>(usage::kF11 + number - 23);
  return 0;
}

// The length of a string sequence (DCS, APC, OSC, PM, SOS) that starts at text[0] = ESC, ending
// with ST (ESC \) or, for OSC, BEL; 0 while unfinished.
std::size_t StringSequenceLength(std::string_view text) {
  for (std::size_t i = 2; i < text.size(); ++i) {
    if (text[i] == '\a') return i + 1;
    if (text[i] == kEscapeByte && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
  }
  return 0;
}

}  // namespace

std::vector<TerminalKey> TerminalKeyReader::Read(std::string_view bytes, bool burstEnds) {
  pending_.append(bytes);
  std::vector<TerminalKey> keys;
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t length = Take(std::string_view(pending_).substr(at), burstEnds, keys);
    if (length == 0) break;
    at += length;
  }
  pending_.erase(0, at);
  // Nothing this long is a key: a sequence never ended.
  if (pending_.size() > 4096) pending_.clear();
  return keys;
}

std::size_t TerminalKeyReader::Take(std::string_view text, bool burstEnds,
                                    std::vector<TerminalKey>& keys) const {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first != kEscapeByte) {
    if (first >= 0x80) return 1;  // UTF-8 and other 8-bit characters: no key of the table
    const TerminalKey key = CharacterKey(first);
    if (key.usage != 0) keys.push_back(key);
    return 1;
  }
  if (text.size() == 1) {
    if (!burstEnds) return 0;
    keys.push_back({usage::kEscape});
    return 1;
  }
  const char second = text[1];
  if (second == '[') {
    // CSI: parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, a final byte 0x40-0x7E.
    std::size_t i = 2;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 &&
           static_cast<unsigned char>(text[i]) <= 0x3F) {
      ++i;
    }
    if (i == text.size()) return 0;
    const char final = text[i];
    const std::string_view parameters = text.substr(2, i - 2);
    if (parameters.empty() || (parameters[0] >= '0' && parameters[0] <= '9') ||
        parameters[0] == ';') {
      int numbers[2] = {0, 0};
      int index = 0;
      for (const char c : parameters) {
        if (c == ';') {
          if (++index == 2) break;
        } else if (c >= '0' && c <= '9' && numbers[index] < 1000) {
          numbers[index] = numbers[index] * 10 + (c - '0');
        }
      }
      TerminalKey key{final == '~' ? TildeKey(numbers[0]) : FinalKey(final)};
      if (final == 'Z') key = {usage::kTab, false, false, true};
      ApplyModifiers(key, numbers[1]);
      if (key.usage != 0) keys.push_back(key);
    }
    return i + 1;
  }
  if (second == 'O') {
    if (text.size() < 3) return 0;
    const TerminalKey key{FinalKey(text[2])};
    if (key.usage != 0) keys.push_back(key);
    return 3;
  }
  if (second == 'P' || second == '_' || second == ']' || second == '^' || second == 'X') {
    return StringSequenceLength(text);
  }
  // Alt with a key: ESC before its byte.
  TerminalKey key = CharacterKey(static_cast<unsigned char>(second));
  if (second == kEscapeByte) key = {usage::kEscape};
  key.alt = true;
  if (key.usage != 0) keys.push_back(key);
  return 2;
}

}  // namespace morvane::host
