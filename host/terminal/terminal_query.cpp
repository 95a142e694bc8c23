/*
 * Turns the bytes a terminal sent back into flags and sizes, then chooses from them and the
 * environment how the picture is shown and in which colours. The functions keep no state:
 * ParseTerminalAnswers fills a TerminalAnswers, and the size, way and colour choices read it.
 * MayAskForKitty belongs between two rounds of queries, as it needs the device attributes from the
 * first round before the kitty query goes out.
 */
#include "host/terminal/terminal_query.h"

#include <vector>

namespace morvane::host {
namespace {

// Splits at semicolons. The result holds at least one number, so callers may take front()
// unchecked; an empty field counts as 0 and other characters are skipped: "6;16;8" gives {6, 16,
// 8}, "" gives {0}.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      // The bound of 100000 above keeps a long run of digits from overflowing: a number stops
      // growing at 999999 at the latest.
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

}  // namespace

TerminalAnswers ParseTerminalAnswers(std::string_view bytes) {
  TerminalAnswers answers;
  for (std::size_t at = bytes.find('\x1b'); at != std::string_view::npos;
       at = bytes.find('\x1b', at + 1)) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with("\x1bP>|")) {
      const std::size_t end = rest.find("\x1b\\");
      // An answer without its terminator was cut off: parsing stops, and what was found so far
      // stands.
      if (end == std::string_view::npos) break;
      if (rest.substr(4, end - 4).starts_with("tmux")) answers.multiplexer = true;
      continue;
    }
    if (rest.starts_with("\x1b_G")) {
      const std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) break;
      if (rest.substr(0, end).find(";OK") != std::string_view::npos) answers.kitty = true;
      continue;
    }
    if (!rest.starts_with("\x1b[")) continue;
    std::size_t i = 2;
    // Skips the parameter and intermediate bytes of the CSI sequence; the first byte outside this
    // range is the final one, which tells the kind of answer.
    while (i < rest.size() && static_cast<unsigned char>(rest[i]) >= 0x20 &&
           static_cast<unsigned char>(rest[i]) <= 0x3F) {
      ++i;
    }
    if (i == rest.size()) break;
    const std::string_view parameters = rest.substr(2, i - 2);
    if (rest[i] == 'c' && parameters.starts_with('?')) {
      answers.deviceAttributes = true;
      // For "?62;4;22" the numbers are 62, 4 and 22, and the 4 sets sixel.
      for (const int number : Numbers(parameters.substr(1))) {
        if (number == 4) answers.sixel = true;
      }
    } else if (rest[i] == 'c' && parameters.starts_with('>')) {
      // The kind of terminal: tmux answers 84 ('T'), screen 83 ('S').
      const int kind = Numbers(parameters.substr(1)).front();
      if (kind == 84 || kind == 83) answers.multiplexer = true;
    } else if (rest[i] == 't') {
      const std::vector<int> numbers = Numbers(parameters);
      // Height comes before width in both reports: "6;16;8" means cells 16 high and 8 wide.
      if (numbers.size() == 3 && numbers[0] == 6) {
        answers.cellHeight = numbers[1];
        answers.cellWidth = numbers[2];
      } else if (numbers.size() == 3 && numbers[0] == 4) {
        answers.areaHeight = numbers[1];
        answers.areaWidth = numbers[2];
      }
    }
  }
  return answers;
}

TerminalSize CombineTerminalSize(int columns, int rows, int widthPixels, int heightPixels,
                                 const TerminalAnswers& answers) {
  TerminalSize size{columns, rows, 0, 0};
  // Also guards the divisions below against zero.
  if (columns <= 0 || rows <= 0) return size;
  if (widthPixels > 0 && heightPixels > 0) {
    // Whole pixels only, the remainder is dropped: 1283 pixels over 80 columns give 16.
    size.cellWidth = widthPixels / columns;
    size.cellHeight = heightPixels / rows;
  } else if (answers.cellWidth > 0 && answers.cellHeight > 0) {
    size.cellWidth = answers.cellWidth;
    size.cellHeight = answers.cellHeight;
  } else if (answers.areaWidth > 0 && answers.areaHeight > 0) {
    size.cellWidth = answers.areaWidth / columns;
    size.cellHeight = answers.areaHeight / rows;
  }
  return size;
}

bool MayAskForKitty(const TerminalDeclaration& declaration, const TerminalAnswers& answers) {
  const bool multiplexerTerm =
      declaration.term.starts_with("tmux") || declaration.term.starts_with("screen");
  return answers.deviceAttributes && !answers.multiplexer && !declaration.multiplexer &&
         !multiplexerTerm;
}

TerminalWay ChooseTerminalWay(std::optional<TerminalWay> forced,
                              const TerminalDeclaration& declaration,
                              const TerminalAnswers& answers) {
  if (forced) return *forced;
  // The order is the preference: a terminal that answers kitty and lists sixel too gets kitty.
  if (answers.kitty) return TerminalWay::kKitty;
  if (answers.sixel) return TerminalWay::kSixel;
  if (declaration.termProgram == "iTerm.app") return TerminalWay::kIterm2;
  return TerminalWay::kSymbols;
}

SymbolColours ChooseSymbolColours(const TerminalDeclaration& declaration,
                                  const TerminalAnswers& answers) {
  if (declaration.colorTerm == "truecolor" || declaration.colorTerm == "24bit" || answers.kitty) {
    return SymbolColours::kTrueColour;
  }
  if (declaration.term.find("256col") != std::string::npos) return SymbolColours::k256;
  return SymbolColours::k16;
}

std::string_view TerminalWayName(TerminalWay way) {
  switch (way) {
    case TerminalWay::kSymbols:
      return "symbols";
    case TerminalWay::kSixel:
      return "sixel";
    case TerminalWay::kKitty:
      return "kitty";
    case TerminalWay::kIterm2:
      return "iterm2";
  }
  return "symbols";
}

std::optional<TerminalWay> ParseTerminalWay(std::string_view name) {
  // Compares with TerminalWayName, so both directions share one spelling; the match is exact, case
  // included.
  for (const TerminalWay way :
       {TerminalWay::kSymbols, TerminalWay::kSixel, TerminalWay::kKitty, TerminalWay::kIterm2}) {
    if (name == TerminalWayName(way)) return way;
  }
  return std::nullopt;
}

}  // namespace morvane::host
