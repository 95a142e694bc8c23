#include <gtest/gtest.h>

#include <cstdint>

#include "host/clock/clock_log.h"
#include "host/clock/live_clock.h"
#include "host/clock/pc_timer.h"

namespace morvane::host {
namespace {

struct Hms {
  int h, m, s, c;
};

void ExpectReading(random::ClockReading r, Hms e, const char* what) {
  EXPECT_EQ(r.hours, e.h) << what;
  EXPECT_EQ(r.minutes, e.m) << what;
  EXPECT_EQ(r.seconds, e.s) << what;
  EXPECT_EQ(r.hundredths, e.c) << what;
}

TEST(PcTimer, TicksAndHundredths) {
  struct Case {
    const char* what;
    std::int64_t second;
    std::int64_t nanoseconds;
    std::int64_t ticks;
    Hms reading;
  };
  const Case cases[] = {
      {"midnight", 0, 0, 0, {0, 0, 0, 0}},
      {"just before the first tick", 0, 54925000, 0, {0, 0, 0, 0}},
      {"the first tick, 54.9254 ms", 0, 54926000, 1, {0, 0, 0, 5}},
      {"the second tick", 0, 109851000, 2, {0, 0, 0, 10}},
      {"one second", 1, 0, 18, {0, 0, 0, 98}},
      {"noon: the tick that began 1.9 ms before", 43200, 0, 786521, {11, 59, 59, 98}},
      {"an hour", 3600, 0, 65543, {0, 59, 59, 97}},
      // The PC's count wraps at 0x1800B0, a little before the real midnight.
      {"the last tick of the day", 86399, 999999999, kTicksPerDay - 1, {23, 59, 59, 79}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksSinceMidnight(c.second, c.nanoseconds), c.ticks) << c.what;
    ExpectReading(PcReading(c.second, c.nanoseconds), c.reading, c.what);
  }
}

TEST(PcTimer, ReadingsStepAboutEighteenTimesASecondAndNeverRunBackwards) {
  int steps = 0;
  std::uint32_t last = HundredthsFromTicks(0);
  for (std::int64_t ms = 1; ms <= 1000; ++ms) {
    const std::uint32_t now = HundredthsFromTicks(TicksSinceMidnight(7, ms * 1000000));
    if (ms == 1) last = HundredthsFromTicks(TicksSinceMidnight(7, 0));
    EXPECT_GE(now, last);
    if (now != last) {
      EXPECT_TRUE(now - last == 5 || now - last == 6) << ms;  // 5.49 hundredths a tick
      ++steps;
    }
    last = now;
  }
  EXPECT_TRUE(steps == 18 || steps == 19);
}

TEST(PcTimer, TheNextTickFollowsTheTimerFromAnyReading) {
  // From each tick's reading, and from a reading between two ticks, the next tick's reading.
  for (std::int64_t t = 0; t < 40; ++t) {
    EXPECT_EQ(NextTickHundredths(HundredthsFromTicks(t)), HundredthsFromTicks(t + 1)) << t;
    EXPECT_EQ(NextTickHundredths(HundredthsFromTicks(t + 1) - 1), HundredthsFromTicks(t + 1)) << t;
  }
  EXPECT_EQ(NextTickHundredths(HundredthsFromTicks(kTicksPerDay - 1)), 0u);
  EXPECT_EQ(NextTickHundredths(random::kHundredthsPerDay - 1), 0u);  // past the last tick
}

TEST(PcTimer, LocalSecondOfDayWrapsBothWays) {
  EXPECT_EQ(LocalSecondOfDay(0, 0), 0);
  EXPECT_EQ(LocalSecondOfDay(86399, 0), 86399);
  EXPECT_EQ(LocalSecondOfDay(86400, 0), 0);
  EXPECT_EQ(LocalSecondOfDay(86399, 1), 0);         // an offset across midnight
  EXPECT_EQ(LocalSecondOfDay(3600, -7200), 82800);  // west of UTC, the previous local day
  EXPECT_EQ(LocalSecondOfDay(-1, 0), 86399);        // before the epoch
  EXPECT_EQ(LocalSecondOfDay(1700000000, 3600), (1700000000 + 3600) % 86400);
}

TEST(PcTimer, OutOfRangeInputsStillGiveValidReadings) {
  for (const std::int64_t ns : {std::int64_t{-1}, std::int64_t{1000000000}, std::int64_t{-5}}) {
    const random::ClockReading r = PcReading(100, ns);
    EXPECT_EQ(r.seconds, 39);
    EXPECT_EQ(r.minutes, 1);
  }
  const random::ClockReading r = PcReading(90000, 0);
  EXPECT_LT(r.hours, 24);
}

class SteppedTime final : public RealTimeSource {
 public:
  RealTime Now() override { return now; }
  std::int64_t UtcOffsetSeconds(std::int64_t) override {
    ++offsetLookups;
    return offset;
  }
  RealTime now{};
  std::int64_t offset = 0;
  int offsetLookups = 0;
};

TEST(LiveClock, WorksOutTheOffsetOnlyWhenTheSecondChanges) {
  SteppedTime time;
  time.now = RealTime{1700000000, 0};
  LiveClock clock(time);
  for (int i = 0; i < 1000; ++i) {
    time.now.nanoseconds = i * 999999;
    clock.Read();
  }
  EXPECT_EQ(time.offsetLookups, 1);
  time.now.seconds += 1;
  clock.Read();
  clock.Read();
  EXPECT_EQ(time.offsetLookups, 2);
}

TEST(LiveClock, LocalTimeAcrossMidnightAndAClockSetBack) {
  SteppedTime time;
  LiveClock clock(time);
  // 2023-11-14 22:13:20 UTC, at UTC+2: 00:13:20 local on the next day.
  time.now = RealTime{1700000000, 0};
  time.offset = 7200;
  ExpectReading(clock.Read(), {0, 13, 19, 98}, "after local midnight");
  // Local 23:59:59.95 the day before.
  time.now = RealTime{1700000000 - 800 - 1, 950000000};
  ExpectReading(clock.Read(), {23, 59, 59, 79}, "set back before midnight");
  // Set back before the epoch, west of UTC.
  time.now = RealTime{-86400 * 3 + 5, 500000000};
  time.offset = -5 * 3600;
  ExpectReading(clock.Read(), {19, 0, 5, 46}, "before the epoch");
}

// An offset that follows a daylight-saving change at one instant, as the C library's would.
class SteppedTimeWithChange final : public RealTimeSource {
 public:
  RealTime Now() override { return now; }
  std::int64_t UtcOffsetSeconds(std::int64_t utcSeconds) override {
    return utcSeconds < changeAt ? 3600 : 7200;
  }
  RealTime now{};
  std::int64_t changeAt = 0;
};

// A run whose host clock crosses local midnight, is set forwards and backwards, and meets a change
// of the local offset: every reading is the PC's reading of the local time at that instant, with
// no trace of the reading before.
TEST(LiveClock, EveryReadingFollowsTheHostClockWhereverItJumps) {
  constexpr std::int64_t kMidnightUtc = 1700006400;  // 2023-11-15 00:00:00 UTC
  SteppedTimeWithChange time;
  time.changeAt = kMidnightUtc + 86400 * 30;
  LiveClock clock(time);
  const struct {
    const char* what;
    RealTime now;
    Hms reading;
  } steps[] = {
      {"local 00:59:59.90", {kMidnightUtc - 1, 900000000}, {0, 59, 59, 86}},
      {"set back across local midnight", {kMidnightUtc - 3601, 990000000}, {23, 59, 59, 79}},
      {"the timer's wrap at local midnight", {kMidnightUtc - 3600, 0}, {0, 0, 0, 0}},
      {"set back within the same second", {kMidnightUtc - 3601, 10000000}, {23, 59, 58, 97}},
      {"set forwards by days", {kMidnightUtc + 86400 * 3 + 45296, 0}, {13, 34, 55, 96}},
      {"set back by an hour", {kMidnightUtc + 86400 * 3 + 41696, 0}, {12, 34, 55, 98}},
      {"just before the offset changes", {time.changeAt - 1, 999000000}, {0, 59, 59, 97}},
      {"just after it: 02:00, in the tick begun before", {time.changeAt, 0}, {1, 59, 59, 95}},
      {"set back before the change again", {time.changeAt - 1, 999000000}, {0, 59, 59, 97}},
  };
  for (const auto& step : steps) {
    time.now = step.now;
    const random::ClockReading r = clock.Read();
    ExpectReading(r, step.reading, step.what);
    EXPECT_EQ(clock.ReadHundredths(), random::HundredthsSinceMidnight(r)) << step.what;
  }
}

// A shifted clock starts at the given time of day and runs on at its source's rate, across
// midnight, whatever the time zone.
TEST(ShiftedRealTime, StartsAtTheGivenTimeOfDayAndRunsOn) {
  for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{-5 * 3600}, std::int64_t{7200}}) {
    SteppedTime time;
    time.offset = offset;
    time.now = RealTime{1700000000, 123456789};
    ShiftedRealTime shifted(time, 8639700);  // 23:59:57.00
    LiveClock clock(shifted);
    ExpectReading(clock.Read(), {23, 59, 56, 99}, "the start, in the tick begun before");
    time.now.seconds += 4;
    ExpectReading(clock.Read(), {0, 0, 0, 98}, "four seconds on, past midnight");
  }
}

