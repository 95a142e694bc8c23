// The walker program's lines, for any clock type and either arithmetic: WalkerProgram runs them
// with the Clock interface; a host whose clock is a final class runs them with that class, so that
// the clock's reads are direct calls.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "display/surface.h"
#include "display/world_point.h"
#include "extended/arithmetic.h"
#include "frame/frame.h"
#include "frame/statement_check.h"
#include "random/clock.h"
#include "random/generator.h"
#include "walk/step_rules.h"
#include "walk/walker_program.h"

namespace morvane::walk {
namespace program {

using display::WorldPoint;

// The program's constants, each a binary32 value.
inline constexpr float kWindowLeft = -99.0f;
inline constexpr float kWindowTop = 100.0f;
inline constexpr float kWindowRight = 219.0f;
inline constexpr float kWindowBottom = -99.0f;
inline constexpr float kLaunchRadius = 100.0f;
// Far outside the window: plotting it draws nothing.
inline constexpr float kUntouchedSlot = 399.0f;
inline constexpr float kOne = 1.0f;
inline constexpr float kAngleScale = 6.2832f;  // not 2 pi

static_assert(std::bit_cast<std::uint32_t>(kWindowLeft) == 0xC2C60000);
static_assert(std::bit_cast<std::uint32_t>(kWindowTop) == 0x42C80000);
static_assert(std::bit_cast<std::uint32_t>(kWindowRight) == 0x435B0000);
static_assert(std::bit_cast<std::uint32_t>(kUntouchedSlot) == 0x43C78000);
static_assert(std::bit_cast<std::uint32_t>(kOne) == 0x3F800000);
static_assert(std::bit_cast<std::uint32_t>(kAngleScale) == 0x40C90FF9);

enum Colour : std::int16_t {
  kBlack = 0,
  kBlue = 1,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightRed = 12,
  kYellow = 14,
  kWhite = 15,
};

// Line 183's colours: the walker in 14, then slots 1 to 5 in 12, 10, 9, 1 and 0.
inline constexpr std::array<display::ColourIndex, 6> kDrawColours = {
    display::ColourIndex{kYellow},     display::ColourIndex{kLightRed},
    display::ColourIndex{kLightGreen}, display::ColourIndex{kLightBlue},
    display::ColourIndex{kBlue},       display::ColourIndex{kBlack}};

// What the program has just plotted (walk/walker_program.h) goes to the clock where the clock's
// type takes a note of it, and nowhere else.
template <typename ClockType, typename Plotted>
[[gnu::always_inline]] inline void Note(ClockType& clock, const Plotted& plotted) {
  if constexpr (requires { clock.Note(plotted); }) clock.Note(plotted);
}

// How a step's statement checks run. Every check as written: each may take the keyboard's events,
// hold the walk or end the run, and the step rule is tested line by line.
struct EveryCheck {
  static constexpr bool kRuleCounted = false;
  static void Line(frame::StatementChecker& checker, std::uint16_t line) { checker.Check(line); }
};

// While no event waits, a check only records its line, and nothing the program does between two
// checks is seen outside it (no plot, no clock read) until line 183's plots: the step rule is
// counted instead of tested, and only the line that moves is recorded. An event arriving meanwhile
// is taken at the next step's line 50, as if it had arrived a moment later.
struct RecordingLines {
  static constexpr bool kRuleCounted = true;
  static void Line(frame::StatementChecker& checker, std::uint16_t line) {
    checker.RecordLine(line);
  }
};

template <typename ClockType, typename Arithmetic>
class Program {
 public:
  explicit Program(BasicMachine<ClockType>& machine)
      : surface_(machine.surface),
        generator_(machine.generator),
        clock_(machine.clock),
        checker_(machine.checker),
        v_(machine.variables) {}

  [[noreturn]] void Run() {
    Line10SceneSetUp();
    Line20UntouchedTrail();
    for (;;) {
      Line30Launch();
      StepUntilEscaped();
      Line190WipeOut();
    }
  }

 private:
  void Line10SceneSetUp() {
    checker_.Check(10);
    surface_.SetKeyLegend(0);
    Clear();
    surface_.SetScreenMode(display::kGraphicsMode);
    surface_.ClearScreen();
    surface_.SetWorldWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, 0);
    surface_.PlotPoint(std::int16_t{0}, std::int16_t{0}, kWhite);
    Note(clock_, SeedPlotted{surface_.MapPoint(WorldPoint{0.0f, 0.0f})});
  }

