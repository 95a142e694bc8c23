// What one step of the walk costs, and what its parts cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/record/walk_run.h"
#include "display/surface.h"
#include "extended/arithmetic.h"
#include "frame/statement_check.h"
#include "host/clock/live_clock.h"
#include "random/clock.h"
#include "random/generator.h"
#include "walk/program.h"
#include "walk/walker_program.h"

namespace morvane {
namespace {

struct EndOfRun {};

// The record tool's clock: reading r is start + r hundredths; throws after `limit` reads.
class CountingClock : public random::Clock {
 public:
  explicit CountingClock(std::uint64_t limit) : limit_(limit) {}
  std::uint32_t ReadHundredths() override {
    if (reads_ == limit_) throw EndOfRun{};
    const std::uint32_t h = hundredths_;
    ++reads_;
    if (++hundredths_ == random::kHundredthsPerDay) hundredths_ = 0;
    return h;
  }

 private:
  std::uint64_t limit_;
  std::uint64_t reads_ = 0;
  std::uint32_t hundredths_ = 4320000;  // 12:00:00.00
};

class OffScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

constexpr std::int64_t kReadsPerRun = 1 << 20;

// WalkerProgram on `surface` for kReadsPerRun clock reads; returns the generator's state.
std::uint32_t RunWalkerProgram(display::Surface& surface) {
  random::Generator generator;
  CountingClock clock(static_cast<std::uint64_t>(kReadsPerRun));
  frame::StatementChecker checker;
  walk::ProgramVariables variables;
  walk::Machine machine{surface, generator, clock, checker, variables};
  try {
    walk::WalkerProgram(machine);
  } catch (const EndOfRun&) {
  }
  return generator.state();
}

// One step (one clock read: steps and launches) of WalkerProgram with its statement checks.
void WalkerStep(benchmark::State& state) {
  OffScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  for (auto _ : state) benchmark::DoNotOptimize(RunWalkerProgram(*surface));
  state.SetItemsProcessed(state.iterations() * kReadsPerRun);
}
BENCHMARK(WalkerStep)
    ->Name("WalkerProgram through the Clock interface: one clock read")
    ->Unit(benchmark::kMillisecond);

// One step as the record tool runs it: the frame's start-up and end, the statement checks, the
// scripted clock that counts steps, the break that ends the run; on either arithmetic.
void RecordedStep(benchmark::State& state, extended::ArithmeticKind arithmetic) {
  constexpr std::uint64_t kSteps = 1 << 20;
  for (auto _ : state) {
    record::OffScreen screen;
    record::WalkRun run(record::RunSettings{kSteps, 4320000, 1, 1, arithmetic}, screen);
    benchmark::DoNotOptimize(run.Run());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSteps));
}
BENCHMARK_CAPTURE(RecordedStep, x87, extended::ArithmeticKind::kX87)
    ->Name("morvane-record run: one step")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordedStep, software, extended::ArithmeticKind::kSoftware)
    ->Name("morvane-record run on the software arithmetic: one step")
    ->Unit(benchmark::kMillisecond);

// The same arithmetic as a bare loop: no statement checks, no surface or clock object, no frame;
// the program's variables in locals and the raster a plain array. It makes the same plots in the
// same order, so its raster after a run equals the program's (checked before timing).
class BareLoop {
 public:
  static constexpr std::uint32_t kNowhere = 640 * 350;

  BareLoop() : raster_(std::make_unique<std::array<std::uint8_t, kNowhere + 1>>()) {}

  void Run(std::int64_t reads) {
    raster_->fill(0);
    random::Generator generator;
    std::uint32_t hundredths = 4320000;
    std::uint32_t lastHundredths = 0;
    float time = 0.0f;
    auto draw = [&] {
      if (hundredths != lastHundredths) {
        lastHundredths = hundredths;
        time = random::TimeOfDayFromHundredths(hundredths);
      }
      if (++hundredths == random::kHundredthsPerDay) hundredths = 0;
      generator.Reseed(static_cast<double>(time));
      return generator.NextRandom(1.0f);
    };
    constexpr std::array<std::int8_t, 8> kDx = {+1, +1, 0, -1, -1, -1, 0, +1};
    constexpr std::array<std::int8_t, 8> kDy = {0, +1, +1, +1, 0, -1, -1, -1};
    plot(Slot(0, 0), 15);
    std::array<std::uint32_t, 5> trail;
    trail.fill(Slot(399, 399));
    for (;;) {
      if (reads-- == 0) return;
      const float angle = static_cast<float>(static_cast<long double>(draw()) * 6.2832f);
      float x = static_cast<float>(std::cos(static_cast<long double>(angle)) * 100.0L);
      float y = static_cast<float>(std::sin(static_cast<long double>(angle)) * 100.0L);
      trail[0] = Slot(x, y);
      plot(trail[0], 14);
      for (;;) {
        if (reads-- == 0) return;
        draw();
        const std::size_t rule = walk::StepRule(generator.state());
        x = walk::AddUnit(x, kDx[rule]);
        y = walk::AddUnit(y, kDy[rule]);
        if (walk::EscapesCircle<extended::X87Arithmetic>({x, y})) {
          plot(Slot(x, y), 0);
          break;
        }
        const std::uint32_t head = Slot(x, y);
        plot(head, 14);
        plot(trail[0], 12);
        plot(trail[1], 10);
        plot(trail[2], 9);
        plot(trail[3], 1);
        plot(trail[4], 0);
        trail = {head, trail[0], trail[1], trail[2], trail[3]};
      }
      for (const std::uint32_t slot : trail) plot(slot, 0);
    }
  }

