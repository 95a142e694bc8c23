/*
 * These tests run a small lambda as the program under a Frame, with a fake host and a display
 * surface, and check what the run leaves behind: console bytes, exit code, logged host calls and
 * surface state. The lambda marks its current line with frame.Check and then raises an error,
 * throws a FakeTrap, feeds key codes to the host or runs faulting arithmetic. Frame::Run turns
 * that into a report, perhaps a key prompt, and an orderly release of what it took from the host.
 * Keys and exception handlers must be used inside the lambda, because the keyboard watch and the
 * handler are in place only while Run is active.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/text_grid.h"
#include "extended/arithmetic.h"
#include "extended/extended.h"
#include "fake_host.h"

namespace morvane::frame::testing {
namespace {

using Calls = std::vector<std::string>;

// Builds a call-site address a known distance past the program's entry, so the reported position
// is predictable: offset 0x2A prints as 1000:002A. The pointer is only a number to measure with
// and must not be dereferenced, since nothing guarantees that it falls on an instruction.
const char* SiteAfterEntry(void (*program)(void*), std::uintptr_t offset) {
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(program) + offset);
}

// Starts with its own CR LF, so it follows both a report that already ended its line, leaving a
// blank line between, and the bare "*Break*". As a string_view it has to be converted to
// std::string before it can be concatenated.
constexpr std::string_view kPrompt = "\r\nHit any key to return to system\r\n";

TEST_F(FrameTest, ScreenModeFailureInLine10ThenKeyPrompt) {
  const int exitCode = Run([&] {
    frame.Check(10);
    RaiseNumbered(kIllegalFunctionCall, SiteAfterEntry(&Body::Enter, 0x2A));
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(host.console,
            "\r\nIllegal function call in line 10 of module MORVANE  at address 1000:002A\r\n" +
                std::string(kPrompt));
  // The kind of report stays readable on the frame after Run has returned.
  EXPECT_EQ(frame.recordedReport(), RecordedReport::kRunTimeError);
}

// Once the run's traps are in place the divide trap is error 11, at the faulting instruction.
TEST_F(FrameTest, DivideErrorInTheWalkIsDivisionByZero) {
  const int exitCode = Run([&] {
    frame.Check(10);
    frame.Check(50);
    throw FakeTrap{Trap{TrapKind::kIntegerDivide, SiteAfterEntry(&Body::Enter, 0x31)}};
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(host.console,
            "\r\nDivision by zero in line 50 of module MORVANE  at address 1000:0031\r\n" +
                std::string(kPrompt));
}

// Every report kind through the frame: its bytes, the prompt or not, and the exit code.
TEST_F(FrameTest, ReportOfEachRaisedKind) {
  // A null site is reported as position 0000. Error 200 has no text of its own and becomes
  // "Unprintable error". The lower-level failure differs in every respect: no line or address, no
  // key prompt, and exit code 255 instead of 0.
  const struct {
    RunTimeError error;
    std::uint16_t line;
    std::string console;
    int exitCode;
  } cases[] = {
      {{ErrorKind::kNumbered, 200, nullptr, nullptr},
       183,
       "\r\nUnprintable error in line 183 of module MORVANE  at address 1000:0000\r\n" +
           std::string(kPrompt),
       0},
      {{ErrorKind::kUnnumbered, 0, kOutOfStackSpace, nullptr},
       10,
       "\r\nOut of stack space in line 10 of module MORVANE  at address 1000:0000\r\n" +
           std::string(kPrompt),
       0},
      {{ErrorKind::kLowerLevelFailure, 0, kIntegerDivideByZero, nullptr},
       30,
       "\r\nrun-time error R6003\r\n- integer divide by 0\r\n",
       255},
  };
  for (const auto& c : cases) {
    // A new host and frame for each case keep one report's console text out of the next
    // comparison; the fixture's surface is shared by them all.
    FakeHost fresh;
    Frame caseFrame{fresh, *surface};
    Body body{[&] {
      caseFrame.Check(c.line);
      RaiseError(c.error);
    }};
    EXPECT_EQ(caseFrame.Run(&Body::Enter, &body), c.exitCode) << c.console;
    EXPECT_EQ(fresh.console, c.console);
  }
}

// Run comes first because AddressOf receives only the site: the entry point it measures from is
// the one handed to Run.
TEST_F(FrameTest, PositionIsTheCallSitesDistanceFromTheProgram) {
  EXPECT_EQ(Run([] {}), 0);
  EXPECT_EQ(frame.AddressOf(SiteAfterEntry(&Body::Enter, 0x1234)).position, 0x1234);
  // The position keeps the low 16 bits of the distance, so 0x12345 wraps to 0x2345 while the base
  // is unaffected.
  EXPECT_EQ(frame.AddressOf(SiteAfterEntry(&Body::Enter, 0x12345)).position, 0x2345);
  EXPECT_EQ(frame.AddressOf(SiteAfterEntry(&Body::Enter, 0x10)).base, kCodeBase);
}

// The body ends through a break, which takes the run through the report, the prompt and the full
// release.
TEST_F(FrameTest, StartUpAndEndOfRunInTheirOrder) {
  const int exitCode = Run([&] {
    Line10();
    host.BreakKey();
    frame.Check(20);
    ADD_FAILURE() << "the break did not end the run";
  });
  EXPECT_EQ(exitCode, 0);
  // RunWithTraps appears twice: first around the start-up, so that a divide error there is caught,
  // then around the program itself. The release mirrors the acquisition: keyboard watch, break
  // checking, traps, floating point and divide trap go back in the reverse of the order in which
  // they were taken. Host queries that the fake does not log, such as HasCoprocessor, do not show
  // up here.
  EXPECT_EQ(host.calls, (Calls{"Version",
                               "GiveBackMemory",
                               "TakeDivideTrap",
                               "RunWithTraps",
                               "SetUpFloatingPoint",
                               "InstallTraps",
                               "RecordStartUpDisplay",
                               "DataAreaFits",
                               "SaveAndDisableBreakChecking",
                               "RunWithTraps",
                               "InstallKeyboardWatch",
                               "DiscardTypeAhead",
                               "FlushConsole",
                               "BusyPause",
                               "DiscardTypeAhead",
                               "WaitForKey",
                               "RestoreDisplay",
                               "RemoveKeyboardWatch",
                               "RestoreBreakChecking",
                               "RemoveTraps",
                               "ShutDownFloatingPoint",
                               "GiveBackDivideTrap",
                               "FlushConsole"}));
  EXPECT_EQ(host.console, "*Break*" + std::string(kPrompt));
  // The body left the surface in graphics mode; the end of the run has put it back in text mode.
  EXPECT_EQ(surface->state().mode, display::kTextMode);
}

// Start-up failures: what is written, the exit code, and what the end gives back (only what was
// taken).
TEST(StartUpFailures, MessagesExitCodesAndWhatIsGivenBack) {
  // An empty call list means that the calls are not compared, as for version 2.10, where only the
  // outcome matters.
  struct Case {
    const char* name;
    std::function<void(FakeHost&)> configure;
    std::string console;
    int exitCode;
    bool programRan;
    Calls calls;
  };
  // A step that fails is not undone: after a failed floating-point set-up there is no
  // ShutDownFloatingPoint, and after a fault in InstallTraps no RemoveTraps. The failing call is
  // still listed, because the fake logs a call before it throws. Version 1.99 ends silently before
  // anything is taken, whereas 2.00 and 2.09 get far enough to write the message and release what
  // they hold.
  const Case cases[] = {
      {"version 1.99",
       [](FakeHost& h) {
         h.version = {1, 99};
       },
       "",
       0,
       false,
       {"Version"}},
      {"version 2.00",
       [](FakeHost& h) {
         h.version = {2, 0};
       },
       "\r\nRequires DOS 2.10 or later\r\n",
       0,
       false,
       {"Version", "GiveBackMemory", "TakeDivideTrap", "RunWithTraps", "SetUpFloatingPoint",
        "ResetFloatingPoint", "ShutDownFloatingPoint", "GiveBackDivideTrap", "FlushConsole"}},
      {"version 2.09",
       [](FakeHost& h) {
         // The minor number counts as a whole number, so 9 is below the required 10.
         h.version = {2, 9};
       },
       "\r\nRequires DOS 2.10 or later\r\n",
       0,
       false,
       {"Version", "GiveBackMemory", "TakeDivideTrap", "RunWithTraps", "SetUpFloatingPoint",
        "ResetFloatingPoint", "ShutDownFloatingPoint", "GiveBackDivideTrap", "FlushConsole"}},
      {"floating point",
       [](FakeHost& h) { h.floatingPointWorks = false; },
       "\r\nrun-time error R6002\r\n- floating point not loaded\r\n",
       255,
       false,
       {"Version", "GiveBackMemory", "TakeDivideTrap", "RunWithTraps", "SetUpFloatingPoint",
        "GiveBackDivideTrap", "FlushConsole"}},
      {"divide error in the floating-point set-up",
       [](FakeHost& h) { h.divideErrorIn = "SetUpFloatingPoint"; },
       "\r\nrun-time error R6003\r\n- integer divide by 0\r\n",
       255,
       false,
       {"Version", "GiveBackMemory", "TakeDivideTrap", "RunWithTraps", "SetUpFloatingPoint",
        "GiveBackDivideTrap", "FlushConsole"}},
      {"divide error while the traps are installed",
       [](FakeHost& h) { h.divideErrorIn = "InstallTraps"; },
       "\r\nrun-time error R6003\r\n- integer divide by 0\r\n",
       255,
       false,
       {"Version", "GiveBackMemory", "TakeDivideTrap", "RunWithTraps", "SetUpFloatingPoint",
        "InstallTraps", "ResetFloatingPoint", "ShutDownFloatingPoint", "GiveBackDivideTrap",
        "FlushConsole"}},
      {"version 1.99 takes no divide trap",
       [](FakeHost& h) {
         h.version = {1, 99};
         // In a normal start TakeDivideTrap comes before the first RunWithTraps, where nothing in
         // the fake would catch this fault. The case passes because version 1.99 ends the run
         // before that call.
         h.divideErrorIn = "TakeDivideTrap";
       },
       "",
       0,
       false,
       {"Version"}},
      {"memory",
       [](FakeHost& h) { h.dataAreaFits = false; },
       "\r\nOut of memory\r\n",
       0,
       false,
       {"Version", "GiveBackMemory", "TakeDivideTrap", "RunWithTraps", "SetUpFloatingPoint",
        "InstallTraps", "RecordStartUpDisplay", "DataAreaFits", "ResetFloatingPoint", "RemoveTraps",
        "ShutDownFloatingPoint", "GiveBackDivideTrap", "FlushConsole"}},
      {"version 2.10",
       [](FakeHost& h) {
         // The lowest version that is accepted; the program body runs.
         h.version = {2, 10};
       },
       "",
       0,
       true,
       {}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    c.configure(host);
    FakeScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    Frame frame{host, *surface};
    bool ran = false;
    Body body{[&] { ran = true; }};
    EXPECT_EQ(frame.Run(&Body::Enter, &body), c.exitCode) << c.name;
    EXPECT_EQ(host.console, c.console) << c.name;
    EXPECT_EQ(ran, c.programRan) << c.name;
    if (!c.calls.empty()) {
      EXPECT_EQ(host.calls, c.calls) << c.name;
    }
  }
}

TEST(SoftwareFloatingPoint, EnvironmentEntry) {
  // A text of 102400 characters, more than a 16-bit length could count. The string must outlive
  // the cases, which hold only its pointer.
  const std::string large = "NO87=" + std::string(100 * 1024, 'x');
  // The name must match exactly, including its case and the equals sign. Leading blanks of the
  // text are dropped and trailing ones kept, and a text of blanks alone prints nothing, not even a
  // line end, yet still selects the software mode. An empty entry does not stop the search, and
  // the first match wins.
  const struct {
    std::vector<const char*> environment;
    std::string console;
    FloatingPointMode mode;
  } cases[] = {
      {{"NO87="}, "", FloatingPointMode::kSoftware},
      {{"NO87=    "}, "", FloatingPointMode::kSoftware},
      {{"NO87=  emulator in use  "}, "emulator in use  \r\n", FloatingPointMode::kSoftware},
      {{"XNO87=text"}, "", FloatingPointMode::kCoprocessor},
      {{"no87=text"}, "", FloatingPointMode::kCoprocessor},
      {{"NO87"}, "", FloatingPointMode::kCoprocessor},
      {{"PATH", "", "NO87", "NO87=first", "NO87=second"},
       "first\r\n",
       FloatingPointMode::kSoftware},
      {{large.c_str()}, std::string(100 * 1024, 'x') + "\r\n", FloatingPointMode::kSoftware},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.environment = c.environment;
    // The host hands out a bare pointer array, so the null entry is what marks its end.
    host.environment.push_back(nullptr);
    FakeScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    Frame frame{host, *surface};
    Body body{[&] {
      frame.Check(10);
      // The raised error puts a report on the console, which shows that the environment text was
      // written before it.
      RaiseNumbered(kIllegalFunctionCall, nullptr);
    }};
    EXPECT_EQ(frame.Run(&Body::Enter, &body), 0);
    // The text comes before anything else, the report after it.
    EXPECT_EQ(host.console.substr(0, c.console.size()), c.console) << c.environment[0];
    // 23 is the length of the CR LF plus "Illegal function call". Starting right after the
    // expected text, the comparison also catches stray output between the two, or before the
    // report when no text is expected.
    EXPECT_EQ(host.console.substr(c.console.size(), 23), "\r\nIllegal function call");
    EXPECT_EQ(host.floatingPointMode, c.mode) << c.environment[0];
    EXPECT_EQ(frame.floatingPointMode(), c.mode);
    // The software arithmetic runs the surface (and so the walk) when selected.
    EXPECT_EQ(surface->arithmetic(), c.mode == FloatingPointMode::kSoftware
                                         ? extended::ArithmeticKind::kSoftware
                                         : extended::Usable(extended::ArithmeticKind::kX87));
  }
}

TEST(SoftwareFloatingPoint, WithoutCoprocessor) {
  FakeHost host;
  // The environment is left empty, so the missing coprocessor alone selects the software mode, and
  // nothing is printed about it.
  host.coprocessor = false;
  FakeScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  Frame frame{host, *surface};
  Body body{[] {}};
  EXPECT_EQ(frame.Run(&Body::Enter, &body), 0);
  EXPECT_EQ(host.floatingPointMode, FloatingPointMode::kSoftware);
  EXPECT_EQ(surface->arithmetic(), extended::ArithmeticKind::kSoftware);
  EXPECT_EQ(host.console, "");
}

// The software arithmetic's unmasked exceptions become errors 6 and 11 through the frame, in the
// line of the last statement check, with the address where the arithmetic found them; the frame
// hands the arithmetic's handler back at the end. The program here faults as an operation does:
// it calls the handler with the operation's flags.
TEST(SoftwareFloatingPoint, ExceptionsBecomeRunTimeErrors) {
  // An invalid operation is reported as "Overflow" too, and the precision flag beside the overflow
  // flag does not change the message.
  const struct {
    std::uint8_t flags;
    std::uint16_t line;
    std::string report;
  } cases[] = {
      {extended::kOverflow | extended::kPrecision, 60, "Overflow in line 60"},
      {extended::kInvalid, 170, "Overflow in line 170"},
      {extended::kZeroDivide, 183, "Division by zero in line 183"},
  };
  // Read before any frame runs, so that each case can check that its run put the same handler
  // back.
  const extended::ExceptionHandler before = extended::CurrentExceptionHandler();
  for (const auto& c : cases) {
    FakeHost host;
    host.environment = {"NO87=", nullptr};
    FakeScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    Frame frame{host, *surface};
    Body body{[&] {
      frame.Check(c.line);
      const extended::ExceptionHandler handler = extended::CurrentExceptionHandler();
      // A failed assertion returns from the lambda only. The run would then end normally, and the
      // missing report would fail the checks that follow it.
      ASSERT_NE(handler, nullptr);
      handler(c.flags);
      ADD_FAILURE() << "the handler returned";
    }};
    EXPECT_EQ(frame.Run(&Body::Enter, &body), 0);
    const std::string head = "\r\n" + c.report + " of module MORVANE  at address 1000:";
    // This has to be an assertion that stops the test: with a console shorter than the expected
    // head, the substr calls below would throw out_of_range.
    ASSERT_EQ(host.console.substr(0, head.size()), head);
    const std::string position = host.console.substr(head.size(), 4);
    // The address depends on where the compiled code called the handler, so only its form is
    // checked: four upper-case hexadecimal digits.
    EXPECT_EQ(position.find_first_not_of("0123456789ABCDEF"), std::string::npos) << position;
    EXPECT_EQ(host.console.substr(head.size() + 4), "\r\n" + std::string(kPrompt));
    EXPECT_EQ(extended::CurrentExceptionHandler(), before);
  }
}

// Operations of the software number that fault, run as the walk runs them after "NO87=".
TEST(SoftwareFloatingPoint, FaultingOperationsRaise) {
  using extended::Extended;
  // The largest finite value: the highest exponent below the one reserved for infinities and NaNs,
  // with every significand bit set. Doubling or squaring it must overflow.
  const Extended largest = Extended::FromBits(false, 0x7FFE, ~std::uint64_t{0});
  const Extended one = Extended::FromDouble(1.0);
  const struct {
    std::uint16_t line;
    // Held as a function so that the operation is evaluated inside the run, once the frame has
    // selected the software arithmetic and installed its handler. Evaluated while the table is
    // built, it would fault outside any frame.
    std::function<Extended()> operation;
    std::string report;
  } cases[] = {
      {110, [&] { return largest + largest; }, "Overflow in line 110"},
      {170, [&] { return largest * largest; }, "Overflow in line 170"},
      {30, [&] { return Extended() / Extended(); }, "Overflow in line 30"},  // invalid
      {190, [&] { return one / Extended(); }, "Division by zero in line 190"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.environment = {"NO87=", nullptr};
    FakeScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    Frame frame{host, *surface};
    Body body{[&] {
      frame.Check(c.line);
      // The fault leaves the body from within the operation, so a result that arrives here is
      // itself the failure.
      const Extended result = c.operation();
      ADD_FAILURE() << "the operation gave " << result.exponent();
    }};
    EXPECT_EQ(frame.Run(&Body::Enter, &body), 0);
    const std::string head = "\r\n" + c.report + " of module MORVANE  at address 1000:";
    EXPECT_EQ(host.console.substr(0, head.size()), head);
  }
}

// The key prompt only when both streams are the console and the host can show it; the display is
// restored in every case.
TEST(KeyPrompt, ConsoleAndRedirected) {
  // Output, input and the host's ability to show the prompt are switched off in turn; any one of
  // them missing suppresses the prompt, while "*Break*" is written regardless.
  const struct {
    bool output;
    bool input;
    bool canShow;
    std::string console;
  } cases[] = {
      {true, true, true, "*Break*" + std::string(kPrompt)},
      {false, true, true, "*Break*"},
      {true, false, true, "*Break*"},
      {false, false, true, "*Break*"},
      {true, true, false, "*Break*"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.outputIsConsole = c.output;
    host.inputIsConsole = c.input;
    host.canShowKeyPrompt = c.canShow;
    FakeScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    Frame frame{host, *surface};
    Body body{[&] {
      frame.Check(10);
      surface->SetScreenMode(display::kGraphicsMode);
      host.BreakKey();
      frame.Check(20);
    }};
    EXPECT_EQ(frame.Run(&Body::Enter, &body), 0);
    EXPECT_EQ(host.console, c.console);
    // "*Break*" is 7 characters long, so a longer expected text is one that includes the prompt,
    // and exactly then one wait for a key is due.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "WaitForKey"),
              c.console.size() > 7 ? 1 : 0);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "RestoreDisplay"), 1);
    EXPECT_EQ(surface->state().mode, display::kTextMode);
  }
}

// On the console the report is drawn on the graphics screen too, from row 1, column 1.
TEST_F(FrameTest, ReportDrawnOnTheGraphicsScreen) {
  host.canShowKeyPrompt = true;
  std::uint64_t changesBeforePrompt = 0;
  // Runs inside WaitForKey, the moment when report and prompt are both drawn and the display has
  // not yet been restored. After Run the surface is back in text mode, too late for these checks.
  host.onWaitForKey = [&] {
    // "*Break*" on row 1; the prompt on row 2 after the CR LF.
    EXPECT_EQ(surface->state().cursorRow, 2);
    // The prompt starts at column 1, so the cursor stands one column past its last character.
    EXPECT_EQ(surface->state().cursorColumn, 1 + kKeyPrompt.size());
    for (int row = 0; row < 14; ++row) {
      // The asterisk that opens "*Break*" fills the top left cell, 8 pixels wide and 14 high. The
      // top bit of each glyph row is the leftmost pixel; set bits must show attribute 7 and clear
      // bits 0.
      const std::uint8_t bits = display::GlyphRow('*', row, 14);
      for (int column = 0; column < 8; ++column) {
        const bool on = (bits & (0x80 >> column)) != 0;
        EXPECT_EQ(display::AttributeOf(surface->raster().At(column, row)), on ? 7 : 0)
            << row << ',' << column;
      }
    }
    changesBeforePrompt = surface->changes();
  };
  Run([&] {
    Line10();
    host.BreakKey();
    frame.Check(20);
  });
  // The count stays 0 if the callback never ran, so this also proves that the wait for a key took
  // place.
  EXPECT_GT(changesBeforePrompt, 1u);
}

TEST_F(FrameTest, RedirectedReportLeavesTheScreenAlone) {
  host.outputIsConsole = false;
  host.onWaitForKey = [] { ADD_FAILURE() << "no prompt when redirected"; };
  std::uint64_t changes = 0;
  Run([&] {
    Line10();
    // Taken after the switch to graphics mode, so that the comparison after Run covers just the
    // break, its report and the end of the run.
    changes = surface->changes();
    host.BreakKey();
    frame.Check(20);
  });
  EXPECT_EQ(surface->changes(), changes);
  EXPECT_EQ(host.console, "*Break*");
}

TEST_F(FrameTest, FortyThreeRowTerminalSelectsTheEightPixelGrid) {
  // The frame learns the row count from RecordStartUpDisplay, and the body's later switch to
  // graphics mode follows it: 43 rows of 8 pixels take 344 lines, where the usual 25 rows of 14
  // take 350.
  host.textRows = 43;
  Run([&] { Line10(); });
  EXPECT_EQ(surface->state().cellHeight, 8);
  EXPECT_EQ(surface->state().textRows, 43);
}

}  // namespace
}  // namespace morvane::frame::testing
