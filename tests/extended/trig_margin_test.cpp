// Every binary32 angle in [0, 6.2832): the computed cosine and sine, before their rounding, lie
// further from a rounding tie than their error bound, so both round correctly.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "extended/extended.h"
#include "extended/internal.h"
#include "extended/trig.h"

namespace morvane::extended {
namespace {

// How many error bounds the value lies from the halfway point between its two neighbouring
// 64-bit significands.
double Margin(const trig::Unrounded& value) {
  const internal::U128 half = internal::U128{1} << (value.fractionBits - 1);
  const internal::U128 distance = value.below >= half ? value.below - half : half - value.below;
  return static_cast<double>(distance) / static_cast<double>(value.bound);
}

TEST(CosSinMargin, EveryAngleRoundsCorrectly) {
  constexpr std::uint32_t kFirst = 0x00000001;  // 0 is exact
  constexpr std::uint32_t kEnd = 0x40C90FF9;    // 6.2832f, the first angle beyond the range
  constexpr unsigned kThreads = 8;
  struct Hardest {
    double margin = 1e300;
    std::uint32_t angle = 0;
    bool sine = false;
  };
  std::vector<Hardest> hardest(kThreads);
  std::vector<std::uint64_t> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Hardest local;
      std::uint64_t failed = 0;
      for (std::uint32_t bits = kFirst + t; bits < kEnd; bits += kThreads) {
        const trig::UnroundedPair r = trig::CosSinUnrounded(std::bit_cast<float>(bits));
        const double cosMargin = Margin(r.cos);
        const double sinMargin = Margin(r.sin);
        if (!(cosMargin > 1.0) || !(sinMargin > 1.0)) {
          if (failed++ < 4) std::printf("too near a tie: angle 0x%08X\n", bits);
        }
        if (cosMargin < local.margin) local = Hardest{cosMargin, bits, false};
        if (sinMargin < local.margin) local = Hardest{sinMargin, bits, true};
      }
      hardest[t] = local;
      failures[t] = failed;
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::uint64_t failed = 0;
  for (const std::uint64_t f : failures) failed += f;
  const Hardest worst =
      *std::min_element(hardest.begin(), hardest.end(),
                        [](const Hardest& a, const Hardest& b) { return a.margin < b.margin; });
  for (const Hardest& h : hardest) {
    std::printf("near a tie: the %s of angle 0x%08X, %.3g error bounds from it%s\n",
                h.sine ? "sine" : "cosine", h.angle, h.margin,
                h.angle == worst.angle ? ", the closest" : "");
  }
  EXPECT_EQ(failed, 0u);
}

}  // namespace
}  // namespace morvane::extended
