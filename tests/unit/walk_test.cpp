// The walker program's behaviours, with the draws steered through the clock: each reading is chosen
// for the reseed word it gives, so the next draw lands where a test wants it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display/surface.h"
#include "extended/arithmetic.h"
#include "frame/frame.h"
#include "frame/statement_check.h"
#include "random/clock.h"
#include "random/generator.h"
#include "tests/frame/fake_host.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace morvane::walk {
namespace {

using display::WorldPoint;
using random::Advance;

constexpr float Over24(std::uint32_t state) {
  return static_cast<float>(state) / 16777216.0f;
}

std::uint8_t NextLowByte(std::uint8_t low) {
  return static_cast<std::uint8_t>(Advance(low));
}

// The state before an advance that gives `state`.
std::uint32_t StateBefore(std::uint32_t state) {
  // 16598013 is odd, so it has an inverse mod 2^24 (Newton's iteration).
  std::uint32_t inverse = random::kMultiplier;
  for (int i = 0; i < 5; ++i) inverse *= 2 - random::kMultiplier * inverse;
  return ((state - random::kIncrement) * inverse) & random::kStateMask;
}

// A clock reading (hundredths since midnight) whose reseed word is `word`. From 18:12:16 on, the
// exponent and the top fraction bits give 0x40F0 and every word is reachable.
std::uint32_t HundredthsForWord(std::uint16_t word) {
  for (std::uint32_t h = 6553600; h < 7077888; ++h) {
    if (random::ReseedWord(random::TimeOfDayFromHundredths(h)) == word) return h;
  }
  ADD_FAILURE() << "no reading for word " << word;
  return 0;
}

// Builds clock readings for a sequence of wanted draws, tracking the generator's low byte.
class DrawScript {
 public:
  explicit DrawScript(std::uint32_t initialState) : low_(static_cast<std::uint8_t>(initialState)) {}

  // A draw for which `wanted` holds.
  DrawScript& Draw(const std::function<bool(float)>& wanted) {
    for (std::uint32_t word = 0; word <= 0xFFFF; ++word) {
      const float draw = Over24(Advance(word << 8 | low_));
      if (wanted(draw)) return Use(static_cast<std::uint16_t>(word));
    }
    ADD_FAILURE() << "no draw fits";
    return *this;
  }
  DrawScript& Between(float low, float high) {
    return Draw([=](float d) { return d >= low && d < high; });
  }
  // A step in a direction, as the step rule reads draws.
  DrawScript& East() { return Between(0.0f, 0.125f); }
  DrawScript& North() { return Between(0.25f, 0.375f); }
  DrawScript& West() { return Between(0.5f, 0.625f); }

  std::vector<std::uint32_t> readings;

 private:
  DrawScript& Use(std::uint16_t word) {
    readings.push_back(HundredthsForWord(word));
    low_ = NextLowByte(low_);
    return *this;
  }
  std::uint8_t low_;
};

struct StopRun {};

class ScriptedClock : public random::Clock {
 public:
  // With `stopWhenDone`, a read past the script ends the run.
  ScriptedClock(std::vector<std::uint32_t> readings, bool stopWhenDone)
      : readings_(std::move(readings)), stopWhenDone_(stopWhenDone) {}
  std::uint32_t ReadHundredths() override {
    if (stopWhenDone_ && next_ == readings_.size()) throw StopRun{};
    const std::uint32_t h =
        next_ < readings_.size() ? readings_[next_] : 4320000 + static_cast<std::uint32_t>(next_);
    ++next_;
    return h % random::kHundredthsPerDay;
  }

 private:
  std::vector<std::uint32_t> readings_;
  bool stopWhenDone_;
  std::size_t next_ = 0;
};

// Runs `onRead` just before each read, with the read's number (0 the first).
class HookedClock : public ScriptedClock {
 public:
  HookedClock(std::vector<std::uint32_t> readings, std::function<void(std::size_t)> onRead)
      : ScriptedClock(std::move(readings), true), onRead_(std::move(onRead)) {}
  std::uint32_t ReadHundredths() override {
    onRead_(reads_++);
    return ScriptedClock::ReadHundredths();
  }

