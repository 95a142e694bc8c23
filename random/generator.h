// The 24-bit linear congruential generator and its reseeding from a number.
#pragma once

#include <bit>
#include <cstdint>

namespace morvane::random {

inline constexpr std::uint32_t kInitialState = 0x050000;
inline constexpr std::uint32_t kMultiplier = 16598013;  // 0xFD43FD
inline constexpr std::uint32_t kIncrement = 12820163;   // 0xC39EC3
inline constexpr std::uint32_t kStateMask = 0xFFFFFF;   // modulus 2^24
inline constexpr float kResultDivisor = 16777216.0f;    // bits 0x4B800000

// One advance of the generator: (state * multiplier + increment) mod 2^24.
constexpr std::uint32_t Advance(std::uint32_t state) {
  return (state * kMultiplier + kIncrement) & kStateMask;
}

// The 16-bit word that Reseed writes into the middle and high bytes:
// bits 32-47 of the double's pattern XOR bits 48-63.
inline std::uint16_t ReseedWord(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return static_cast<std::uint16_t>((bits >> 32) ^ (bits >> 48));
}

class Generator {
 public:
  // Positive argument: advance, then draw. Zero: draw without advancing. Negative: seed from the
  // argument's bits, advance, then draw. The class is read from the 32-bit pattern.
  float NextRandom(float argument) {
    const auto bits = std::bit_cast<std::uint32_t>(argument);
    if ((bits & 0x80000000u) != 0) {
      // Low three bytes plus the top byte, the carry out of 24 bits dropped.
      state_ = Advance(((bits & kStateMask) + (bits >> 24)) & kStateMask);
    } else if ((bits & 0xFFFF0000u) != 0) {
      state_ = Advance(state_);
    }
    return Draw();
  }

  // Middle and high bytes take ReseedWord(value); the low byte is kept; no draw.
  void Reseed(double value) {
    state_ = (static_cast<std::uint32_t>(ReseedWord(value)) << 8) | (state_ & 0xFF);
  }

  std::uint32_t state() const { return state_; }
  void set_state(std::uint32_t state) { state_ = state & kStateMask; }

 private:
  // Exact: every state fits in a binary32 significand.
  float Draw() const { return static_cast<float>(state_) / kResultDivisor; }

  std::uint32_t state_ = kInitialState;
};

}  // namespace morvane::random
