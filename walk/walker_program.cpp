#include "walk/walker_program.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace morvane::walk {
namespace {

using display::WorldPoint;

// The program's constants, each a binary32 value.
constexpr float kWindowLeft = -99.0f;
constexpr float kWindowTop = 100.0f;
constexpr float kWindowRight = 219.0f;
constexpr float kWindowBottom = -99.0f;
constexpr float kLaunchRadius = 100.0f;
constexpr float kUntouchedSlot = 399.0f;  // far outside the window: plotting it draws nothing
constexpr float kOne = 1.0f;
constexpr float kAngleScale = 6.2832f;  // not 2 pi
constexpr float kEscapeBound = 10000.0f;
constexpr std::array<float, 7> kStepThresholds = {0.125f, 0.25f, 0.375f, 0.5f,
                                                  0.625f, 0.75f, 0.825f};  // 0.825, not 0.875

static_assert(std::bit_cast<std::uint32_t>(kWindowLeft) == 0xC2C60000);
static_assert(std::bit_cast<std::uint32_t>(kWindowTop) == 0x42C80000);
static_assert(std::bit_cast<std::uint32_t>(kWindowRight) == 0x435B0000);
static_assert(std::bit_cast<std::uint32_t>(kUntouchedSlot) == 0x43C78000);
static_assert(std::bit_cast<std::uint32_t>(kOne) == 0x3F800000);
static_assert(std::bit_cast<std::uint32_t>(kAngleScale) == 0x40C90FF9);
static_assert(std::bit_cast<std::uint32_t>(kStepThresholds[6]) == 0x3F533333);
static_assert(std::bit_cast<std::uint32_t>(kEscapeBound) == 0x461C4000);

enum Colour : std::int16_t {
  kBlack = 0,
  kBlue = 1,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightRed = 12,
  kYellow = 14,
  kWhite = 15,
};

// Values are loaded at 64-bit significand and rounded to binary32 only when stored.
long double Wide(float value) {
  return value;
}
float Store(long double value) {
  return static_cast<float>(value);
}

class Program {
 public:
  explicit Program(Machine& machine)
      : surface_(machine.surface),
        generator_(machine.generator),
        clock_(machine.clock),
        checker_(machine.checker),
        v_(machine.variables) {}

  [[noreturn]] void Run() {
    Line10SceneSetUp();
    Line20UntouchedTrail();
    for (;;) {
      Line30Launch();
      for (;;) {
        Line50DrawStep();
        Lines60To130Step();
        checker_.Check(160);
        checker_.Check(170);
        if (Escaped()) {
          surface_.PlotPoint(v_.walker, kBlack);
          break;
        }
        Line183DrawAndShift();
      }
      Line190WipeOut();
    }
  }

 private:
  void Line10SceneSetUp() {
    checker_.Check(10);
    surface_.SetKeyLegend(0);
    Clear();
    surface_.SetScreenMode(display::kGraphicsMode);
    surface_.ClearScreen();
    surface_.SetWorldWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom, 0);
    surface_.PlotPoint(std::int16_t{0}, std::int16_t{0}, kWhite);
  }

  // The clear statement, at the routine's own level with no stack size: every variable to zero and
  // the world window off. Nothing visible happens.
  void Clear() {
    v_ = ProgramVariables{};
    surface_.mutable_state().windowOn = false;
    surface_.mutable_state().windowYDown = false;
  }

  void Line20UntouchedTrail() {
    checker_.Check(20);
    for (WorldPoint& slot : v_.trail) {
      slot.x = kUntouchedSlot;
      slot.y = kUntouchedSlot;
    }
  }

  // Reseed from the clock, then draw.
  float ReseedAndDraw() {
    const float time = random::TimeOfDay(clock_);
    generator_.Reseed(static_cast<double>(time));
    return generator_.NextRandom(kOne);
  }

  void Line30Launch() {
    checker_.Check(30);
    const float draw = ReseedAndDraw();
    v_.launchAngle = Store(Wide(draw) * Wide(kAngleScale));
    v_.walker.x = Store(std::cos(Wide(v_.launchAngle)) * Wide(kLaunchRadius));
    v_.walker.y = Store(std::sin(Wide(v_.launchAngle)) * Wide(kLaunchRadius));
    surface_.PlotPoint(v_.walker, kYellow);
    v_.trail[0] = v_.walker;  // slots 2 to 5 keep the previous walker's positions
  }

  void Line50DrawStep() {
    checker_.Check(50);
    v_.stepDraw = ReseedAndDraw();
  }

  void Move(int dx, int dy) {
    if (dx != 0) v_.walker.x = Store(Wide(v_.walker.x) + dx);
    if (dy != 0) v_.walker.y = Store(Wide(v_.walker.y) + dy);
  }

  // Lines 60 to 130: the first line whose strict test holds moves the walker; line 130 has no test.
  void Lines60To130Step() {
    struct Rule {
      std::uint16_t line;
      int dx;
      int dy;
    };
    static constexpr std::array<Rule, 7> kRules = {{
        {60, +1, 0},    // east
        {70, +1, +1},   // north-east
        {80, 0, +1},    // north
        {90, -1, +1},   // north-west
        {100, -1, 0},   // west
        {110, -1, -1},  // south-west
        {120, 0, -1},   // south
    }};
    for (std::size_t i = 0; i < kRules.size(); ++i) {
      checker_.Check(kRules[i].line);
      if (v_.stepDraw < kStepThresholds[i]) {
        Move(kRules[i].dx, kRules[i].dy);
        return;
      }
    }
    checker_.Check(130);
    Move(+1, -1);  // south-east
  }

  // x^2 + y^2 > 10000, the squares and their sum kept at 64-bit significand.
  bool Escaped() const {
    const long double x = Wide(v_.walker.x);
    const long double y = Wide(v_.walker.y);
    return x * x + y * y > Wide(kEscapeBound);
  }

  void Line183DrawAndShift() {
    checker_.Check(183);
    static constexpr std::array<std::int16_t, 5> kTrailColours = {kLightRed, kLightGreen,
                                                                  kLightBlue, kBlue, kBlack};
    surface_.PlotPoint(v_.walker, kYellow);
    for (std::size_t slot = 0; slot < v_.trail.size(); ++slot) {
      surface_.PlotPoint(v_.trail[slot], kTrailColours[slot]);
    }
    for (std::size_t slot = v_.trail.size() - 1; slot > 0; --slot)
      v_.trail[slot] = v_.trail[slot - 1];
    v_.trail[0] = v_.walker;
  }

  void Line190WipeOut() {
    checker_.Check(190);
    for (const WorldPoint& slot : v_.trail) surface_.PlotPoint(slot, kBlack);
  }

  display::Surface& surface_;
  random::Generator& generator_;
  random::Clock& clock_;
  frame::StatementChecker& checker_;
  ProgramVariables& v_;
};

}  // namespace

void WalkerProgram(Machine& machine) {
  Program(machine).Run();
}

}  // namespace morvane::walk