 private:
  std::function<void(std::size_t)> onRead_;
  std::size_t reads_ = 0;
};

struct Plot {
  std::uint16_t line;
  display::PlotRecord record;
};

// Takes the slow path at every statement check; stops the run when step `steps` + 1 begins.
class StopAfterSteps : public frame::StatementChecker {
 public:
  explicit StopAfterSteps(int steps) : steps_(steps) {
    keyboard().eventsPending.store(1, std::memory_order_relaxed);
  }

 protected:
  void TakeEvents() override {
    if (line() == 50 && ++begun_ > steps_) throw StopRun{};
  }

 private:
  int steps_;
  int begun_ = 0;
};

class Recorder : public display::PlotObserver {
 public:
  explicit Recorder(const frame::StatementChecker& checker) : checker_(checker) {}
  void Plotted(const display::PlotRecord& record) override {
    plots.push_back(Plot{checker_.line(), record});
  }
  std::vector<Plot> plots;

 private:
  const frame::StatementChecker& checker_;
};

class OffScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

struct RunResult {
  std::vector<Plot> plots;
  std::unique_ptr<display::Surface> surface;
};

// Runs `steps` steps with an event pending at every statement check, so that each check takes its
// slow path; or, `quiet`, with no event ever pending, until the clock script runs out. With
// `untilScriptEnds` a noisy run also ends there. With `observed` false nothing watches the plots.
// `screen`, when given, is the surface's screen, and `prepare` sees the surface before the run;
// `variablesOut`, when given, holds the program's variables.
RunResult RunSteps(std::uint32_t initialState, const std::vector<std::uint32_t>& readings,
                   int steps, bool quiet = false, bool untilScriptEnds = false,
                   bool observed = true, display::Screen* screen = nullptr,
                   const std::function<void(display::Surface&)>& prepare = {},
                   ProgramVariables* variablesOut = nullptr) {
  static OffScreen offScreen;
  auto surface = std::make_unique<display::Surface>(screen != nullptr ? *screen : offScreen);
  if (prepare) prepare(*surface);
  random::Generator generator;
  generator.set_state(initialState);
  ScriptedClock clock(readings, quiet || untilScriptEnds);
  StopAfterSteps noisy(steps);
  frame::StatementChecker silent;
  frame::StatementChecker& checker = quiet ? silent : noisy;
  Recorder recorder(checker);
  if (observed) surface->set_observer(&recorder);
  ProgramVariables ownVariables;
  ProgramVariables& variables = variablesOut != nullptr ? *variablesOut : ownVariables;
  Machine machine{*surface, generator, clock, checker, variables};
  EXPECT_THROW(WalkerProgram(machine), StopRun);
  surface->set_observer(nullptr);
  return RunResult{std::move(recorder.plots), std::move(surface)};
}

void ExpectPlot(const Plot& plot, std::uint16_t line, WorldPoint world, int colour, int column,
                int row) {
  EXPECT_EQ(plot.line, line);
  EXPECT_EQ(plot.record.world.x, world.x);
  EXPECT_EQ(plot.record.world.y, world.y);
  EXPECT_EQ(plot.record.colour, colour);
  EXPECT_EQ(plot.record.column, column);
  EXPECT_EQ(plot.record.row, row);
}

void ExpectSameRaster(const display::Surface& a, const display::Surface& b) {
  for (int row = 0; row < display::kRows; ++row) {
    for (int column = 0; column < display::kColumns; ++column) {
      ASSERT_EQ(display::AttributeOf(a.raster().At(column, row)),
                display::AttributeOf(b.raster().At(column, row)))
          << column << "," << row;
    }
  }
}

constexpr WorldPoint kUntouched{399, 399};

// A draw of exactly 0 launches at (100, 0): the state before the advance must be 0xCDF641.
DrawScript LaunchAtZeroAngle() {
  DrawScript script(0x41);
  script.Draw([](float d) { return d == 0.0f; });
  return script;
}

TEST(WalkerProgram, SceneSetUpPlotsTheSeedPoint) {
  const RunResult run = RunSteps(random::kInitialState, {}, 0);
  ASSERT_GE(run.plots.size(), 2u);
  ExpectPlot(run.plots[0], 10, {0, 0}, 15, 199, 175);
  EXPECT_EQ(run.plots[1].line, 30);
  EXPECT_EQ(run.plots[1].record.colour, 14);
  EXPECT_EQ(run.plots.size(), 2u);  // nothing of step 1
  EXPECT_EQ(run.surface->state().mode, display::kGraphicsMode);
  EXPECT_TRUE(run.surface->state().windowOn);
}

TEST(WalkerProgram, ZeroAngleThenNorthEscapesAtOnce) {
  DrawScript script = LaunchAtZeroAngle();
  script.North();
  const RunResult run = RunSteps(0x41, script.readings, 1);
  ASSERT_EQ(run.plots.size(), 9u);
  ExpectPlot(run.plots[1], 30, {100, 0}, 14, 400, 175);
  ExpectPlot(run.plots[2], 170, {100, 1}, 0, 400, 174);  // 100^2 + 1^2 > 10000
  ExpectPlot(run.plots[3], 190, {100, 0}, 0, 400, 175);  // the launch point is erased
  for (int slot = 2; slot <= 5; ++slot) {
    ExpectPlot(run.plots[static_cast<std::size_t>(slot) + 2], 190, kUntouched, 0, 1001, -524);
  }
  EXPECT_EQ(run.plots[8].line, 30);  // the next walker
  EXPECT_EQ(display::AttributeOf(run.surface->raster().At(400, 175)), 0);
  EXPECT_EQ(display::AttributeOf(run.surface->raster().At(199, 175)), 15);
}

TEST(WalkerProgram, ExactBoundStaysInsideAndLaterPlotWins) {
  DrawScript script = LaunchAtZeroAngle();
  script.West().East();
  const RunResult run = RunSteps(0x41, script.readings, 2);
  ASSERT_EQ(run.plots.size(), 2u + 6u + 6u);
  // Step 1: west to (99, 0), inside; the first walker's slots 2 to 5 are untouched.
  ExpectPlot(run.plots[2], 183, {99, 0}, 14, 398, 175);
  ExpectPlot(run.plots[3], 183, {100, 0}, 12, 400, 175);
  const int slotColours[] = {10, 9, 1, 0};  // slots 2 to 5
  for (std::size_t i = 4; i < 8; ++i) {
    ExpectPlot(run.plots[i], 183, kUntouched, slotColours[i - 4], 1001, -524);
  }
  // Step 2: east back to (100, 0): 100^2 + 0^2 = 10000 is not beyond the bound.
  ExpectPlot(run.plots[8], 183, {100, 0}, 14, 400, 175);
  ExpectPlot(run.plots[9], 183, {99, 0}, 12, 398, 175);
  ExpectPlot(run.plots[10], 183, {100, 0}, 10, 400, 175);
  // The walker stands on its slot-2 point: that point's colour shows.
  EXPECT_EQ(display::AttributeOf(run.surface->raster().At(400, 175)), 10);
  EXPECT_EQ(display::AttributeOf(run.surface->raster().At(398, 175)), 12);
}

struct ThresholdCase {
  std::uint32_t state;  // the draw, times 2^24
  int dx;
  int dy;
};

// A draw equal to a threshold takes the next line's move.
TEST(WalkerProgram, StepRuleThresholds) {
  const ThresholdCase cases[] = {
      {0x000000, +1, 0},   // 0: east
      {0x200000, +1, +1},  // 0.125
      {0x400000, 0, +1},   // 0.25
      {0x600000, -1, +1},  // 0.375
      {0x800000, -1, 0},   // 0.5
      {0xA00000, -1, -1},  // 0.625
      {0xC00000, 0, -1},   // 0.75
      {0xD33333, +1, -1},  // 0.82499999 (the binary32 0.825)
      {0xD33332, 0, -1},   // just below it: south
      {0xFFFFFF, +1, -1},  // the largest draw
  };
  for (const ThresholdCase& c : cases) {
    // The step draw is the second of the run: choose the initial low byte that leads to it.
    const auto wantedLow = static_cast<std::uint8_t>(StateBefore(c.state));
    std::uint8_t initialLow = 0;
    while (NextLowByte(initialLow) != wantedLow) ++initialLow;
    DrawScript script(initialLow);
    script.Between(0.49f, 0.51f);  // launch near (-100, 0)
    script.Draw([&](float d) { return d == Over24(c.state); });
    const RunResult run = RunSteps(initialLow, script.readings, 1);
    ASSERT_GE(run.plots.size(), 3u);
    // With no event waiting the step rule takes its shortcut: the same plots (up to the relaunch
    // after an escape, which the quiet run's clock script does not reach).
    const RunResult quiet = RunSteps(initialLow, script.readings, 1, true);
    ASSERT_GE(quiet.plots.size(), 3u);
    ASSERT_LE(quiet.plots.size(), run.plots.size());
    for (std::size_t i = 0; i < quiet.plots.size(); ++i) {
      EXPECT_EQ(quiet.plots[i].line, run.plots[i].line);
      EXPECT_EQ(quiet.plots[i].record.world.x, run.plots[i].record.world.x);
      EXPECT_EQ(quiet.plots[i].record.world.y, run.plots[i].record.world.y);
    }
    const WorldPoint start = run.plots[1].record.world;
    const WorldPoint end = run.plots[2].record.world;  // line 170 or 183
    EXPECT_EQ(end.x, static_cast<float>(static_cast<long double>(start.x) + c.dx)) << c.state;
    EXPECT_EQ(end.y, static_cast<float>(static_cast<long double>(start.y) + c.dy)) << c.state;
  }
}

constexpr extended::ArithmeticKind kBothArithmetics[] = {extended::ArithmeticKind::kX87,
                                                         extended::ArithmeticKind::kSoftware};

std::function<void(display::Surface&)> WithArithmetic(extended::ArithmeticKind arithmetic) {
  return [arithmetic](display::Surface& surface) { surface.set_arithmetic(arithmetic); };
}

// Over many walkers, the steps taken with no event waiting (the rule counted, lines 60 to 183 as
// one unit, the plots as runs straight into the raster) do what the statement checks and tests of
// every line do one by one: the same plots from the same lines, and the same raster, on either
// arithmetic.
class QuietSteps : public ::testing::TestWithParam<extended::ArithmeticKind> {};

TEST_P(QuietSteps, DoWhatCheckedStepsDo) {
  std::vector<std::uint32_t> readings;
  for (std::uint32_t i = 0; i < 20000; ++i) readings.push_back(6553600 + 7 * i);
  const auto arithmetic = WithArithmetic(GetParam());
  const RunResult checked =
      RunSteps(0x41, readings, 1 << 30, false, true, true, nullptr, arithmetic);
  const RunResult quiet = RunSteps(0x41, readings, 0, true, false, true, nullptr, arithmetic);
  const RunResult unobserved = RunSteps(0x41, readings, 0, true, true, false, nullptr, arithmetic);
  ASSERT_GT(checked.plots.size(), 100000u);
  ASSERT_EQ(quiet.plots.size(), checked.plots.size());
  std::size_t launches = 0;
  for (std::size_t i = 0; i < checked.plots.size(); ++i) {
    const Plot& a = checked.plots[i];
    const Plot& b = quiet.plots[i];
    ASSERT_EQ(b.line, a.line) << i;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(b.record.world),
              std::bit_cast<std::uint64_t>(a.record.world));
    ASSERT_EQ(b.record.colour, a.record.colour) << i;
    ASSERT_EQ(b.record.column, a.record.column) << i;
    ASSERT_EQ(b.record.row, a.record.row) << i;
    ASSERT_EQ(b.record.drawn, a.record.drawn) << i;
    launches += a.line == 30 ? 1 : 0;
  }
  EXPECT_GT(launches, 100u);
  ExpectSameRaster(*unobserved.surface, *checked.surface);
  EXPECT_EQ(unobserved.surface->state().lastPixel.column,
            checked.surface->state().lastPixel.column);
  EXPECT_EQ(unobserved.surface->state().lastPixel.row, checked.surface->state().lastPixel.row);
  EXPECT_EQ(unobserved.surface->state().lastWorldX, checked.surface->state().lastWorldX);
  EXPECT_EQ(unobserved.surface->state().lastWorldY, checked.surface->state().lastWorldY);
}

