// The walker program's lines, for any clock type: WalkerProgram runs them with the Clock
// interface; a host whose clock is a final class runs them with that class, so that the clock's
// reads are direct calls.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "display/surface.h"
#include "display/world_point.h"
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

// Values are loaded at 64-bit significand and rounded to binary32 only when stored.
inline long double Wide(float value) {
  return value;
}
inline float Store(long double value) {
  return static_cast<float>(value);
}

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
// The extended form is kept out of line: its x87 arithmetic takes its operands from memory, and
// inlined it kept the walker's coordinates there.
[[gnu::noinline]] inline bool EscapesCircleExtended(display::WorldPoint walker) {
  const long double x = program::Wide(walker.x);
  const long double y = program::Wide(walker.y);
  return x * x + y * y > program::Wide(program::kEscapeBound);
}

inline bool EscapesCircle(display::WorldPoint walker) {
  // The square of a binary32 is exact in binary64 as at 64-bit significand; the binary64 sum lies
  // within 2^-53 of the exact one (below 3e-12 between 5,000 and 20,000), so outside 1e-8 of the
  // bound it decides as the extended sum does.
  const double x = walker.x;
  const double y = walker.y;
  const double sum = x * x + y * y;
  if (sum < 5000.0) return false;
  if (sum > 20000.0) return true;
  if (std::fabs(sum - 10000.0) > 1e-8) return sum > 10000.0;
  return EscapesCircleExtended(walker);
}

namespace program {

// The clock's reads for a run of steps: a copy of its state where the clock lends one (given back
// by GiveBack), so that the caller can keep it where the raster's writes cannot disturb it; else
// the clock itself.
template <typename ClockType>
class ReadsThrough {
 public:
  explicit ReadsThrough(ClockType& clock) : clock_(clock) {}
  std::uint32_t ReadHundredths() { return clock_.ReadHundredths(); }
  void GiveBack() const {}

 private:
  ClockType& clock_;
};

template <typename ClockType>
auto LendStepReads(ClockType& clock) {
  if constexpr (requires { clock.LendStepReads(); }) {
    return clock.LendStepReads();
  } else {
    return ReadsThrough<ClockType>(clock);
  }
}

template <typename ClockType>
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
  [[gnu::always_inline]] float ReseedAndDraw() {
    return ReseedAndDraw(clock_, timeOfDay_, generator_);
  }
  template <typename Reads>
  [[gnu::always_inline]] static float ReseedAndDraw(Reads& reads,
                                                    random::TimeOfDayReader& timeOfDay,
                                                    random::Generator& generator) {
    generator.Reseed(static_cast<double>(timeOfDay.Read(reads)));
    return generator.NextRandom(kOne);
  }

  // The move of lines 60 to 130 for line 50's draw, with no event waiting: the rule counted from
  // the generator's state, its line recorded.
  [[gnu::always_inline]] static WorldPoint MoveByRule(WorldPoint walker, std::uint32_t state,
                                                      frame::StatementChecker& checker) {
    const std::size_t rule = StepRule(state);
    checker.RecordLine(kStepLines[rule]);
    return WorldPoint{AddUnit(walker.x, kStepDx[rule]), AddUnit(walker.y, kStepDy[rule])};
  }

  void Line30Launch() {
    checker_.Check(30);
    const float draw = ReseedAndDraw();
    v_.launchAngle = Store(Wide(draw) * Wide(kAngleScale));
    v_.walker.x = Store(std::cos(Wide(v_.launchAngle)) * Wide(kLaunchRadius));
    v_.walker.y = Store(std::sin(Wide(v_.launchAngle)) * Wide(kLaunchRadius));
    // Slots 2 to 5 keep the previous walker's points.
    v_.trail.Set(0, surface_.MapPoint(v_.walker));
    surface_.PlotMappedRun<1>(std::array{v_.trail[0]}, {kYellow});
  }

  [[gnu::always_inline]] void Line50DrawStep() {
    checker_.Check(50);
    v_.stepDraw = ReseedAndDraw();
  }

