// What the software extended operations cost, beside the x87's long double for the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "extended/arithmetic.h"
#include "extended/extended.h"

namespace morvane {
namespace {

using extended::Extended;

// The launch angles of 4096 draws spread over [0, 1).
std::vector<float> LaunchAngles() {
  std::vector<float> angles;
  for (std::uint32_t k = 0; k < 4096; ++k) {
    // 4093 is odd, so k * 4093 mod 4096 takes each value below 4096 once, stepping down by 3: k =
    // 1 gives 4093, k = 2 gives 4090. The integer is at most 16774354, below 2^24, so its
    // conversion to float is exact and draw stays below 1.
    const float draw = static_cast<float>(k * 4093u % 4096u * 4096u + 1234u) * 0x1p-24f;
    // The product is formed in binary64 and rounded once to binary32.
    angles.push_back(static_cast<float>(static_cast<double>(draw) * 6.2832f));
  }
  return angles;
}

std::vector<Extended> Operands() {
  std::vector<Extended> values;
  // The angles lie in [0, 6.2832), so the operands run from just above 1 to about 233.4: no
  // divisor is zero, and each fits 16 bits when rounded.
  for (const float a : LaunchAngles()) values.push_back(Extended::FromFloat(a * 37.0f + 1.0f));
  return values;
}

template <typename Op>
void BinaryOperation(benchmark::State& state, Op op) {
  const std::vector<Extended> values = Operands();
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask stands in for a modulo and relies on there being exactly 4096 operands: at i = 4095
    // the pair is values[4095] and values[0].
    const Extended r = op(values[i & 4095], values[(i + 1) & 4095]);
    benchmark::DoNotOptimize(r);
    ++i;
  }
}

void Add(benchmark::State& state) {
  BinaryOperation(state, [](Extended a, Extended b) { return a + b; });
}
void Multiply(benchmark::State& state) {
  BinaryOperation(state, [](Extended a, Extended b) { return a * b; });
}
void Divide(benchmark::State& state) {
  BinaryOperation(state, [](Extended a, Extended b) { return a / b; });
}
BENCHMARK(Add)->Name("Extended: add");
BENCHMARK(Multiply)->Name("Extended: multiply");
BENCHMARK(Divide)->Name("Extended: divide");

void Store(benchmark::State& state) {
  const std::vector<Extended> values = Operands();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(values[i++ & 4095].ToFloat());
}
BENCHMARK(Store)->Name("Extended: store to binary32");

void RoundToInt16(benchmark::State& state) {
  const std::vector<Extended> values = Operands();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(values[i++ & 4095].RoundToInt16());
}
BENCHMARK(RoundToInt16)->Name("Extended: round to 16 bits");

void Cos(benchmark::State& state) {
  const std::vector<float> angles = LaunchAngles();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(extended::Cos(angles[i++ & 4095]));
}
void Sin(benchmark::State& state) {
  const std::vector<float> angles = LaunchAngles();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(extended::Sin(angles[i++ & 4095]));
}
// Takes the same angles as Cos and Sin, so its time can be set against the sum of theirs.
void CosSin(benchmark::State& state) {
  const std::vector<float> angles = LaunchAngles();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(extended::CosSin(angles[i++ & 4095]));
}
BENCHMARK(Cos)->Name("Extended: cosine");
BENCHMARK(Sin)->Name("Extended: sine");
BENCHMARK(CosSin)->Name("Extended: cosine and sine together");

// The launch point as the program takes it: angle, cosine, sine, the two products by 100 and the
// three stores.
template <typename A>
void LaunchPoint(benchmark::State& state) {
  std::uint32_t k = 12345;
  for (auto _ : state) {
    // The mask keeps k below 2^24, so it converts to float exactly and draw stays in [0, 1).
    // Unsigned wrap at 2^32 does no harm, as only the low 24 bits are kept.
    k = (k * 1103515245u + 12345u) & 0xFFFFFF;
    const float draw = static_cast<float>(k) * 0x1p-24f;
    const float angle = A::ToFloat(A::Widen(draw) * A::Widen(6.2832f));
    // Both results are multiplied by a widened 100 before ToFloat, so the angle is the only
    // intermediate value narrowed to binary32.
    const auto [cosine, sine] = A::CosSin(angle);
    benchmark::DoNotOptimize(A::ToFloat(cosine * A::Widen(100.0f)));
    benchmark::DoNotOptimize(A::ToFloat(sine * A::Widen(100.0f)));
  }
}
BENCHMARK(LaunchPoint<extended::SoftwareArithmetic>)->Name("Extended: launch point");
#if defined(__x86_64__)
BENCHMARK(LaunchPoint<extended::X87Arithmetic>)
    ->Name("x87: launch point, the C library's cosine and sine");
#endif

}  // namespace
}  // namespace morvane

BENCHMARK_MAIN();
