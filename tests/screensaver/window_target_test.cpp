// Window ids as screensaver daemons and users give them, and what --root draws on.
#include "host/x11/window_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace morvane::host {
namespace {

// The whole text must be a valid id or there is none. The largest id taken is 536870911
// (0x1fffffff) and one more is refused. The value beyond 64 bits must be refused too, though its
// low 64 bits alone would read as 15.
TEST(ParseWindowId, DecimalAndHexadecimal) {
  const struct {
    std::string_view text;
    std::optional<std::uint32_t> id;
  } cases[] = {
      {"12582919", 12582919},      {"0xc00007", 0xc00007},
      {"0XC00007", 0xc00007},      {"0x1fffffff", 0x1fffffff},  // X's 29 bits
      {"536870911", 0x1fffffff},   {"0x20000000", std::nullopt},
      {"536870912", std::nullopt}, {"0x1000000000000000f", std::nullopt},  // beyond 64 bits
      {"0", std::nullopt},                                                 // no window
      {"0x0", std::nullopt},       {"", std::nullopt},
      {"0x", std::nullopt},        {"0x0x12", std::nullopt},
      {"-12", std::nullopt},       {"+12", std::nullopt},
      {" 12", std::nullopt},       {"12 ", std::nullopt},
      {"12a", std::nullopt},       {"0xg", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << '"' << c.text << '"';
}

// 0x600008 and 6291464 are the same number (6 * 1048576 + 8), so both notations must name one
// window. Text that is present but is no id, such as "root", gives no target instead of falling
// back to the root.
TEST(RootTarget, TheDaemonsWindowElseTheRoot) {
  EXPECT_EQ(RootTarget(nullptr), (WindowTarget{TargetKind::kRoot, 0}));
  EXPECT_EQ(RootTarget(""), (WindowTarget{TargetKind::kRoot, 0}));
  EXPECT_EQ(RootTarget("0x600008"), (WindowTarget{TargetKind::kWindowId, 0x600008}));
  EXPECT_EQ(RootTarget("6291464"), (WindowTarget{TargetKind::kWindowId, 0x600008}));
  EXPECT_EQ(RootTarget("root"), std::nullopt);
}

}  // namespace
}  // namespace morvane::host