  // The clear statement, at the routine's own level with no stack size: every variable to zero and
  // the world window off. Nothing visible happens.
  void Clear() {
    v_ = ProgramVariables{};
    surface_.mutable_state().windowOn = false;
    surface_.mutable_state().windowYDown = false;
  }

  void Line20UntouchedTrail() {
    checker_.Check(20);
    for (std::size_t slot = 0; slot < kTrailSlots; ++slot) {
      v_.trail.Set(slot, surface_.MapPoint(WorldPoint{kUntouchedSlot, kUntouchedSlot}));
    }
  }

  // Reseed from the clock, then draw.
  [[gnu::always_inline]] float ReseedAndDraw(random::Generator& generator,
                                             random::TimeOfDayReader& timeOfDay) {
    generator.Reseed(static_cast<double>(timeOfDay.Read(clock_)));
    return generator.NextRandom(kOne);
  }

  // Loaded at 64-bit significand, rounded to binary32 only where stored.
  void Line30Launch() {
    using A = Arithmetic;
    checker_.Check(30);
    const float draw = ReseedAndDraw(generator_, timeOfDay_);
    v_.launchAngle = A::ToFloat(A::Widen(draw) * A::Widen(kAngleScale));
    const auto [cosine, sine] = A::CosSin(v_.launchAngle);
    v_.walker.x = A::ToFloat(cosine * A::Widen(kLaunchRadius));
    v_.walker.y = A::ToFloat(sine * A::Widen(kLaunchRadius));
    // Slots 2 to 5 keep the previous walker's points.
    v_.trail.Set(0, surface_.MapPoint(v_.walker));
    surface_.PlotMappedRun<1>(std::array{v_.trail[0]}, {kYellow});
    Note(clock_, LaunchPlotted{v_.trail[0]});
  }

  // The variables a step changes. Where the clock's read is a call the compiler cannot see into,
  // after it the compiler would read every variable of the program's again: the steps then hold a
  // copy, which nothing else can change, given back when the walker escapes or the run ends. A
  // clock whose reads are in line (kReadsInLine) has the steps work on the program's own.
  template <typename Point, typename Float, typename Generator, typename TimeOfDay>
  struct StepVariables {
    Point walker;
    Float stepDraw;
    Generator generator;
    TimeOfDay timeOfDay;
  };
  using Held = StepVariables<WorldPoint, float, random::Generator, random::TimeOfDayReader>;
  using InPlace = StepVariables<WorldPoint&, float&, random::Generator&, random::TimeOfDayReader&>;

  // Lines 50 to 183, a step at a time, until the walker escapes.
  [[gnu::noinline]] void StepUntilEscaped() {
    if constexpr (requires { ClockType::kReadsInLine; }) {
      InPlace own{v_.walker, v_.stepDraw, generator_, timeOfDay_};
      while (!Lines50To183Step(own)) {
      }
    } else {
      Held held{v_.walker, v_.stepDraw, generator_, timeOfDay_};
      const auto giveBack = [&] {
        v_.walker = held.walker;
        v_.stepDraw = held.stepDraw;
        generator_ = held.generator;
        timeOfDay_ = held.timeOfDay;
      };
      try {
        while (!Lines50To183Step(held)) {
        }
      } catch (...) {
        giveBack();
        throw;
      }
      giveBack();
    }
  }

  // Lines 50 to 183, one step; true when the walker escaped (and was plotted in colour 0). Line
  // 50's check is taken as written; the rest record their lines only, unless an event waits after
  // the draw.
  template <typename Variables>
  [[gnu::always_inline]] bool Lines50To183Step(Variables& held) {
    checker_.Check(50);
    held.stepDraw = ReseedAndDraw(held.generator, held.timeOfDay);
    if (checker_.EventMayBePending()) [[unlikely]] {
      // Out of line where that costs no copy's privacy.
      if constexpr (std::is_same_v<Variables, InPlace>) return Lines60To183Checked(held);
      return Lines60To183<EveryCheck>(held);
    }
    return Lines60To183<RecordingLines>(held);
  }

