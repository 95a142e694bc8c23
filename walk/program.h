// The walker program's lines, for any clock type and either arithmetic: WalkerProgram runs them
// with the Clock interface; a host whose clock is a final class runs them with that class, so that
// the clock's reads are direct calls.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "display/surface.h"
#include "display/world_point.h"
#include "extended/arithmetic.h"
#include "frame/statement_check.h"
#include "random/clock.h"
#include "random/generator.h"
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
inline constexpr float kEscapeBound = 10000.0f;
inline constexpr std::array<float, 7> kStepThresholds = {
    0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.825f};  // 0.825, not 0.875

static_assert(std::bit_cast<std::uint32_t>(kWindowLeft) == 0xC2C60000);
static_assert(std::bit_cast<std::uint32_t>(kWindowTop) == 0x42C80000);
static_assert(std::bit_cast<std::uint32_t>(kWindowRight) == 0x435B0000);
static_assert(std::bit_cast<std::uint32_t>(kUntouchedSlot) == 0x43C78000);
static_assert(std::bit_cast<std::uint32_t>(kOne) == 0x3F800000);
static_assert(std::bit_cast<std::uint32_t>(kAngleScale) == 0x40C90FF9);
static_assert(std::bit_cast<std::uint32_t>(kStepThresholds[6]) == 0x3F533333);
static_assert(std::bit_cast<std::uint32_t>(kEscapeBound) == 0x461C4000);

// Each step rule's line and move: east, north-east, north, north-west, west, south-west, south
// and south-east.
inline constexpr std::array<std::uint16_t, 8> kStepLines = {60, 70, 80, 90, 100, 110, 120, 130};
inline constexpr std::array<std::int8_t, 8> kStepDx = {+1, +1, 0, -1, -1, -1, 0, +1};
inline constexpr std::array<std::int8_t, 8> kStepDy = {0, +1, +1, +1, 0, -1, -1, -1};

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

}  // namespace program

// A move's coordinate update: coordinate + unit (unit -1, 0 or +1) at 64-bit significand, rounded
// to binary32 by the store.
inline float AddUnit(float coordinate, int unit) {
  // A walker coordinate is never -0 (a launch point is never exactly 0 where a move could
  // follow with -0) and is 0 or at least 1e-6 in magnitude, so coordinate + unit is exact at
  // 64-bit significand and the store's one rounding is binary32 addition's. Adding 0 changes
  // nothing.
  return coordinate + static_cast<float>(unit);
}

// The rule of lines 60 to 130 that moves the walker for a draw of state / 2^24: how many of the
// thresholds the draw has reached, 0 (line 60's east) to 7 (line 130's south-east).
inline std::size_t StepRule(std::uint32_t state) {
  // The draw is state / 2^24 exactly, and each threshold is a multiple of 2^-24: the draw reaches a
  // threshold exactly when the state reaches its multiple. The first six are 1/8 to 6/8, whose
  // multiples are those of 2^21; the seventh is 0xD33333.
  static_assert([] {
    for (std::size_t i = 0; i < 6; ++i) {
      if (program::kStepThresholds[i] * 16777216.0f != static_cast<float>((i + 1) << 21))
        return false;
    }
    return program::kStepThresholds[6] * 16777216.0f == static_cast<float>(0xD33333);
  }());
  // min(state >> 21, 6) without a branch: the eighth of 2^24 that state >> 21 names, less one
  // at 7/8 and above.
  return (state >> 21) - (state >= 7u << 21 ? 1u : 0u) + (state >= 0xD33333u ? 1u : 0u);
}

// The escape test of line 170: x^2 + y^2 > 10000, the squares and their sum kept at 64-bit
// significand. EscapesCircle takes a binary64 shortcut where it provably decides the same way.
// The extended form is kept out of line: the x87's arithmetic takes its operands from memory, and
// inlined it kept the walker's coordinates there.
template <typename Arithmetic>
[[gnu::noinline]] bool EscapesCircleExtended(display::WorldPoint walker) {
  using A = Arithmetic;
  const auto x = A::Widen(walker.x);
  const auto y = A::Widen(walker.y);
  return x * x + y * y > A::Widen(program::kEscapeBound);
}

