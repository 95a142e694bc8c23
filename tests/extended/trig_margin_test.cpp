// Every binary32 angle in [0, 6.2832): the computed cosine and sine lie further from a rounding
// tie than their error bound, so both are correctly rounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "extended/extended.h"
#include "extended/trig.h"

namespace morvane::extended {
namespace {

TEST(CosSinMargin, EveryAngleRoundsCorrectly) {
  constexpr std::uint32_t kEnd = 0x40C90FF9;  // 6.2832f, the first angle beyond the range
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
      for (std::uint32_t bits = t; bits < kEnd; bits += kThreads) {
        const trig::Rounding r = trig::CosSinRounding(std::bit_cast<float>(bits));
        if (!(r.cosMargin > 1.0) || !(r.sinMargin > 1.0)) {
          if (failed++ < 4) std::printf("too near a tie: angle 0x%08X\n", bits);
        }
        if (r.cosMargin < local.margin) local = Hardest{r.cosMargin, bits, false};
        if (r.sinMargin < local.margin) local = Hardest{r.sinMargin, bits, true};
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