TEST(ClockLog, KeepsEveryEntryExactlyWhateverItsSize) {
  ClockLog log;
  const std::vector<ClockChange> entries = {
      {0, 8639990},                 // the first reading, just before midnight
      {1, 8639995},                 // the very next read
      {70, 1},                      // across midnight
      {70 + (1ull << 40), 6},       // a gap of 2^40 reads
      {(1ull << 63) + 5, 4320000},  // far along, and half a day on
      {(1ull << 63) + 6, 4319999},  // set back a hundredth: almost a day forwards
  };
  for (const ClockChange& e : entries) log.Add(e.read, e.hundredths);
  EXPECT_EQ(log.entries(), entries.size());
  EXPECT_EQ(log.Entries(), entries);
}

// Seven bits a byte, low first: an entry costs its gap's bytes and its step's, each at the
// boundaries of its length and at its largest.
TEST(ClockLog, EncodesEachNumberInSevenBitsAByte) {
  const struct {
    std::uint64_t gap;
    std::uint32_t step;
    std::size_t bytes;
  } cases[] = {
      {127, 1, 2}, {128, 1, 3},   {16383, 1, 3}, {16384, 1, 4},   {1, 127, 2},
      {1, 128, 3}, {1, 16383, 3}, {1, 16384, 4}, {1, 8639999, 5}, {~0ull, 8639999, 14},
  };
  for (const auto& c : cases) {
    ClockLog log;
    log.Add(0, 0);
    const std::size_t first = log.bytes();
    log.Add(c.gap, c.step);
    EXPECT_EQ(log.bytes() - first, c.bytes) << c.gap << " " << c.step;
    EXPECT_EQ(log.Entries(), (std::vector<ClockChange>{{0, 0}, {c.gap, c.step}}))
        << c.gap << " " << c.step;
  }
}

