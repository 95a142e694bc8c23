// The view host on the null driver: the host's own keys from the one table, and the rule that
// ends a hold, as every surface has them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/surface.h"
#include "host/view/null_driver.h"
#include "host/view/view_host.h"

namespace morvane::host {
namespace {

constexpr std::uint8_t kCtrl = modifier::kCtrl;
constexpr std::uint8_t kAlt = modifier::kAlt;
constexpr std::uint8_t kShift = modifier::kShift;
constexpr std::uint16_t kF7 = 0x40, kF11 = 0x44, kF12 = 0x45, kEnter = 0x28, kLetterA = 0x04;
constexpr std::uint16_t kLeftCtrl = 0xE0;

KeyEvent Press(std::uint16_t usage, std::uint8_t modifiers, bool repeat = false) {
  return KeyEvent{usage, true, repeat, modifiers};
}

int Keystrokes(HostKeyboard& keyboard) {
  int n = 0;
  while (keyboard.typeAhead().Take()) ++n;
  return n;
}

class ViewHostKeys : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(view.Open()); }
  // Each key taken by one of the frame's waits.
  void Take(const KeyEvent& key) {
    driver.Queue(key);
    view.WaitForKeyboardEvent();
  }
  std::size_t PaceIndex() const {
    for (std::size_t i = 0; i < kPacePresets.size(); ++i) {
      if (kPacePresets[i].name == view.pacer().preset().name) return i;
    }
    return kPacePresets.size();
  }

  NullDriver driver;
  ViewHost view{driver};
  display::Surface surface{view};
};

TEST_F(ViewHostKeys, EachKeyActsOnceOrReachesTheProgram) {
  const struct {
    const char* name;
    KeyEvent key;
    int paceSteps;
    bool aspectToggled;
    bool reachesProgram;
  } cases[] = {
      {"Ctrl+F12 faster", Press(kF12, kCtrl), +1, false, false},
      {"Ctrl+F11 slower", Press(kF11, kCtrl), -1, false, false},
      {"Ctrl+Shift+F12 still faster", Press(kF12, kCtrl | kShift), +1, false, false},
      {"Ctrl+F12 repeats", Press(kF12, kCtrl, true), +1, false, false},
      {"Ctrl+Alt+F12 is the program's", Press(kF12, kCtrl | kAlt), 0, false, true},
      {"F12 alone is the program's", Press(kF12, 0), 0, false, true},
      {"Ctrl+F7 square pixels", Press(kF7, kCtrl), 0, true, false},
      {"Ctrl+F7 does not repeat", Press(kF7, kCtrl, true), 0, false, false},
      {"Alt+Enter without full screen is the program's", Press(kEnter, kAlt), 0, false, true},
  };
  for (const auto& c : cases) {
    const std::size_t pace = PaceIndex();
    const Aspect aspect = view.aspect();
    Take(c.key);
    Take(KeyEvent{c.key.usage, false, false, c.key.modifiers});
    EXPECT_EQ(static_cast<int>(PaceIndex()) - static_cast<int>(pace), c.paceSteps) << c.name;
    EXPECT_EQ(view.aspect() != aspect, c.aspectToggled) << c.name;
    EXPECT_EQ(Keystrokes(view.keyboard()), c.reachesProgram ? 1 : 0) << c.name;
  }
}

// The frame waits for keyboard events only while paused.
TEST_F(ViewHostKeys, StatusShowsThePaceAndThePause) {
  Take(Press(kF12, kCtrl));
  EXPECT_EQ(view.status(), "Morvane - 20000 points/s - paused");
  EXPECT_EQ(driver.status(), view.status());
}

// Held at its picture, a replay goes on at the first key that reaches the program: not at a
// modifier, not at one of the host's own keys.
TEST(ViewHostHold, OnlyAKeyThatReachesTheProgramEndsIt) {
  NullDriver driver;
  ViewHost view(driver);
  display::Surface surface(view);
  view.set_run(nullptr, true);
  view.HoldAt(1);
  driver.Queue(Press(kLeftCtrl, kCtrl));
  driver.Queue(Press(kF12, kCtrl));
  driver.Queue(KeyEvent{kF12, false, false, kCtrl});
  driver.Queue(Press(kLetterA, 0));
  view.Run(surface, [&] {
    EXPECT_TRUE(view.Open());
    surface.set_plot_budget(1);
    view.PlotBudgetSpent();  // plot 1 made: the hold
    return 0;
  });
  EXPECT_EQ(driver.queued(), 0u) << "the hold ended early";
  EXPECT_EQ(Keystrokes(view.keyboard()), 1);
  EXPECT_FALSE(view.holding());
  EXPECT_EQ(view.pacer().preset().name, "20000");
}

// Hidden, the walk holds at its next slice whatever comes meanwhile, until the surface is shown
// again; keys that came still reach the program.
TEST(ViewHostHold, AHiddenSurfaceHoldsUntilShown) {
  NullDriver driver;
  ViewHost view(driver);
  display::Surface surface(view);
  driver.QueueHidden(true);
  driver.Queue(Press(kLetterA, 0));
  driver.QueueHidden(false);
  view.Run(surface, [&] {
    EXPECT_TRUE(view.Open());
    surface.set_plot_budget(1);
    view.PlotBudgetSpent();
    return 0;
  });
  EXPECT_EQ(driver.queued(), 0u) << "the walk went on while hidden";
  EXPECT_EQ(Keystrokes(view.keyboard()), 1);
  EXPECT_EQ(driver.states(), (std::vector<ViewState>{ViewState::kHidden, ViewState::kRunning}));
}

// The surface's own break ends a replay's hold at once (and the run then reaches its break).
TEST(ViewHostHold, TheSurfacesBreakEndsIt) {
  NullDriver driver;
  ViewHost view(driver);
  display::Surface surface(view);
  view.HoldAt(1);
  driver.QueueBreak();
  driver.Queue(Press(kLetterA, 0));  // taken after the hold, at the slice's look at the events
  driver.Queue(Press(kLetterA, 0));
  view.Run(surface, [&] {
    EXPECT_TRUE(view.Open());
    surface.set_plot_budget(1);
    view.PlotBudgetSpent();
    return 0;
  });
  EXPECT_EQ(driver.queued(), 1u) << "the hold waited past the break";
  EXPECT_EQ(driver.states(),
            (std::vector<ViewState>{ViewState::kHeldAtPicture, ViewState::kRunning}));
}

}  // namespace
}  // namespace morvane::host