  [[gnu::noinline]] bool Lines60To183Checked(InPlace& own) { return Lines60To183<EveryCheck>(own); }

  // The moved walker is handed on as a value: read back from the variables, its two coordinates
  // just stored one at a time would be loaded as one (a stall where the stores are not yet done).
  template <typename Checks, typename Variables>
  [[gnu::always_inline]] bool Lines60To183(Variables& held) {
    const WorldPoint walker = Lines60To130StepRule<Checks>(held);
    Checks::Line(checker_, 160);
    if (Line170EscapeTest<Checks>(walker)) [[unlikely]]
      return true;
    Line183DrawAndShift<Checks>(walker);
    return false;
  }

  // The first line whose strict test holds moves the walker; line 130 has no test. The thresholds
  // ascend, so the line that moves is the one after every threshold the draw has reached.
  template <typename Checks, typename Variables>
  [[gnu::always_inline]] WorldPoint Lines60To130StepRule(Variables& held) {
    std::size_t rule = 0;
    if constexpr (Checks::kRuleCounted) {
      rule = StepRule(held.generator.state());
      Checks::Line(checker_, kStepLines[rule]);
    } else {
      for (;; ++rule) {
        Checks::Line(checker_, kStepLines[rule]);
        if (rule == kStepThresholds.size() || held.stepDraw < kStepThresholds[rule]) break;
      }
    }
    // x is updated before y.
    const WorldPoint walker{AddUnit(held.walker.x, kStepDx[rule]),
                            AddUnit(held.walker.y, kStepDy[rule])};
    held.walker = walker;
    return walker;
  }

  template <typename Checks>
  [[gnu::always_inline]] bool Line170EscapeTest(WorldPoint walker) {
    Checks::Line(checker_, 170);
    if (!EscapesCircle<Arithmetic>(walker)) [[likely]]
      return false;
    const display::MappedPoint mapped = surface_.MapPoint(walker);
    surface_.PlotMappedRun<1>(std::array{mapped}, {kBlack});
    Note(clock_, EscapePlotted{mapped});
    return true;
  }

  // Plots the walker and slots 1 to 5 in kDrawColours, then moves every slot one place back and
  // slot 1 takes the walker's point. Shifted first: the walker is then entry 0 and the old slots 1
  // to 5 entries 1 to 5, the six points to plot in order; afterwards entries 0 to 4 are the new
  // slots 1 to 5.
  template <typename Checks>
  [[gnu::always_inline]] void Line183DrawAndShift(WorldPoint walker) {
    Checks::Line(checker_, 183);
    v_.trail.Push(surface_.MapPoint(walker));
    surface_.PlotMappedRun<6>(v_.trail, kDrawColours);
    Note(clock_, StepPlotted{v_.trail});
  }

  void Line190WipeOut() {
    checker_.Check(190);
    static constexpr std::array<std::int16_t, 5> kErase = {kBlack, kBlack, kBlack, kBlack, kBlack};
    surface_.PlotMappedRun<5>(v_.trail, kErase);
    Note(clock_, WipeOutPlotted{v_.trail});
  }

  display::Surface& surface_;
  random::Generator& generator_;
  ClockType& clock_;
  frame::StatementChecker& checker_;
  ProgramVariables& v_;
  random::TimeOfDayReader timeOfDay_;
};

}  // namespace program

// Runs the program in the arithmetic that the frame chose for the surface at start.
template <typename ClockType>
[[noreturn]] void RunWalkerProgram(BasicMachine<ClockType>& machine) {
  extended::WithArithmetic(machine.surface.arithmetic(), [&](auto arithmetic) {
    program::Program<ClockType, decltype(arithmetic)>(machine).Run();
  });
  __builtin_unreachable();  // Run never returns
}

// The whole run of the program on `machine`, whose statement checker is `frame`: start-up, the
// program, the end of the run. Returns the exit code.
template <typename ClockType>
int RunOnFrame(frame::Frame& frame, BasicMachine<ClockType>& machine) {
  return frame.Run(
      [](void* context) { RunWalkerProgram(*static_cast<BasicMachine<ClockType>*>(context)); },
      &machine);
}

}  // namespace morvane::walk