// A screen whose plot budget is a few plots, as a paced window's or a GIF's: it notes the last
// point each time the budget is spent.
class BudgetScreen : public display::Screen {
 public:
  explicit BudgetScreen(std::uint64_t plots) : plots_(plots) {}
  bool Open() override { return true; }
  std::uint64_t PlotBudgetSpent() override {
    const display::SurfaceState& state = surface->state();
    spentAt.push_back(
        {state.lastPixel.column, state.lastPixel.row, state.lastWorldX, state.lastWorldY});
    if (onSpent) onSpent();
    return plots_;
  }
  const display::Surface* surface = nullptr;
  std::function<void()> onSpent;  // what arrives while the window waits
  struct LastPoint {
    int column;
    int row;
    double x;
    double y;
    bool operator==(const LastPoint&) const = default;
  };
  std::vector<LastPoint> spentAt;

 private:
  std::uint64_t plots_;
};

// With a small plot budget, the quiet steps' plots straight into the raster spend it at the same
// plots as the checked steps' one by one, and leave the same picture.
TEST_P(QuietSteps, SpendThePlotBudgetAsCheckedStepsDo) {
  std::vector<std::uint32_t> readings;
  for (std::uint32_t i = 0; i < 5000; ++i) readings.push_back(6553600 + 3 * i);
  for (const std::uint64_t budget : {1u, 6u, 7u, 37u, 100u}) {
    BudgetScreen checkedScreen(budget);
    BudgetScreen quietScreen(budget);
    auto withBudget = [budget, arithmetic = GetParam()](BudgetScreen& screen) {
      return [budget, arithmetic, &screen](display::Surface& surface) {
        screen.surface = &surface;
        surface.set_plot_budget(budget);
        surface.set_arithmetic(arithmetic);
      };
    };
    const RunResult checked = RunSteps(0x41, readings, 1 << 30, false, true, true, &checkedScreen,
                                       withBudget(checkedScreen));
    const RunResult quiet =
        RunSteps(0x41, readings, 0, true, true, false, &quietScreen, withBudget(quietScreen));
    ASSERT_GT(checkedScreen.spentAt.size(), 100u) << budget;
    ASSERT_EQ(quietScreen.spentAt.size(), checkedScreen.spentAt.size()) << budget;
    for (std::size_t i = 0; i < checkedScreen.spentAt.size(); ++i) {
      ASSERT_EQ(quietScreen.spentAt[i], checkedScreen.spentAt[i]) << budget << " " << i;
    }
    ExpectSameRaster(*quiet.surface, *checked.surface);
  }
}

