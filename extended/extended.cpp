// Placeholder until the software arithmetic lands: the x86-64 long double in the Extended layout.
#include "extended/extended.h"

#include <cmath>
#include <cstring>

namespace morvane::extended {
namespace {

ExceptionHandler handler = nullptr;
thread_local std::uint8_t sticky = 0;

long double Native(Extended e) {
  long double value = 0.0L;
  const std::uint64_t significand = e.significand();
  const std::uint16_t signExponent =
      static_cast<std::uint16_t>((e.negative() ? 0x8000u : 0u) | e.exponent());
  std::memcpy(&value, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &signExponent, sizeof signExponent);
  return value;
}

Extended FromNative(long double value) {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&value) + 8,
              sizeof signExponent);
  return Extended::FromBits((signExponent & 0x8000u) != 0,
                            static_cast<std::uint16_t>(signExponent & 0x7FFFu), significand);
}

}  // namespace

void SetExceptionHandler(ExceptionHandler h) {
  handler = h;
}
ExceptionHandler CurrentExceptionHandler() {
  return handler;
}
std::uint8_t StickyFlags() {
  return sticky;
}
void ClearStickyFlags() {
  sticky = 0;
}

Extended Extended::FromFloat(float value) {
  return FromNative(value);
}
Extended Extended::FromDouble(double value) {
  return FromNative(value);
}
float Extended::ToFloat() const {
  return static_cast<float>(Native(*this));
}
double Extended::ToDouble() const {
  return static_cast<double>(Native(*this));
}
std::int16_t Extended::RoundToInt16() const {
  const long double shifted = Native(*this) + 0x1.8p63L;
  std::uint64_t significand = 0;
  std::memcpy(&significand, &shifted, sizeof significand);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(significand));
}

Extended operator+(Extended a, Extended b) {
  return FromNative(Native(a) + Native(b));
}
Extended operator-(Extended a, Extended b) {
  return FromNative(Native(a) - Native(b));
}
Extended operator*(Extended a, Extended b) {
  return FromNative(Native(a) * Native(b));
}
Extended operator/(Extended a, Extended b) {
  return FromNative(Native(a) / Native(b));
}
Extended operator-(Extended a) {
  return FromNative(-Native(a));
}
bool operator<(Extended a, Extended b) {
  return Native(a) < Native(b);
}
bool operator>(Extended a, Extended b) {
  return Native(a) > Native(b);
}
bool operator<=(Extended a, Extended b) {
  return Native(a) <= Native(b);
}
bool operator>=(Extended a, Extended b) {
  return Native(a) >= Native(b);
}
bool operator==(Extended a, Extended b) {
  return Native(a) == Native(b);
}

Extended Cos(float angle) {
  return FromNative(std::cos(static_cast<long double>(angle)));
}
Extended Sin(float angle) {
  return FromNative(std::sin(static_cast<long double>(angle)));
}

}  // namespace morvane::extended