TEST(ClockLog, TakesAFewBytesATick) {
  ClockLog log;
  std::uint64_t read = 0;
  for (std::int64_t t = 0; t < 65543; ++t, read += 1000) log.Add(read, HundredthsFromTicks(t));
  EXPECT_LE(log.bytes(), 3u * 65543 + 8);
}

// The log names every read of a run: the first reading at read 0, then each change at the read
// that first gave it, across midnight too; reads at one instant, or at another instant of the same
// reading, add nothing.
TEST(LiveClock, LogsTheFirstReadingAndEachChangeAtItsRead) {
  SteppedTime time;
  LiveClock clock(time);
  const std::int64_t beforeMidnight = 1700006400 - 1;  // 23:59:59 UTC
  time.now = RealTime{beforeMidnight, 800000000};
  std::vector<ClockChange> expected;
  std::uint64_t reads = 0;
  auto readTimes = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t h = clock.ReadHundredths();
      if (expected.empty() || expected.back().hundredths != h) expected.push_back({reads, h});
      ++reads;
    }
  };
  readTimes(3);
  time.now.nanoseconds = 800000001;  // another instant, the same tick
  readTimes(2);
  time.now = RealTime{beforeMidnight + 1, 10000000};  // the timer's wrap to 0
  readTimes(4);
  time.now.nanoseconds = 60000000;
  readTimes(1);
  EXPECT_EQ(clock.reads(), 10u);
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[0].hundredths, 8639979u);
  EXPECT_EQ(expected[1], (ClockChange{5, 0}));
  EXPECT_EQ(clock.log().Entries(), expected);
}

}  // namespace
}  // namespace morvane::host