INSTANTIATE_TEST_SUITE_P(BothArithmetics, QuietSteps, ::testing::ValuesIn(kBothArithmetics),
                         [](const auto& test) {
                           return test.param == extended::ArithmeticKind::kX87 ? "X87" : "Software";
                         });

// After a relaunch, slots 2 to 5 still hold the previous walker's points: over the new walker's
// first four steps the most recent of them shows in 10, then 9, then 1, then is erased.
TEST(WalkerProgram, RelaunchReplaysTheOldTrail) {
  DrawScript script = LaunchAtZeroAngle();
  script.West().West().West().West().West();  // (95, 0), trail full
  for (int i = 0; i < 6; ++i) script.East();  // (101, 0): escapes
  script.Between(0.49f, 0.51f);               // relaunch near (-100, 0)
  script.East().East().East().East();         // inward
  const RunResult run = RunSteps(0x41, script.readings, 15);

  std::size_t wipe = 0;
  while (wipe < run.plots.size() && run.plots[wipe].line != 190) ++wipe;
  ASSERT_LT(wipe + 5, run.plots.size());
  const WorldPoint oldSlot2 = run.plots[wipe + 1].record.world;
  EXPECT_EQ(oldSlot2.x, 99.0f);  // slot 1 was (100, 0), the last drawn position

  const std::size_t firstStep = wipe + 5 + 1;  // after the wipe-out and the launch plot
  const int colours[] = {10, 9, 1, 0};
  for (std::size_t k = 0; k < 4; ++k) {
    const Plot& p = run.plots[firstStep + 6 * k + 2 + k];  // slot 2, 3, 4, 5 of step k + 1
    EXPECT_EQ(p.line, 183);
    EXPECT_EQ(p.record.world.x, oldSlot2.x) << k;
    EXPECT_EQ(p.record.world.y, oldSlot2.y) << k;
    EXPECT_EQ(p.record.colour, colours[k]) << k;
  }
}