template <typename Arithmetic>
bool EscapesCircle(display::WorldPoint walker) {
  // The square of a binary32 is exact in binary64 as at 64-bit significand; the binary64 sum lies
  // within 2^-53 of the exact one (below 3e-12 between 5,000 and 20,000), so outside 1e-8 of the
  // bound it decides as the extended sum does.
  const double x = walker.x;
  const double y = walker.y;
  const double sum = x * x + y * y;
  if (sum < 5000.0) return false;
  if (sum > 20000.0) return true;
  if (std::fabs(sum - 10000.0) > 1e-8) return sum > 10000.0;
  return EscapesCircleExtended<Arithmetic>(walker);
}

namespace program {

// A note of what the program has just plotted (walk/walker_program.h) is given to the clock's reads
// where their type has a Note for it, and is nothing where it has not.
template <typename Reads, typename Plotted>
concept TakesNote = requires(Reads& reads, const Plotted& plotted) {
  reads.Note(plotted);
};

template <typename Reads, typename Plotted>
[[gnu::always_inline]] inline void Note(Reads& reads, const Plotted& plotted) {
  if constexpr (TakesNote<Reads, Plotted>) reads.Note(plotted);
}

// The clock's reads for a run of steps: a copy of its state where the clock lends one (given back
// by GiveBack), so that the caller can keep it where the raster's writes cannot disturb it; else
// the clock itself. A clock that lends one chooses its type: it calls `run` with it.
template <typename ClockType>
class ReadsThrough {
 public:
  explicit ReadsThrough(ClockType& clock) : clock_(clock) {}
  std::uint32_t ReadHundredths() { return clock_.ReadHundredths(); }
  void GiveBack() const {}

