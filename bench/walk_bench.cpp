// What one step of the walk costs, and what its parts cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/record/walk_run.h"
#include "display/surface.h"
#include "frame/statement_check.h"
#include "host/clock/live_clock.h"
#include "random/clock.h"
#include "random/generator.h"
#include "walk/walker_program.h"

namespace morvane {
namespace {

struct EndOfRun {};

// The record tool's clock: reading r is start + r hundredths; throws after `limit` reads.
class CountingClock : public random::Clock {
 public:
  explicit CountingClock(std::uint64_t limit) : limit_(limit) {}
  random::ClockReading Read() override { return random::ReadingFromHundredths(ReadHundredths()); }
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

// One step (one clock read: steps and launches) of WalkerProgram with its statement checks.
void WalkerStep(benchmark::State& state) {
  OffScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  for (auto _ : state) {
    random::Generator generator;
    CountingClock clock(static_cast<std::uint64_t>(kReadsPerRun));
    frame::StatementChecker checker;
    walk::ProgramVariables variables;
    walk::Machine machine{*surface, generator, clock, checker, variables};
    try {
      walk::WalkerProgram(machine);
    } catch (const EndOfRun&) {
    }
    benchmark::DoNotOptimize(generator.state());
  }
  state.SetItemsProcessed(state.iterations() * kReadsPerRun);
}
BENCHMARK(WalkerStep)
    ->Name("WalkerProgram: one clock read (a step or a launch)")
    ->Unit(benchmark::kMillisecond);

// One step as the record tool runs it: the frame's start-up and end, the statement checks, the
// scripted clock that counts steps, the break that ends the run.
void RecordedStep(benchmark::State& state) {
  constexpr std::uint64_t kSteps = 1 << 20;
  for (auto _ : state) {
    record::OffScreen screen;
    record::WalkRun run(record::RunSettings{kSteps, 4320000, 1, 1}, screen);
    benchmark::DoNotOptimize(run.Run());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSteps));
}
BENCHMARK(RecordedStep)->Name("morvane-record run: one step")->Unit(benchmark::kMillisecond);

// The same arithmetic with no statement checks, no surface object and no clock object.
void BareLoop(benchmark::State& state) {
  auto raster = std::make_unique<std::array<std::uint8_t, 640 * 350>>();
  constexpr std::array<float, 7> kThresholds = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.825f};
  constexpr std::array<std::int8_t, 8> kDx = {+1, +1, 0, -1, -1, -1, 0, +1};
  constexpr std::array<std::int8_t, 8> kDy = {0, +1, +1, +1, 0, -1, -1, -1};
  constexpr double kXScale = 639.0 / 318.0;
  constexpr double kYScale = 349.0 / 199.0;
  auto plot = [&](std::array<std::int32_t, 2> p, std::uint8_t colour) {
    if (p[0] >= 0 && p[0] < 640 && p[1] >= 0 && p[1] < 350) {
      (*raster)[static_cast<std::size_t>(p[1] * 640 + p[0])] = colour;
    }
  };
  auto map = [&](float x, float y) {
    return std::array<std::int32_t, 2>{
        static_cast<std::int32_t>(std::lrint((x + 99.0) * kXScale)),
        static_cast<std::int32_t>(std::lrint((100.0 - y) * kYScale))};
  };
  for (auto _ : state) {
    random::Generator generator;
    std::uint32_t hundredths = 4320000;
    std::uint32_t lastHundredths = ~0u;
    float time = 0;
    auto draw = [&] {
      if (hundredths != lastHundredths) {
        lastHundredths = hundredths;
        time = random::TimeOfDayFromHundredths(hundredths);
      }
      ++hundredths;
      generator.Reseed(time);
      return generator.NextRandom(1.0f);
    };
    std::array<std::array<std::int32_t, 2>, 5> trail{};
    trail.fill(map(399, 399));
    float x = 0;
    float y = 0;
    std::int64_t reads = 0;
    while (reads < kReadsPerRun) {
      const float angle = static_cast<float>(static_cast<long double>(draw()) * 6.2832f);
      ++reads;
      x = static_cast<float>(std::cos(static_cast<long double>(angle)) * 100.0L);
      y = static_cast<float>(std::sin(static_cast<long double>(angle)) * 100.0L);
      trail[0] = map(x, y);
      plot(trail[0], 14);
      while (reads < kReadsPerRun) {
        const float d = draw();
        ++reads;
        std::size_t rule = 0;
        for (float t : kThresholds) rule += d >= t ? 1 : 0;
        x += static_cast<float>(kDx[rule]);
        y += static_cast<float>(kDy[rule]);
        if (walk::EscapesCircle({x, y})) {
          plot(map(x, y), 0);
          break;
        }
        const auto head = map(x, y);
        plot(head, 14);
        const std::uint8_t colours[5] = {12, 10, 9, 1, 0};
        for (std::size_t i = 0; i < 5; ++i) plot(trail[i], colours[i]);
        for (std::size_t i = 4; i > 0; --i) trail[i] = trail[i - 1];
        trail[0] = head;
      }
      for (const auto& p : trail) plot(p, 0);
    }
    benchmark::DoNotOptimize(raster->data());
  }
  state.SetItemsProcessed(state.iterations() * kReadsPerRun);
}
BENCHMARK(BareLoop)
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
  std::int16_t column = 0;
  for (auto _ : state) {
    surface->PlotMapped(display::WorldPoint{1.0f, 2.0f}, display::PixelPosition{column, 100}, 14);
    column = static_cast<std::int16_t>(column == 639 ? 0 : column + 1);
  }
}
BENCHMARK(PlotMapped);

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