struct LaunchCase {
  std::uint32_t state;  // the draw, times 2^24
  std::uint32_t angle;  // binary32 bits of launchAngle
  std::uint32_t x;      // binary32 bits of the launch point
  std::uint32_t y;
};

// Launch points worked out apart from the program, at 60 digits: the draw times 6.2832
// (0x40C90FF9) rounded to binary32, its cosine and sine times 100 rounded to binary32. Each
// product lies at least 0.005 of a binary32 unit away from a rounding tie, so the program's
// 64-bit-significand steps give the same bits.
TEST(WalkerProgram, LaunchPointsAgainstValuesWorkedOutApart) {
  const LaunchCase cases[] = {
      {0x000000, 0x00000000, 0x42C80000, 0x00000000},  // draw 0: (100, 0)
      {0x000001, 0x34C90FF9, 0x42C80000, 0x381D147B},  // the smallest angle: (100, 3.745e-5)
      {0x123456, 0x3EE4C3A5, 0x42B45DCE, 0x422CD5A9},  // (90.18321, 43.20865)
      {0x2AAAAB, 0x3F860AA7, 0x4247FFC7, 0x42AD3491},  // about 1/6: (49.99978, 86.60267)
      {0x31C2D5, 0x3F9C5450, 0x4208F611, 0x42BBE91F},  // (34.24030, 93.95531)
      {0x400000, 0x3FC90FF9, 0xB9BDCAAF, 0x42C80000},  // 0.25, past a right angle: x -0.000362
      {0x4D2C6F, 0x3FF272CF, 0xC1FE2EB2, 0x42BDA2EA},  // (-31.77280, 94.81819)
      {0x6B7A1F, 0x4028D32E, 0xC2AF2904, 0x424111A1},  // (-87.58011, 48.26722)
      {0x800000, 0x40490FF9, 0xC2C80000, 0xBA3DCAAF},  // 0.5: (-100, -0.000724)
      {0x9ABCDE, 0x40730FE4, 0xC29E74F7, 0xC2740F8D},  // (-79.22845, -61.01519)
      {0xC00000, 0x4096CBFB, 0x3A8FE803, 0xC2C80000},  // 0.75: (0.001098, -100)
      {0xE38E39, 0x40B2B8DD, 0x429935E5, 0xC2808E3A},  // (76.60526, -64.27779)
      {0xFFFFFF, 0x40C90FF8, 0x42C80000, 0x3AB78AAF},  // the largest draw, past 2 pi: y > 0
  };
  // On either arithmetic.
  for (const auto arithmetic : kBothArithmetics) {
    for (const LaunchCase& c : cases) {
      // The launch draw is the run's first: the initial low byte that leads to it.
      const auto initialLow = static_cast<std::uint8_t>(StateBefore(c.state));
      DrawScript script(initialLow);
      script.Draw([&](float d) { return d == Over24(c.state); });
      ProgramVariables variables;
      const RunResult run = RunSteps(initialLow, script.readings, 0, false, false, true, nullptr,
                                     WithArithmetic(arithmetic), &variables);
      ASSERT_EQ(run.plots.size(), 2u);
      const WorldPoint p = run.plots[1].record.world;
      EXPECT_EQ(run.plots[1].line, 30);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(variables.launchAngle), c.angle)
          << std::hex << c.state;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(p.x), c.x) << std::hex << c.state;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(p.y), c.y) << std::hex << c.state;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(variables.walker.x), c.x) << std::hex << c.state;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(variables.walker.y), c.y) << std::hex << c.state;
    }
  }
}

