// The scripted clock: reading r is (start + (r div K) * C) mod one day, and it is what the walk
// reads, launches included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/record/walk_run.h"
#include "frame/statement_check.h"
#include "host/clock/scripted_clock.h"
#include "walk/walker_program.h"

namespace morvane::record {
namespace {

constexpr std::uint32_t kDay = 8640000;

std::uint32_t Expected(std::uint32_t start, std::uint64_t k, std::uint32_t c, std::uint64_t r) {
  return static_cast<std::uint32_t>((start + (r / k) * c) % kDay);
}

struct ClockCase {
  std::uint32_t start;
  std::uint64_t readsPerTick;
  std::uint32_t tickCs;
};

TEST(ScriptedClock, ReadingsFollowTheScript) {
  const ClockCase cases[] = {
      {4320000, 1, 1},          // the default: 12:00:00.00, a hundredth a read
      {0, 1, 1},                // midnight
      {8639999, 1, 1},          // 23:59:59.99, then midnight
      {8639990, 3, 7},          // three reads a tick, over midnight
      {4320000, 1, 0},          // a clock that never moves
      {6553600, 18, 5},         // 18:12:16.00, coarse steps
      {100, 1000000000000, 5},  // no tick within the test
      {0, 1, 8639999},          // a tick of a day less a hundredth: the clock runs back
      {8000000, 7, 123457},     // many wraps
  };
  for (const ClockCase& c : cases) {
    host::ScriptedClock clock(c.start, c.readsPerTick, c.tickCs);
    for (std::uint64_t r = 0; r < 3000; ++r) {
      ASSERT_EQ(clock.NextHundredths(), Expected(c.start, c.readsPerTick, c.tickCs, r))
          << "start " << c.start << " K " << c.readsPerTick << " C " << c.tickCs << " r " << r;
    }
  }
}

TEST(ScriptedClock, WrapsAtMidnightToZero) {
  host::ScriptedClock clock(8639998, 2, 1);
  const std::uint32_t expected[] = {8639998, 8639998, 8639999, 8639999, 0, 0, 1};
  for (std::uint32_t e : expected) EXPECT_EQ(clock.NextHundredths(), e);
  host::ScriptedClock midnight(8639999, 1, 1);
  midnight.Next();
  const random::ClockReading r = midnight.Next();
  EXPECT_EQ(r.hours, 0);
  EXPECT_EQ(r.minutes, 0);
  EXPECT_EQ(r.seconds, 0);
  EXPECT_EQ(r.hundredths, 0);
}

// The walk fed straight from the formula, for comparison with the record tool's run.
class FormulaClock : public random::Clock {
 public:
  explicit FormulaClock(ClockCase c) : c_(c) {}
  std::uint32_t ReadHundredths() override {
    return Expected(c_.start, c_.readsPerTick, c_.tickCs, r_++);
  }
  std::uint64_t reads() const { return r_; }

 private:
  ClockCase c_;
  std::uint64_t r_ = 0;
};

struct Stop {};

class StopAtStep : public frame::StatementChecker {
 public:
  explicit StopAtStep(std::uint64_t steps) : steps_(steps) {
    keyboard().eventsPending.store(1, std::memory_order_relaxed);
  }

 protected:
  void TakeEvents() override {
    if (line() == 50 && ++begun_ > steps_) throw Stop{};
  }

 private:
  std::uint64_t steps_;
  std::uint64_t begun_ = 0;
};

struct Plot {
  display::PlotRecord record;
  std::uint16_t line;
};

class Collect : public display::PlotObserver {
 public:
  explicit Collect(const frame::StatementChecker& checker) : checker_(checker) {}
  void Plotted(const display::PlotRecord& record) override {
    plots.push_back(Plot{record, checker_.line()});
  }
  std::vector<Plot> plots;

 private:
  const frame::StatementChecker& checker_;
};

TEST(RecordClock, TheWalkReadsTheScriptLaunchesIncluded) {
  const ClockCase c{8639000, 3, 37};  // a few hundred reads before midnight, then over it
  constexpr std::uint64_t kSteps = 1500;

  OffScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  random::Generator generator;
  FormulaClock formula(c);
  StopAtStep checker(kSteps);
  Collect reference(checker);
  surface->set_observer(&reference);
  walk::ProgramVariables variables;
  walk::Machine machine{*surface, generator, formula, checker, variables};
  EXPECT_THROW(walk::WalkerProgram(machine), Stop);

  OffScreen recordScreen;
  WalkRun run(RunSettings{kSteps, c.start, c.readsPerTick, c.tickCs}, recordScreen);
  Collect recorded(run.checker());
  run.surface().set_observer(&recorded);
  EXPECT_EQ(run.Run(), 0);

  ASSERT_EQ(recorded.plots.size(), reference.plots.size());
  std::uint64_t launches = 0;
  for (std::size_t i = 0; i < recorded.plots.size(); ++i) {
    const Plot& a = recorded.plots[i];
    const Plot& b = reference.plots[i];
    ASSERT_EQ(a.line, b.line) << i;
    ASSERT_EQ(a.record.world.x, b.record.world.x) << i;
    ASSERT_EQ(a.record.world.y, b.record.world.y) << i;
    ASSERT_EQ(a.record.colour, b.record.colour) << i;
    if (a.line == 30) ++launches;
  }
  EXPECT_GT(launches, 1u);  // relaunches read the clock too
  // Every step and every launch read the clock once; the record tool's run also makes the read that
  // begins step N + 1, which its break then ends.
  EXPECT_EQ(formula.reads(), kSteps + launches);
  EXPECT_EQ(run.clock().reads(), kSteps + launches + 1);
}

}  // namespace
}  // namespace morvane::record
