/*
 * Checks the mapping from USB HID keyboard usages to PC set 1 scan codes, and the way back. A
 * Set1Key is a make code with a flag for the extended keys, and code 0 means that the usage has no
 * key. The first test pins chosen keys and the table's edges, the second walks all 16-bit usages
 * looking for codes claimed twice, and the third maps each code back to its usage.
 */
#include "host/keys/set1_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

namespace morvane::host {
namespace {

TEST(Set1Keys, NotableUsages) {
  struct Case {
    const char* name;
    std::uint16_t usage;
    Set1Key key;
  };
  const Case cases[] = {
      {"a", 0x04, {0x1E, false}},
      {"z", 0x1D, {0x2C, false}},
      {"0", 0x27, {0x0B, false}},
      {"Escape", 0x29, {0x01, false}},
      {"Caps Lock", 0x39, {0x3A, false}},
      {"F10", 0x43, {0x44, false}},
      {"F11", 0x44, {0x57, false}},
      {"Print Screen", 0x46, {0x37, true}},
      {"Scroll Lock", 0x47, {0x46, false}},
      {"Pause: a sequence of its own", 0x48, {}},
      {"Insert", 0x49, {0x52, true}},
      {"up arrow", 0x52, {0x48, true}},
      {"Num Lock", 0x53, {0x45, false}},
      {"keypad /", 0x54, {0x35, true}},
      {"keypad *", 0x55, {0x37, false}},
      {"keypad Enter", 0x58, {0x1C, true}},
      {"keypad 0", 0x62, {0x52, false}},
      {"non-US \\", 0x64, {0x56, false}},
      {"F13: no PC key", 0x68, {}},
      {"left Ctrl", 0xE0, {0x1D, false}},
      {"left Alt", 0xE2, {0x38, false}},
      {"right Ctrl", 0xE4, {0x1D, true}},
      {"right Shift", 0xE5, {0x36, false}},
      {"right Alt", 0xE6, {0x38, true}},
      {"right GUI", 0xE7, {0x5C, true}},
      {"past the table", 0xE8, {}},
      {"no usage", 0x00, {}},
      {"largest", 0xFFFF, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Set1KeyForUsage(c.usage), c.key) << c.name;
}

// Every entry is a make code, and no two keys send the same codes, except the two that share the
// key right of the quote on US and other layouts.
TEST(Set1Keys, EachCodeBelongsToOneKey) {
  std::map<std::pair<std::uint8_t, bool>, int> owners;
  int keys = 0;
  for (int usage = 0; usage <= 0xFFFF; ++usage) {
    const Set1Key key = Set1KeyForUsage(static_cast<std::uint16_t>(usage));
    if (key.code == 0) continue;
    ++keys;
    // Set 1 marks a key's release by setting bit 7, so a make code stays below 0x80.
    EXPECT_LT(key.code, 0x80) << "usage " << usage;
    const auto [it, fresh] = owners.emplace(std::pair{key.code, key.extended}, usage);
    if (!fresh) {
      // Usages are walked upwards, so 0x31 already owns the code when 0x32 claims it.
      EXPECT_EQ(it->second, 0x31) << "usage " << usage;
      EXPECT_EQ(usage, 0x32);
    }
  }
  // Counts usages, so the shared key is in it twice.
  EXPECT_EQ(keys, 106);
}

// Back from each key's codes to its usage.
TEST(Set1Keys, UsageFromTheCodes) {
  for (int usage = 0; usage <= 0xFF; ++usage) {
    const Set1Key key = Set1KeyForUsage(static_cast<std::uint16_t>(usage));
    // 0x32 cannot come back as itself: its code maps to 0x31, as checked below.
    if (key.code == 0 || usage == 0x32) continue;
    EXPECT_EQ(UsageForSet1Key(key), usage) << "usage " << usage;
  }
  EXPECT_EQ(UsageForSet1Key(Set1Key{0x2B, false}), 0x31);
  EXPECT_EQ(UsageForSet1Key(Set1Key{0x1D, true}), 0xE4);  // right Ctrl
  EXPECT_EQ(UsageForSet1Key(Set1Key{0x00, false}), 0);
  EXPECT_EQ(UsageForSet1Key(Set1Key{0x7F, true}), 0);
}

}  // namespace
}  // namespace morvane::host