 private:
  ClockType& clock_;
};

template <typename ClockType, typename Run>
[[gnu::always_inline]] inline bool WithStepReads(ClockType& clock, Run&& run) {
  if constexpr (requires { clock.LendStepReads(run); }) {
    return clock.LendStepReads(run);
  } else {
    return run(ReadsThrough<ClockType>(clock));
  }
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
      for (;;) {
        if (QuietSteps()) break;
        if (CheckedStep()) break;
      }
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
  template <typename Reads>
  [[gnu::always_inline]] static float ReseedAndDraw(Reads& reads,
                                                    random::TimeOfDayReader& timeOfDay,
                                                    random::Generator& generator) {
    generator.Reseed(static_cast<double>(timeOfDay.Read(reads)));
    return generator.NextRandom(kOne);
  }

  // Loaded at 64-bit significand, rounded to binary32 only where stored.
  void Line30Launch() {
    using A = Arithmetic;
    checker_.Check(30);
    const float draw = ReseedAndDraw(clock_, timeOfDay_, generator_);
    v_.launchAngle = A::ToFloat(A::Widen(draw) * A::Widen(kAngleScale));
    const auto [cosine, sine] = A::CosSin(v_.launchAngle);
    v_.walker.x = A::ToFloat(cosine * A::Widen(kLaunchRadius));
    v_.walker.y = A::ToFloat(sine * A::Widen(kLaunchRadius));
    // Slots 2 to 5 keep the previous walker's points.
    v_.trail.Set(0, surface_.MapPoint(v_.walker));
    surface_.PlotMappedRun<1>(std::array{v_.trail[0]}, {kYellow});
    Note(clock_, LaunchPlotted{v_.trail[0]});
  }

  // Lines 50 to 183, one step at a time, each line written once below: as many steps as can be
  // taken quietly (QuietSteps), then one on the program's own variables (CheckedStep), and so on
  // until the walker escapes.

  template <typename Checks, typename Step>
  [[gnu::always_inline]] static void Line50Draw(Step& step) {
    Checks::Line(step.checker, 50);
    step.stepDraw = ReseedAndDraw(step.reads, step.timeOfDay, step.generator);
  }

  // Lines 60 to 183 after line 50's draw; true when the walker escaped (and was plotted in colour
  // 0).
  template <typename Checks, typename Step>
  [[gnu::always_inline]] static bool Lines60To183(Step& step) {
    Lines60To130StepRule<Checks>(step);
    Checks::Line(step.checker, 160);
    if (Line170EscapeTest<Checks>(step)) [[unlikely]]
      return true;
    Line183DrawAndShift<Checks>(step);
    return false;
  }

  // The first line whose strict test holds moves the walker; line 130 has no test. The thresholds
  // ascend, so the line that moves is the one after every threshold the draw has reached.
  template <typename Checks, typename Step>
  [[gnu::always_inline]] static void Lines60To130StepRule(Step& step) {
    std::size_t rule = 0;
    if constexpr (Checks::kRuleCounted) {
      rule = StepRule(step.generator.state());
      Checks::Line(step.checker, kStepLines[rule]);
    } else {
      for (;; ++rule) {
        Checks::Line(step.checker, kStepLines[rule]);
        if (rule == kStepThresholds.size() || step.stepDraw < kStepThresholds[rule]) break;
      }
    }
    // x is updated before y.
    step.x = AddUnit(step.x, kStepDx[rule]);
    step.y = AddUnit(step.y, kStepDy[rule]);
  }

  template <typename Checks, typename Step>
  [[gnu::always_inline]] static bool Line170EscapeTest(Step& step) {
    Checks::Line(step.checker, 170);
    const WorldPoint walker{step.x, step.y};
    if (!EscapesCircle<Arithmetic>(walker)) [[likely]]
      return false;
    Note(step.reads, EscapePlotted{step.Plot(walker, display::ColourIndex{kBlack})});
    return true;
  }

  // Plots the walker and slots 1 to 5 in kDrawColours, then moves every slot one place back and
  // slot 1 takes the walker's point.
  template <typename Checks, typename Step>
  [[gnu::always_inline]] static void Line183DrawAndShift(Step& step) {
    Checks::Line(step.checker, 183);
    step.PlotAndShift(kDrawColours);
    Note(step.reads, StepPlotted{step.trail});
  }

  void Line190WipeOut() {
    checker_.Check(190);
    static constexpr std::array<std::int16_t, 5> kErase = {kBlack, kBlack, kBlack, kBlack, kBlack};
    surface_.PlotMappedRun<5>(v_.trail, kErase);
    Note(clock_, WipeOutPlotted{v_.trail});
  }

  // How the steps run: on the program's own variables, or on copies of them.

  // A step on the program's own variables, plotting through the surface.
  struct SurfaceStep {
    frame::StatementChecker& checker;
    float& x;  // the walker
    float& y;
    float& stepDraw;
    random::Generator& generator;
    random::TimeOfDayReader& timeOfDay;
    ClockType& reads;
    display::Surface& surface;
    TrailRing<display::MappedPoint>& trail;

    [[gnu::always_inline]] display::MappedPoint Plot(WorldPoint point,
                                                     display::ColourIndex colour) {
      const display::PixelPosition pixel = surface.PlotPoint(point, display::AttributeOf(colour));
      return display::MappedPoint{point, pixel, surface.SlotOf(pixel)};
    }
    // Shifted first: the walker is then entry 0 and the old slots 1 to 5 entries 1 to 5, the six
    // points to plot in order; afterwards entries 0 to 4 are the new slots 1 to 5.
    [[gnu::always_inline]] void PlotAndShift(const std::array<display::ColourIndex, 6>& colours) {
      trail.Push(surface.MapPoint(WorldPoint{x, y}));
      surface.PlotMappedRun<6>(trail, colours);
    }
  };

  // A step on copies of the walker, the generator, the time of day and the clock's reads, kept in
  // the caller's locals where the raster's byte writes cannot disturb them, plotting straight into
  // the raster.
  template <typename Reads>
  struct QuietStep {
    frame::StatementChecker& checker;
    float& x;  // the walker
    float& y;
    float& stepDraw;
    random::Generator& generator;
    random::TimeOfDayReader& timeOfDay;
    Reads& reads;
    display::Surface::DirectPlots& plots;
    TrailRing<display::MappedPoint>& trail;
    // The raster slots of trail slots 1 to 5. The trail itself is only written here.
    std::array<std::uint32_t, kTrailSlots>& trailSlots;
    display::MappedPoint& escape;

    [[gnu::always_inline]] display::MappedPoint Plot(WorldPoint point,
                                                     display::ColourIndex colour) {
      escape = plots.MapPoint(point);
      plots.PlotSlots<1>({escape.slot}, {colour});
      return escape;
    }
    [[gnu::always_inline]] void PlotAndShift(const std::array<display::ColourIndex, 6>& colours) {
      const display::MappedPoint head = plots.MapPoint(WorldPoint{x, y});
      trail.Push(head);
      plots.PlotSlots<6>(
          {head.slot, trailSlots[0], trailSlots[1], trailSlots[2], trailSlots[3], trailSlots[4]},
          colours);
      trailSlots = {head.slot, trailSlots[0], trailSlots[1], trailSlots[2], trailSlots[3]};
    }
    // What an end of the run can see: the clock's counts, the plot budget and the last point
    // plotted (the escape, or the sixth of the last run).
    [[gnu::always_inline]] void GiveBack(bool escaped) {
      reads.GiveBack();
      if (escaped) {
        plots.Finish(escape);
      } else {
        plots.Finish(trail[5]);
      }
    }
  };

  [[gnu::always_inline]] SurfaceStep ProgramStep() {
    return SurfaceStep{checker_,   v_.walker.x, v_.walker.y, v_.stepDraw, generator_,
                       timeOfDay_, clock_,      surface_,    v_.trail};
  }

  // One step on the program's own variables, with line 50's check as written; lines 60 to 183
  // only record their lines when no event waits after the draw. True when the walker escaped.
  [[gnu::noinline]] bool CheckedStep() {
    SurfaceStep step = ProgramStep();
    Line50Draw<EveryCheck>(step);
    if (!checker_.EventMayBePending()) [[likely]]
      return Lines60To183<RecordingLines>(step);
    return Lines60To183<EveryCheck>(step);
  }

  // Whole steps while no event waits and the surface takes plots straight into its raster, with
  // line 50's check taken as the test that nothing waits just before it. The step's variables are
  // written back when the steps stop (when the run ends in their midst, only what the end can see).
  // An event that arrives after a draw is taken by the rest of that step's checks, as written. True
  // when the walker escaped (and was plotted in colour 0); false when the next step is to be a
  // checked one.
  bool QuietSteps() {
    return WithStepReads(clock_, [&](const auto& lent) { return QuietStepsWith(lent); });
  }

  template <typename Reads>
  bool QuietStepsWith(const Reads& lent) {
    display::Surface::DirectPlots plots(surface_);
    constexpr std::uint64_t kMostPlotsAStep = 6;
    std::uint64_t steps = plots.available() / kMostPlotsAStep;
    if (steps == 0) return false;
    frame::StatementChecker& checker = checker_;
    float x = v_.walker.x;
    float y = v_.walker.y;
    float stepDraw = v_.stepDraw;
    random::Generator generator = generator_;
    random::TimeOfDayReader timeOfDay = timeOfDay_;
    Reads reads = lent;
    std::array<std::uint32_t, kTrailSlots> trailSlots;
    for (std::size_t i = 0; i < kTrailSlots; ++i) trailSlots[i] = v_.trail[i].slot;
    display::MappedPoint escape{};
    QuietStep<Reads> step{checker, x,     y,        stepDraw,   generator, timeOfDay,
                          reads,   plots, v_.trail, trailSlots, escape};
    enum class Stop { kBeforeStep, kAfterDraw, kEscaped };
    Stop stop = Stop::kBeforeStep;
    try {
      for (; steps != 0; --steps) {
        if (step.checker.EventMayBePending()) [[unlikely]]
          break;
        Line50Draw<RecordingLines>(step);
        if (step.checker.EventMayBePending()) [[unlikely]] {
          stop = Stop::kAfterDraw;
          break;
        }
        if (Lines60To183<RecordingLines>(step)) [[unlikely]] {
          stop = Stop::kEscaped;
          break;
        }
      }
    } catch (...) {
      step.GiveBack(false);
      throw;
    }
    step.GiveBack(stop == Stop::kEscaped);
    v_.walker = WorldPoint{x, y};
    v_.stepDraw = stepDraw;
    generator_ = generator;
    timeOfDay_ = timeOfDay;
    if (stop == Stop::kAfterDraw) {
      SurfaceStep rest = ProgramStep();
      return Lines60To183<EveryCheck>(rest);
    }
    return stop == Stop::kEscaped;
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

}  // namespace morvane::walk
