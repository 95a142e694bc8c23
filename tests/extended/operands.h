// Operands for comparing the software arithmetic with the x87: special values, random bit
// patterns, and random values near the places where rounding, cancellation, overflow and
// underflow happen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "extended/extended.h"

namespace morvane::extended::testing {

inline std::string Hex(Extended e) {
  char text[40];
  std::snprintf(text, sizeof text, "%s%04X:%016llX", e.negative() ? "-" : "+", e.exponent(),
                static_cast<unsigned long long>(e.significand()));
  return text;
}

inline bool Same(Extended a, Extended b) {
  return a.negative() == b.negative() && a.exponent() == b.exponent() &&
         a.significand() == b.significand();
}

inline Extended Bits(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return Extended::FromBits(negative, exponent, significand);
}

// Zeros, infinities, NaNs, the largest and smallest normals and subnormals of the three formats,
// and ordinary numbers; each of both signs.
inline std::vector<Extended> SpecialValues() {
  constexpr std::uint64_t kJ = 0x8000000000000000u;
  std::vector<Extended> magnitudes = {
      Bits(false, 0, 0),                              // zero
      Bits(false, 0x7FFF, kJ),                        // infinity
      Bits(false, 0x7FFF, 0xC000000000000000u),       // quiet NaN (the default one's pattern)
      Bits(false, 0x7FFF, 0xC000000000000001u),       // quiet NaN, low payload
      Bits(false, 0x7FFF, 0xFFFFFFFFFFFFFFFFu),       // quiet NaN, largest payload
      Bits(false, 0x7FFF, 0x8000000000000001u),       // signalling NaN
      Bits(false, 0x7FFF, 0xBFFFFFFFFFFFFFFFu),       // signalling NaN, largest payload
      Bits(false, 0x7FFE, 0xFFFFFFFFFFFFFFFFu),       // largest extended
      Bits(false, 0x0001, kJ),                        // smallest normal extended
      Bits(false, 0x0000, 0x7FFFFFFFFFFFFFFFu),       // largest subnormal extended
      Bits(false, 0x0000, 1),                         // smallest subnormal extended
      Bits(false, 0x0000, 0x4000000000000000u),       // a subnormal extended
      Extended::FromFloat(3.4028234663852886e38f),    // largest binary32
      Extended::FromFloat(1.1754943508222875e-38f),   // smallest normal binary32
      Extended::FromFloat(1.1754942106924411e-38f),   // largest subnormal binary32
      Extended::FromFloat(1.4012984643248171e-45f),   // smallest subnormal binary32
      Extended::FromDouble(1.7976931348623157e308),   // largest binary64
      Extended::FromDouble(2.2250738585072014e-308),  // smallest normal binary64
      Extended::FromDouble(2.2250738585072009e-308),  // largest subnormal binary64
      Extended::FromDouble(4.9406564584124654e-324),  // smallest subnormal binary64
      Bits(false, 16383, kJ),                         // 1
      Bits(false, 16383, 0xFFFFFFFFFFFFFFFFu),        // 2 - 2^-63
      Bits(false, 16383 + 63, 0xC000000000000000u),   // 1.5 * 2^63
      Bits(false, 16383 + 6, 0xC800000000000000u),    // 100
      Bits(false, 16383 + 13, 0x9C40000000000000u),   // 10000
      Bits(false, 16383 + 1, 0xC90FDAA22168C235u),    // pi
      Bits(false, 16383 - 1, kJ | 1),                 // just above 0.5
      Bits(false, 0x7FFE - 64, 0xFFFFFFFFFFFFFFFFu),
      Bits(false, 64, kJ),
  };
  std::vector<Extended> values;
  for (const Extended m : magnitudes) {
    values.push_back(m);
    values.push_back(-m);
  }
  return values;
}

class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed), specials_(SpecialValues()) {}

  std::uint64_t Next64() { return rng_(); }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  // A significand of random runs of ones and zeros, or random bits, or a few bits at the top.
  std::uint64_t Pattern() {
    switch (Below(4)) {
      case 0:
        return rng_();
      case 1: {
        std::uint64_t bits = 0;
        int position = 64;
        bool one = Below(2) != 0;
        while (position > 0) {
          const int run = 1 + static_cast<int>(Below(position < 12 ? 4 : 24));
          const int take = std::min(run, position);
          position -= take;
          if (one) bits |= ((take == 64 ? ~0ull : (1ull << take) - 1) << position);
          one = !one;
        }
        return bits;
      }
      case 2:
        return rng_() & ~((1ull << Below(64)) - 1);  // low bits clear
      default:
        return rng_() | ((1ull << Below(64)) - 1);  // low bits set
    }
  }

  std::uint64_t Significand(std::uint16_t exponent) {
    const std::uint64_t bits = Pattern();
    constexpr std::uint64_t kJ = 0x8000000000000000u;
    return exponent == 0 ? bits & ~kJ : bits | kJ;
  }

  Extended Around(int centre, int spread) {
    const int e = std::clamp(
        centre - spread + static_cast<int>(Below(static_cast<std::uint32_t>(2 * spread + 1))), 0,
        0x7FFE);
    const auto exponent = static_cast<std::uint16_t>(e);
    return Bits(Below(2) != 0, exponent, Significand(exponent));
  }

  Extended Next() {
    switch (Below(10)) {
      case 0: {
        const auto exponent = static_cast<std::uint16_t>(rng_() & 0x7FFF);
        return Bits(Below(2) != 0, exponent, rng_());  // any pattern, unsupported ones too
      }
      case 1: {
        const auto exponent = static_cast<std::uint16_t>(rng_() & 0x7FFF);
        return Bits(Below(2) != 0, exponent, Significand(exponent));
      }
      case 2:
      case 3:
        return Around(16383, 70);
      case 4:
        return Around(0, 70);
      case 5:
        return Around(0x7FFE, 70);
      case 6:
        return Around(16383 - 126, 70);  // binary32's small end
      case 7:
        return Around(16383 - 1022, 70);  // binary64's small end
      case 8:
        return Below(2) != 0 ? Around(16383 + 127, 3) : Around(16383 + 1023, 3);
      default:
        return specials_[Below(static_cast<std::uint32_t>(specials_.size()))];
    }
  }

  // A second operand near the first: close in exponent and often in significand, for
  // cancellation and carries.
  Extended Near(Extended a) {
    const int shift = static_cast<int>(Below(3)) == 0 ? static_cast<int>(Below(130)) - 65
                                                      : static_cast<int>(Below(5)) - 2;
    const int e = std::clamp(static_cast<int>(a.exponent()) + shift, 0, 0x7FFE);
    const auto exponent = static_cast<std::uint16_t>(e);
    std::uint64_t significand = a.significand();
    switch (Below(3)) {
      case 0:
        significand += rng_() % 1024 - 512;
        break;
      case 1:
        significand ^= 1ull << Below(64);
        break;
      default:
        significand = Pattern();
        break;
    }
    constexpr std::uint64_t kJ = 0x8000000000000000u;
    significand = exponent == 0 ? significand & ~kJ : significand | kJ;
    return Bits(Below(2) != 0, exponent, significand);
  }

  std::pair<Extended, Extended> Pair() {
    const Extended a = Next();
    return {a, Below(3) == 0 ? Near(a) : Next()};
  }

 private:
  std::mt19937_64 rng_;
  std::vector<Extended> specials_;
};

// Runs `check(operands, failures)` `count` times over a few threads, each with its own
// fixed-seed operands and first running `start`; returns the first failures found.
inline std::vector<std::string> RunParallel(
    std::uint64_t count, std::uint64_t seed,
    const std::function<void(Operands&, std::vector<std::string>&)>& check,
    void (*start)() = nullptr) {
  constexpr unsigned kThreads = 4;
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (start != nullptr) start();
      Operands operands(seed * 1000 + t);
      for (std::uint64_t i = t; i < count && failures[t].size() < 10; i += kThreads) {
        check(operands, failures[t]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> all;
  for (const auto& f : failures) all.insert(all.end(), f.begin(), f.end());
  return all;
}

}  // namespace morvane::extended::testing