// A walker back on its own slot-5 point after five moves: line 183 plots it in 14 and then slot 5
// in 0 on the same pixel, so the pass erases it. Checked and quiet steps alike.
TEST(WalkerProgram, AWalkerOnItsOwnSlot5PointIsErasedInTheSamePass) {
  DrawScript script = LaunchAtZeroAngle();
  script.West().West().West().West().West();                                  // (95, 0)
  script.Between(0.125f, 0.25f).East().Between(0.75f, 0.825f).West().West();  // NE E S W W
  for (const bool quiet : {false, true}) {
    const RunResult run = RunSteps(0x41, script.readings, 10, quiet, true);
    ASSERT_EQ(run.plots.size(), 2u + 10u * 6u) << quiet;
    const Plot* const step10 = &run.plots[2 + 9 * 6];
    ExpectPlot(step10[0], 183, {95, 0}, 14, 390, 175);  // the walker
    ExpectPlot(step10[1], 183, {96, 0}, 12, 392, 175);
    ExpectPlot(step10[2], 183, {97, 0}, 10, 394, 175);
    ExpectPlot(step10[3], 183, {97, 1}, 9, 394, 174);
    ExpectPlot(step10[4], 183, {96, 1}, 1, 392, 174);
    ExpectPlot(step10[5], 183, {95, 0}, 0, 390, 175);  // slot 5: where the walker stands
    EXPECT_EQ(display::AttributeOf(run.surface->raster().At(390, 175)), 0) << quiet;
    EXPECT_EQ(display::AttributeOf(run.surface->raster().At(392, 175)), 12) << quiet;
  }
}

