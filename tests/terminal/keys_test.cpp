/*
 * Checks what is made of the bytes a terminal sends back: keys, and answers to queries.
 * TerminalKeyReader turns bytes into keys and holds an unfinished sequence until the next read, so
 * successive calls on one reader depend on each other. ParseTerminalAnswers collects what the
 * terminal reports about itself. That result feeds the cell size and, together with a
 * TerminalDeclaration standing for the environment, decides whether the kitty query may go out,
 * how pictures are sent and how many colours symbols use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_query.h"

namespace morvane::host {
namespace {

// Letters count up from 0x04 for a, so q, the 17th, is 0x14 and z is 0x1D. Shift is a flag, not
// another usage: "!" is 0x1E, the key of 1, with shift.
TerminalKey Key(std::uint16_t usage, bool ctrl = false, bool alt = false, bool shift = false) {
  return TerminalKey{usage, ctrl, alt, shift};
}

struct KeyCase {
  std::string bytes;
  std::vector<TerminalKey> keys;
};

TEST(TerminalKeys, BytesAndSequencesBecomeKeys) {
  const std::vector<KeyCase> cases = {
      {"a", {Key(0x04)}},
      {"Z", {Key(0x1D, false, false, true)}},
      {"0!", {Key(0x27), Key(0x1E, false, false, true)}},
      {"?/", {Key(0x38, false, false, true), Key(0x38)}},
      {"\r\t\x7f ",
       {Key(usage::kEnter), Key(usage::kTab), Key(usage::kBackspace), Key(usage::kSpace)}},
      {"\x03", {Key(usage::kPause, true)}},  // Ctrl+C: the break key
      {"\x01\x1a", {Key(0x04, true), Key(0x1D, true)}},
      {"\x1b[A\x1b[D\x1bOB", {Key(usage::kUp), Key(usage::kLeft), Key(usage::kDown)}},
      {"\x1b[1;5C", {Key(usage::kRight, true)}},
      {"\x1b[20;5~\x1b[21;5~", {Key(usage::kF9, true), Key(usage::kF10, true)}},
      {"\x1b[15~\x1b[24;2~", {Key(usage::kF5), Key(usage::kF12, false, false, true)}},
      {"\x1bOP\x1b[1;3S", {Key(usage::kF1), Key(usage::kF1 + 3, false, true)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[H\x1b[4~",
       {Key(usage::kInsert), Key(usage::kDelete), Key(usage::kPageUp), Key(usage::kPageDown),
        Key(usage::kHome), Key(usage::kEnd)}},
      {"\x1bx", {Key(0x1B, false, true)}},
      {"\x1b[Z", {Key(usage::kTab, false, false, true)}},
      {"\x1b", {Key(usage::kEscape)}},
      // Answers to the queries, and what the table does not know, are no keys.
      {"\x1b[?62;4c\x1b[6;16;8t\x1b_Gi=31;OK\x1b\\\x1b]11;rgb:0/0/0\a\x1b[99~b", {Key(0x05)}},
      {"\xc3\xa9", {}},
  };
  for (const KeyCase& c : cases) {
    // A new reader for each case, so no unfinished bytes carry over. The true below says that the
    // burst ends here: a lone escape byte is then the Escape key, where false would keep it
    // waiting.
    TerminalKeyReader reader;
    EXPECT_EQ(reader.Read(c.bytes, true), c.keys) << "bytes: " << c.bytes.substr(1);
  }
}

// One reader takes all the reads: \x1b[21, ;5 and ~q join into \x1b[21;5~, which is Ctrl+F10, and
// then a plain q.
TEST(TerminalKeys, SequenceCutBetweenReadsWaitsForItsEnd) {
  TerminalKeyReader reader;
  EXPECT_TRUE(reader.Read("\x1b[21", false).empty());
  EXPECT_TRUE(reader.Read(";5", false).empty());
  EXPECT_EQ(reader.Read("~q", true), (std::vector{Key(usage::kF10, true), Key(0x14)}));
  // An escape byte at the end of a burst that goes on is kept for what follows.
  EXPECT_TRUE(reader.Read("\x1b", false).empty());
  // With the kept escape byte this is \x1bOQ, F2; without it, O and Q would be read as two
  // letters.
  EXPECT_EQ(reader.Read("OQ", true), std::vector{Key(usage::kF1 + 1)});
}

TEST(TerminalAnswers, ParsedAmongOtherBytes) {
  // Both size answers give height before width: 6;13;6 is a cell 13 high and 6 wide, 4;520;720 an
  // area 520 high and 720 wide. The x in front must not stop the parsing.
  const TerminalAnswers sixel =
      ParseTerminalAnswers("x\x1b[6;13;6t\x1b[4;520;720t\x1b[?63;1;2;4;6;9;15;16;22;28c");
  EXPECT_TRUE(sixel.deviceAttributes);
  EXPECT_TRUE(sixel.sixel);
  EXPECT_FALSE(sixel.kitty);
  EXPECT_EQ(sixel.cellWidth, 6);
  EXPECT_EQ(sixel.cellHeight, 13);
  EXPECT_EQ(sixel.areaWidth, 720);
  EXPECT_EQ(sixel.areaHeight, 520);

  const TerminalAnswers kitty = ParseTerminalAnswers("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  EXPECT_TRUE(kitty.kitty);
  EXPECT_FALSE(kitty.sixel);  // 22 is colour, not 4

  const TerminalAnswers refused = ParseTerminalAnswers("\x1b_Gi=31;ENOTSUPPORTED\x1b\\");
  EXPECT_FALSE(refused.kitty);
  EXPECT_FALSE(refused.deviceAttributes);
}

// tmux takes the kitty query's APC string as the pane's title: a multiplexer in between, by its
// answers (over SSH they are all there is) or by the environment, keeps it from going out.
TEST(TerminalAnswers, NoKittyQueryThroughAMultiplexer) {
  // multiplexer is what the answers alone reveal, ask the decision once the declaration is added.
  // So the cases caught by the environment expect false for both.
  struct Case {
    std::string_view answers;
    TerminalDeclaration declaration;
    bool multiplexer, ask;
  };
  const TerminalDeclaration xterm{"xterm-256color", "", ""};
  const std::vector<Case> cases = {
      {"\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c", xterm, true, false},
      {"\x1bP>|tmux next-3.4\x1b\\\x1b[?1;2c", xterm, true, false},  // by its version alone
      {"\x1b[>84;0;0c\x1b[?1;2c", xterm, true, false},               // by its attributes alone
      {"\x1b[>83;40900;0c\x1b[?1;2c", xterm, true, false},           // screen
      {"\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;29c\x1b[?62;c", xterm, false, true},
      {"\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?63;1;2;4c", xterm, false, true},
      {"\x1b[?62;22c", xterm, false, true},                     // answers nothing more
      {"", xterm, false, false},                                // answers nothing at all
      {"\x1b[?1;2c", {"tmux-256color", "", ""}, false, false},  // the environment says so
      {"\x1b[?1;2c", {"screen.xterm-256color", "", ""}, false, false},
      {"\x1b[?1;2c", {"xterm-256color", "", "", true}, false, false},  // TMUX or STY set
  };
  for (const Case& c : cases) {
    const TerminalAnswers answers = ParseTerminalAnswers(c.answers);
    EXPECT_EQ(answers.multiplexer, c.multiplexer) << c.answers;
    EXPECT_EQ(MayAskForKitty(c.declaration, answers), c.ask) << c.answers << c.declaration.term;
  }
  // The general queries must hold no APC start (escape, underscore), since the answers to them are
  // what decides on the kitty query.
  EXPECT_EQ(kTerminalQueries.find('\x1b' + std::string("_")), std::string_view::npos);
}

TEST(TerminalAnswers, CellSizeFromTheKernelElseTheAnswers) {
  // The area given here would make cells of 1000 / 100 = 10 by 500 / 30 = 16, so a result of 9 x
  // 18 shows that the answered cell size goes first.
  TerminalAnswers cells;
  cells.cellWidth = 9;
  cells.cellHeight = 18;
  cells.areaWidth = 1000;
  cells.areaHeight = 500;
  TerminalAnswers area;
  area.areaWidth = 1000;
  area.areaHeight = 500;
  struct Case {
    int widthPixels, heightPixels;
    TerminalAnswers answers;
    int cellWidth, cellHeight;
  };
  // With 100 columns and 30 rows, the kernel's 800 x 480 pixels make cells of 8 x 16. A size with
  // one side zero is not used by halves: 800 x 0 leaves both cell sides 0.
  for (const Case& c : std::vector<Case>{{800, 480, cells, 8, 16},  // the kernel's pixels first
                                         {0, 0, cells, 9, 18},      // then the cell size asked
                                         {0, 0, area, 10, 16},      // then the text area's
                                         {800, 0, TerminalAnswers{}, 0, 0}}) {  // else unknown
    const TerminalSize size =
        CombineTerminalSize(100, 30, c.widthPixels, c.heightPixels, c.answers);
    EXPECT_EQ(size.columns, 100);
    EXPECT_EQ(size.rows, 30);
    EXPECT_EQ(size.cellWidth, c.cellWidth) << c.widthPixels;
    EXPECT_EQ(size.cellHeight, c.cellHeight) << c.widthPixels;
  }
  EXPECT_EQ(CombineTerminalSize(0, 0, 800, 480, cells).cellWidth, 0);  // no size at all
}

TEST(TerminalAnswers, WayAndColoursChosen) {
  TerminalAnswers none;
  TerminalAnswers sixel;
  sixel.sixel = true;
  TerminalAnswers both = sixel;
  both.kitty = true;
  const TerminalDeclaration nothing{};
  const TerminalDeclaration xterm{"xterm-256color", "", ""};
  const TerminalDeclaration truecolour{"xterm", "truecolor", ""};
  const TerminalDeclaration iterm{"xterm-256color", "truecolor", "iTerm.app"};

  // A way asked for outright beats the answers, and kitty beats sixel when both are there.
  // iTerm.app is known by its declaration without any answer, and symbols remain when nothing
  // better shows.
  EXPECT_EQ(ChooseTerminalWay(std::nullopt, nothing, none), TerminalWay::kSymbols);
  EXPECT_EQ(ChooseTerminalWay(std::nullopt, xterm, sixel), TerminalWay::kSixel);
  EXPECT_EQ(ChooseTerminalWay(std::nullopt, xterm, both), TerminalWay::kKitty);
  EXPECT_EQ(ChooseTerminalWay(std::nullopt, iterm, none), TerminalWay::kIterm2);
  EXPECT_EQ(ChooseTerminalWay(TerminalWay::kSymbols, xterm, both), TerminalWay::kSymbols);

  // The truecolor declaration lifts even a plain xterm to true colour; otherwise the 256color in
  // the terminal's name gives 256 colours, and an empty declaration 16.
  EXPECT_EQ(ChooseSymbolColours(nothing, none), SymbolColours::k16);
  EXPECT_EQ(ChooseSymbolColours(xterm, none), SymbolColours::k256);
  EXPECT_EQ(ChooseSymbolColours(truecolour, none), SymbolColours::kTrueColour);

  for (const TerminalWay way :
       {TerminalWay::kSymbols, TerminalWay::kSixel, TerminalWay::kKitty, TerminalWay::kIterm2}) {
    EXPECT_EQ(ParseTerminalWay(TerminalWayName(way)), way);
  }
  EXPECT_FALSE(ParseTerminalWay("Sixel"));
  EXPECT_FALSE(ParseTerminalWay(""));
}

}  // namespace
}  // namespace morvane::host