  std::uint8_t At(int column, int row) const {
    return (*raster_)[static_cast<std::size_t>(row * 640 + column)];
  }
  const std::uint8_t* data() const { return raster_->data(); }

 private:
  void plot(std::uint32_t slot, std::uint8_t colour) { (*raster_)[slot] = colour; }

  // The walker's window (-99, 100)-(219, -99) on the whole raster, as the surface maps it.
  static std::uint32_t Slot(float x, float y) {
    static const double kXScale = static_cast<double>(639.0L / 318.0L);
    static const double kYScale = static_cast<double>(349.0L / 199.0L);
    std::int32_t column = 0;
    std::int32_t row = 0;
    if (!display::Surface::RoundScaled(x + 99.0, x, kXScale, column) ||
        !display::Surface::RoundScaled(100.0 - y, y, kYScale, row)) {
      using A = extended::X87Arithmetic;
      column = A::RoundToInt16((A::Widen(x) + 99.0L) * A::Widen(kXScale));
      row = A::RoundToInt16((100.0L - A::Widen(y)) * A::Widen(kYScale));
    }
    if (column < 0 || column > 639 || row < 0 || row > 349) return kNowhere;
    return static_cast<std::uint32_t>(row * 640 + column);
  }

  std::unique_ptr<std::array<std::uint8_t, kNowhere + 1>> raster_;
};

// The bare loop's raster against the program's, after the same reads.
bool BareLoopMatchesProgram() {
  OffScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  RunWalkerProgram(*surface);
  BareLoop bare;
  bare.Run(kReadsPerRun);
  for (int row = 0; row < 350; ++row) {
    for (int column = 0; column < 640; ++column) {
      if (bare.At(column, row) != display::AttributeOf(surface->raster().At(column, row)))
        return false;
    }
  }
  return true;
}

void BareLoopStep(benchmark::State& state) {
  if (!BareLoopMatchesProgram()) {
    state.SkipWithError("the bare loop's raster differs from the program's");
    return;
  }
  BareLoop bare;
  for (auto _ : state) {
    bare.Run(kReadsPerRun);
    benchmark::DoNotOptimize(bare.data());
  }
  state.SetItemsProcessed(state.iterations() * kReadsPerRun);
}
BENCHMARK(BareLoopStep)
    ->Name("bare loop: one clock read (a step or a launch)")
    ->Unit(benchmark::kMillisecond);

void PlotPoint(benchmark::State& state) {
  OffScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  surface->SetScreenMode(display::kGraphicsMode);
  surface->SetWorldWindow(-99, 100, 219, -99, 0);
  float x = -99.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(surface->PlotPoint(display::WorldPoint{x, 0.37f * x}, 14));
    x = x > 100.0f ? -99.5f : x + 0.731f;
  }
}
BENCHMARK(PlotPoint);

void PlotMapped(benchmark::State& state) {
  OffScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  surface->SetScreenMode(display::kGraphicsMode);
  surface->SetWorldWindow(-99, 100, 219, -99, 0);
  std::array<display::MappedPoint, 6> points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = surface->MapPoint(display::WorldPoint{static_cast<float>(i), 2.0f});
  }
  constexpr std::array<std::int16_t, 6> kColours = {14, 12, 10, 9, 1, 0};
  for (auto _ : state) {
    surface->PlotMappedRun(points, kColours);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PlotMapped)->Name("PlotMappedRun of six points");

void StatementCheckFastPath(benchmark::State& state) {
  frame::StatementChecker checker;
  std::uint16_t line = 50;
  for (auto _ : state) {
    checker.Check(line);
    line = static_cast<std::uint16_t>(line == 190 ? 50 : line + 10);
  }
  benchmark::DoNotOptimize(checker.line());
}
BENCHMARK(StatementCheckFastPath);

// The desktop program's clock: a coarse real-time read, the local offset at most once a second.
void LiveClockTimeOfDay(benchmark::State& state) {
  host::SystemRealTime source;
  host::LiveClock clock(source);
  random::TimeOfDayReader reader;
  for (auto _ : state) benchmark::DoNotOptimize(reader.Read(clock));
}
BENCHMARK(LiveClockTimeOfDay);

}  // namespace
}  // namespace morvane

BENCHMARK_MAIN();