std::vector<std::uint8_t> Pixels(const display::Surface& surface) {
  std::vector<std::uint8_t> pixels;
  for (int row = 0; row < display::kRows; ++row) {
    for (int column = 0; column < display::kColumns; ++column) {
      pixels.push_back(display::AttributeOf(surface.raster().At(column, row)));
    }
  }
  return pixels;
}

struct FramedWalk {
  std::vector<std::vector<std::uint8_t>> rasters;  // at the reads asked for, and at the end
  ProgramVariables variables;
  std::uint32_t generatorState = 0;
  std::vector<std::uint16_t> pauseLines;  // where a pause held the walk
};

// The walk in a frame on a fake host, with no observer, so that its steps run quietly: the pause
// key pressed and released during clock read `pauseAt` (none when past the script), and a letter
// once the pause holds.
FramedWalk WalkWithAPause(const std::vector<std::uint32_t>& readings, std::size_t pauseAt,
                          const std::vector<std::size_t>& snapshotReads) {
  frame::testing::FakeHost host;
  host.outputIsConsole = false;
  OffScreen screen;
  display::Surface surface(screen);
  frame::Frame frame(host, surface);
  random::Generator generator;
  generator.set_state(0x41);
  FramedWalk walk;
  HookedClock clock(readings, [&](std::size_t read) {
    for (const std::size_t at : snapshotReads) {
      if (read == at) walk.rasters.push_back(Pixels(surface));
    }
    if (read == pauseAt) host.Codes({0x1D, 0x45, 0xC5, 0x9D});
  });
  host.onWaitForKeyboardEvent = [&] {
    walk.pauseLines.push_back(frame.line());
    host.Codes({0x1E, 0x9E});
  };
  Machine machine{surface, generator, clock, frame, walk.variables};
  frame::testing::Body body{[&] { WalkerProgram(machine); }};
  EXPECT_THROW(frame.Run(&frame::testing::Body::Enter, &body), StopRun);
  walk.rasters.push_back(Pixels(surface));
  walk.generatorState = generator.state();
  return walk;
}

