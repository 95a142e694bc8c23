// Every launch point of the 2^24 draws on the software arithmetic, as one digest: the value the
// x87 comparison showed equal to the hardware's, so that processors without an x87 check the same.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

#include "extended/extended.h"
#include "tests/extended/x87.h"

#if MORVANE_HAVE_X87
#include <cmath>
#endif

namespace morvane::extended {
namespace {

struct Launch {
  float x;
  float y;
  std::uint8_t flags;
};

Launch SoftwareLaunch(std::uint32_t k) {
  ClearStickyFlags();
  const float draw = static_cast<float>(k) * 0x1p-24f;
  const float angle = (Extended::FromFloat(draw) * Extended::FromFloat(6.2832f)).ToFloat();
  const CosSinPair cs = CosSin(angle);
  const Extended radius = Extended::FromFloat(100.0f);
  const float x = (cs.cos * radius).ToFloat();
  const float y = (cs.sin * radius).ToFloat();
  return Launch{x, y, StickyFlags()};
}

// FNV-1a over the launch points' binary32 bits and each launch's flags, draws in order, in
// eight parts over as many threads.
template <typename LaunchFunction>
std::uint64_t DigestOfEveryDraw(LaunchFunction launch) {
  constexpr std::uint32_t kDraws = 1u << 24;
  constexpr unsigned kParts = 8;
  std::vector<std::uint64_t> parts(kParts);
  std::vector<std::thread> threads;
  for (unsigned p = 0; p < kParts; ++p) {
    threads.emplace_back([&parts, &launch, p] {
      std::uint64_t hash = 0xCBF29CE484222325u;
      const auto mix = [&hash](std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
          hash ^= (word >> (8 * i)) & 0xFF;
          hash *= 0x100000001B3u;
        }
      };
      for (std::uint32_t k = p * (kDraws / kParts); k < (p + 1) * (kDraws / kParts); ++k) {
        const Launch l = launch(k);
        mix(std::bit_cast<std::uint32_t>(l.x));
        mix(std::bit_cast<std::uint32_t>(l.y));
        mix(l.flags);
      }
      parts[p] = hash;
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::uint64_t all = 0;
  for (const std::uint64_t part : parts) all = all * 0x100000001B3u ^ part;
  return all;
}

constexpr std::uint64_t kLaunchDigest = 0x4EFD88CCBD85DE1Bu;

TEST(LaunchPoints, DigestOfEveryDraw) {
  EXPECT_EQ(DigestOfEveryDraw(SoftwareLaunch), kLaunchDigest);
}

#if MORVANE_HAVE_X87
// The same digest from the program's x87 computation with the C library's cosine and sine
// (every launch but draw 0's inexact).
TEST(LaunchPoints, DigestIsTheX87s) {
  const auto x87Launch = [](std::uint32_t k) {
    const float draw = static_cast<float>(k) * 0x1p-24f;
    const auto angle = static_cast<float>(static_cast<long double>(draw) * 6.2832f);
    const auto x = static_cast<float>(std::cos(static_cast<long double>(angle)) * 100.0L);
    const auto y = static_cast<float>(std::sin(static_cast<long double>(angle)) * 100.0L);
    return Launch{x, y, static_cast<std::uint8_t>(k == 0 ? 0 : kPrecision)};
  };
  EXPECT_EQ(DigestOfEveryDraw(x87Launch), kLaunchDigest);
}
#endif

}  // namespace
}  // namespace morvane::extended