  // Line 50 to the end of the step; true when the walker escaped (and was plotted in colour 0).
  [[gnu::noinline]] bool CheckedStep() {
    Line50DrawStep();
    if (!checker_.EventMayBePending()) [[likely]]
      return Lines60To183WithNoEventWaiting();
    return CheckedLines60To183();
  }

  // Lines 60 to 183 with every statement check, after line 50's draw.
  bool CheckedLines60To183() {
    Lines60To130Step();
    checker_.Check(160);
    checker_.Check(170);
    if (Escaped()) {
      surface_.PlotPoint(v_.walker, kBlack);
      return true;
    }
    checker_.Check(183);
    Line183DrawAndShift();
    return false;
  }

  // Whole steps while no event waits and the surface takes plots straight into its raster: the
  // steps of Lines60To183WithNoEventWaiting, with line 50's check taken as the test that nothing
  // waits just before it (an event arriving after the test is taken after the draw, as if it had
  // arrived a moment later). The walker, the generator, the time of day and the trail are kept
  // here, where the raster's byte writes cannot disturb them, and written back when the steps
  // stop (when the run ends in their midst, only what the end can see). True when the walker
  // escaped (and was plotted in colour 0); false when the next step is to be a checked one.
  bool QuietSteps() {
    display::Surface::DirectPlots plots(surface_);
    constexpr std::uint64_t kMostPlotsAStep = 6;
    std::uint64_t steps = plots.available() / kMostPlotsAStep;
    if (steps == 0) return false;
    float x = v_.walker.x;
    float y = v_.walker.y;
    random::Generator generator = generator_;
    random::TimeOfDayReader timeOfDay = timeOfDay_;
    float draw = v_.stepDraw;
    auto reads = LendStepReads(clock_);
    frame::StatementChecker& checker = checker_;  // in a register, not read again from here
    // The raster slots of trail slots 1 to 5. The trail itself is only written here.
    std::array<std::uint32_t, kTrailSlots> trailSlots;
    for (std::size_t i = 0; i < kTrailSlots; ++i) trailSlots[i] = v_.trail[i].slot;
    // What an end of the run in the middle can see: the clock's counts, the plot budget and the
    // last point plotted, the sixth of the last run.
    auto giveBack = [&] {
      reads.GiveBack();
      plots.Finish(v_.trail[5]);
    };
    static constexpr std::array<display::ColourIndex, 6> kColours = {
        kYellow, kLightRed, kLightGreen, kLightBlue, kBlue, kBlack};
    enum class Stop { kBeforeStep, kAfterDraw, kEscaped };
    Stop stop = Stop::kBeforeStep;
    try {
      for (; steps != 0; --steps) {
        if (checker.EventMayBePending()) [[unlikely]]
          break;
        checker.RecordLine(50);
        draw = ReseedAndDraw(reads, timeOfDay, generator);
        if (checker.EventMayBePending()) [[unlikely]] {
          stop = Stop::kAfterDraw;
          break;
        }
        const WorldPoint moved = MoveByRule(WorldPoint{x, y}, generator.state(), checker);
        x = moved.x;
        y = moved.y;
        checker.RecordLine(170);
        if (EscapesCircle(WorldPoint{x, y})) [[unlikely]] {
          stop = Stop::kEscaped;
          break;
        }
        checker.RecordLine(183);
        const display::MappedPoint head = plots.MapPoint(WorldPoint{x, y});
        v_.trail.Push(head);
        plots.PlotSlots<6>(
            {head.slot, trailSlots[0], trailSlots[1], trailSlots[2], trailSlots[3], trailSlots[4]},
            kColours);
        trailSlots = {head.slot, trailSlots[0], trailSlots[1], trailSlots[2], trailSlots[3]};
      }
    } catch (...) {
      giveBack();
      throw;
    }
    giveBack();
    v_.walker = WorldPoint{x, y};
    v_.stepDraw = draw;
    generator_ = generator;
    timeOfDay_ = timeOfDay;
    switch (stop) {
      case Stop::kBeforeStep:
        return false;
      case Stop::kAfterDraw:
        return CheckedLines60To183();
      case Stop::kEscaped:
        surface_.PlotPoint(v_.walker, kBlack);
        return true;
    }
    return false;
  }