// Quiet steps that see the pause key only after a step's draw stop there; the lines after the
// draw then run checked, the pause holds at line 60, and the walk goes on from the state the quiet
// steps wrote back exactly as if it had never paused.
TEST(WalkerProgram, QuietStepsStoppedAfterTheDrawByAPauseGoOnUninterrupted) {
  std::vector<std::uint32_t> readings;
  for (std::uint32_t i = 0; i < 6000; ++i) readings.push_back(6553600 + 7 * i);
  for (const std::size_t pauseAt : {1000u, 2500u, 4001u}) {
    const std::vector<std::size_t> snapshots = {pauseAt + 1, pauseAt + 50, pauseAt + 1000};
    const FramedWalk plain = WalkWithAPause(readings, readings.size(), snapshots);
    const FramedWalk paused = WalkWithAPause(readings, pauseAt, snapshots);
    EXPECT_TRUE(plain.pauseLines.empty());
    EXPECT_EQ(paused.pauseLines, std::vector<std::uint16_t>{60}) << pauseAt;
    ASSERT_EQ(paused.rasters.size(), plain.rasters.size());
    for (std::size_t i = 0; i < plain.rasters.size(); ++i) {
      EXPECT_TRUE(paused.rasters[i] == plain.rasters[i]) << pauseAt << " snapshot " << i;
    }
    const ProgramVariables& a = plain.variables;
    const ProgramVariables& b = paused.variables;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(b.walker), std::bit_cast<std::uint64_t>(a.walker));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(b.stepDraw), std::bit_cast<std::uint32_t>(a.stepDraw));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(b.launchAngle),
              std::bit_cast<std::uint32_t>(a.launchAngle));
    for (std::size_t slot = 0; slot < kTrailSlots; ++slot) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(b.trail[slot].world),
                std::bit_cast<std::uint64_t>(a.trail[slot].world));
      EXPECT_EQ(b.trail[slot].slot, a.trail[slot].slot);
    }
    EXPECT_EQ(paused.generatorState, plain.generatorState);
  }
}

// The window paces the walk by the plot budget: when one is spent, inside a plot, it waits, and
// keys arrive meanwhile. A break arriving there is acted on at the next numbered line, once the
// line's plots are complete.
TEST(WalkerProgram, ABreakArrivingInsideAPlotWaitsForTheLineToComplete) {
  std::vector<std::uint32_t> readings;
  for (std::uint32_t i = 0; i < 3000; ++i) readings.push_back(6553600 + 3 * i);
  for (const std::uint64_t budget : {7u, 37u, 100u}) {
    frame::testing::FakeHost host;
    host.outputIsConsole = false;
    BudgetScreen screen(budget);
    display::Surface surface(screen);
    screen.surface = &surface;
    surface.set_plot_budget(budget);
    frame::Frame frame(host, surface);
    Recorder recorder(frame);
    surface.set_observer(&recorder);
    std::size_t injectedAt = 0;  // plots so far when the break came
    std::size_t place = 0;       // the spending plot's place among line 183's six
    screen.onSpent = [&] {
      if (injectedAt != 0 || screen.spentAt.size() < 10 || frame.line() != 183) return;
      std::size_t run = 0;
      for (auto p = recorder.plots.rbegin(); p != recorder.plots.rend() && p->line == 183; ++p) {
        ++run;
      }
      if (run % 6 == 0) return;  // the line's last plot: nothing of it left
      injectedAt = recorder.plots.size();
      place = run % 6;
      host.Codes({0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D});
    };
    random::Generator generator;
    generator.set_state(0x41);
    ScriptedClock clock(readings, true);
    ProgramVariables variables;
    Machine machine{surface, generator, clock, frame, variables};
    frame::testing::Body body{[&] { WalkerProgram(machine); }};
    EXPECT_EQ(frame.Run(&frame::testing::Body::Enter, &body), 0) << budget;
    surface.set_observer(nullptr);
    ASSERT_NE(injectedAt, 0u) << budget;
    EXPECT_EQ(recorder.plots.size(), injectedAt + 6 - place) << budget << " place " << place;
    for (std::size_t i = injectedAt - place; i < recorder.plots.size(); ++i) {
      EXPECT_EQ(recorder.plots[i].line, 183) << budget;
    }
    EXPECT_EQ(recorder.plots.back().record.colour, 0) << "slot 5 erased";
    EXPECT_EQ(frame.recordedReport(), frame::RecordedReport::kBreak);
    EXPECT_EQ(frame.line(), 50) << "acted on at the next numbered line";
    EXPECT_EQ(host.console, "*Break*");
  }
}

}  // namespace
}  // namespace morvane::walk
