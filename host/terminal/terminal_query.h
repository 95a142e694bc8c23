// What a terminal declares (its environment) and answers (to the queries sent at start), and the
// way of showing the picture chosen from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/terminal_layout.h"

namespace morvane::host {

// The queries: the cell size in pixels (CSI 16 t), the text area in pixels (CSI 14 t), the
// terminal's name and version (XTVERSION), the secondary device attributes (CSI > c), and last the
// primary device attributes (CSI c), which every terminal of the VT100 family answers, so that its
// answer ends the wait.
inline constexpr std::string_view kTerminalQueries = "\x1b[16t\x1b[14t\x1b[>0q\x1b[>c\x1b[c";
// Asked only where the first answers came and name no multiplexer: tmux takes an APC string as
// the pane's title, and screen as its status line. The device attributes again end the wait.
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

struct TerminalAnswers {
  bool deviceAttributes = false;  // the answer to CSI c came
  bool sixel = false;             // ... and lists sixel graphics (4)
  bool kitty = false;             // the kitty graphics query was answered OK
  bool multiplexer = false;  // XTVERSION names tmux, or CSI > c answers 84 (tmux) or 83 (screen)
  int cellWidth = 0;         // from CSI 16 t, else 0
  int cellHeight = 0;
  int areaWidth = 0;  // from CSI 14 t, else 0
  int areaHeight = 0;
};

// The answers among `bytes` (anything else, keys typed meanwhile among it, is passed over).
TerminalAnswers ParseTerminalAnswers(std::string_view bytes);

// The size in cells from the kernel (TIOCGWINSZ), with the cells' size in pixels from its pixel
// fields where they are set, else from the answers: the cell size, else the text area's.
TerminalSize CombineTerminalSize(int columns, int rows, int widthPixels, int heightPixels,
                                 const TerminalAnswers& answers);

// The environment's say: TERM, COLORTERM and TERM_PROGRAM, empty when unset, and whether TMUX or
// STY is set (inside tmux or screen).
struct TerminalDeclaration {
  std::string term;
  std::string colorTerm;
  std::string termProgram;
  bool multiplexer = false;
};

// The kitty query may go out: the terminal answered the first queries, and neither they nor the
// environment (TMUX, STY, a TERM of tmux or screen) say that a multiplexer stands in between, as
// over SSH from one of its panes, where only the answers tell.
bool MayAskForKitty(const TerminalDeclaration& declaration, const TerminalAnswers& answers);

enum class SymbolColours { kTrueColour, k256, k16 };

// Forced, or: kitty graphics when answered, sixel when listed, iTerm2 images where TERM_PROGRAM
// names iTerm2, else symbols.
TerminalWay ChooseTerminalWay(std::optional<TerminalWay> forced,
                              const TerminalDeclaration& declaration,
                              const TerminalAnswers& answers);

// Truecolour when COLORTERM says so (or the terminal answered a graphics query, which only
// truecolour terminals do), 256 colours when TERM names them, else the 16 that every colour
// terminal has, also when the terminal declares nothing.
SymbolColours ChooseSymbolColours(const TerminalDeclaration& declaration,
                                  const TerminalAnswers& answers);

// "symbols", "sixel", "kitty", "iterm2".
std::string_view TerminalWayName(TerminalWay way);
std::optional<TerminalWay> ParseTerminalWay(std::string_view name);

}  // namespace morvane::host