  // Lines 60 to 183 when no event is waiting after line 50's draw: the statement checks there would
  // only record their line, and nothing the program does between them is seen outside it (no
  // plot, no clock read) until line 183's plots. An event arriving meanwhile is taken at the next
  // step's line 50, as if it had arrived a moment later. The thresholds ascend, so the line that
  // moves is the one after every threshold the draw has reached: counting them gives it without a
  // chain of tests. The line is recorded wherever a statement could fail. True when the walker
  // escaped (and was plotted in colour 0).
  [[gnu::always_inline]] bool Lines60To183WithNoEventWaiting() {
    const WorldPoint walker = MoveByRule(v_.walker, generator_.state(), checker_);
    v_.walker = walker;
    checker_.RecordLine(170);
    if (EscapesCircle(walker)) [[unlikely]] {
      surface_.PlotPoint(walker, kBlack);
      return true;
    }
    checker_.RecordLine(183);
    Line183DrawAndShift();
    return false;
  }

  // Lines 60 to 130 with their statement checks: the first line whose strict test holds moves the
  // walker; line 130 has no test.
  [[gnu::noinline]] void Lines60To130Step() {
    struct Rule {
      std::uint16_t line;
      int dx;
      int dy;
    };
    static constexpr std::array<Rule, 7> kRules = {{
        {60, +1, 0},    // east
        {70, +1, +1},   // north-east
        {80, 0, +1},    // north
        {90, -1, +1},   // north-west
        {100, -1, 0},   // west
        {110, -1, -1},  // south-west
        {120, 0, -1},   // south
    }};
    for (std::size_t i = 0; i < kRules.size(); ++i) {
      checker_.Check(kRules[i].line);
      if (v_.stepDraw < kStepThresholds[i]) {
        Move(kRules[i].dx, kRules[i].dy);
        return;
      }
    }
    checker_.Check(130);
    Move(+1, -1);  // south-east
  }

  // x is updated before y.
  void Move(int dx, int dy) {
    if (dx != 0) v_.walker.x = AddUnit(v_.walker.x, dx);
    if (dy != 0) v_.walker.y = AddUnit(v_.walker.y, dy);
  }

  [[gnu::always_inline]] bool Escaped() const { return EscapesCircle(v_.walker); }

  // Line 183 after its statement check.
  [[gnu::always_inline]] void Line183DrawAndShift() {
    // The walker in 14, then slots 1 to 5 in 12, 10, 9, 1 and 0.
    static constexpr std::array<std::int16_t, 6> kColours = {kYellow,    kLightRed, kLightGreen,
                                                             kLightBlue, kBlue,     kBlack};
    // Shifted first: the walker is then entry 0 and the old slots 1 to 5 entries 1 to 5, the six
    // points to plot in order; afterwards entries 0 to 4 are the new slots 1 to 5.
    v_.trail.Push(surface_.MapPoint(v_.walker));
    surface_.PlotMappedRun<6>(v_.trail, kColours);
  }

  void Line190WipeOut() {
    checker_.Check(190);
    static constexpr std::array<std::int16_t, 5> kErase = {kBlack, kBlack, kBlack, kBlack, kBlack};
    surface_.PlotMappedRun<5>(v_.trail, kErase);
  }

  display::Surface& surface_;
  random::Generator& generator_;
  ClockType& clock_;
  frame::StatementChecker& checker_;
  ProgramVariables& v_;
  random::TimeOfDayReader timeOfDay_;
};

}  // namespace program

template <typename ClockType>
[[noreturn]] void RunWalkerProgram(BasicMachine<ClockType>& machine) {
  program::Program<ClockType>(machine).Run();
}

}  // namespace morvane::walk
