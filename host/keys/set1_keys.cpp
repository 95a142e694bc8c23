#include "host/keys/set1_keys.h"

#include <array>
#include <cstddef>

#include "frame/keyboard_watch.h"

namespace morvane::host {
namespace {

namespace scan = frame::scan;

struct Entry {
  std::uint16_t usage;
  Set1Key key;
};

constexpr Set1Key Plain(std::uint8_t code) {
  return Set1Key{code, false};
}
constexpr Set1Key Extended(std::uint8_t code) {
  return Set1Key{code, true};
}

// Usage ID, set-1 make code.
constexpr Entry kEntries[] = {
    {0x04, Plain(0x1E)},                   // a
    {0x05, Plain(0x30)},                   // b
    {0x06, Plain(0x2E)},                   // c
    {0x07, Plain(0x20)},                   // d
    {0x08, Plain(0x12)},                   // e
    {0x09, Plain(0x21)},                   // f
    {0x0A, Plain(0x22)},                   // g
    {0x0B, Plain(0x23)},                   // h
    {0x0C, Plain(0x17)},                   // i
    {0x0D, Plain(0x24)},                   // j
    {0x0E, Plain(0x25)},                   // k
    {0x0F, Plain(0x26)},                   // l
    {0x10, Plain(0x32)},                   // m
    {0x11, Plain(0x31)},                   // n
    {0x12, Plain(0x18)},                   // o
    {0x13, Plain(0x19)},                   // p
    {0x14, Plain(0x10)},                   // q
    {0x15, Plain(0x13)},                   // r
    {0x16, Plain(0x1F)},                   // s
    {0x17, Plain(0x14)},                   // t
    {0x18, Plain(0x16)},                   // u
    {0x19, Plain(0x2F)},                   // v
    {0x1A, Plain(0x11)},                   // w
    {0x1B, Plain(0x2D)},                   // x
    {0x1C, Plain(0x15)},                   // y
    {0x1D, Plain(0x2C)},                   // z
    {0x1E, Plain(0x02)},                   // 1
    {0x1F, Plain(0x03)},                   // 2
    {0x20, Plain(0x04)},                   // 3
    {0x21, Plain(0x05)},                   // 4
    {0x22, Plain(0x06)},                   // 5
    {0x23, Plain(0x07)},                   // 6
    {0x24, Plain(0x08)},                   // 7
    {0x25, Plain(0x09)},                   // 8
    {0x26, Plain(0x0A)},                   // 9
    {0x27, Plain(0x0B)},                   // 0
    {0x28, Plain(0x1C)},                   // return
    {0x29, Plain(0x01)},                   // escape
    {0x2A, Plain(0x0E)},                   // backspace
    {0x2B, Plain(0x0F)},                   // tab
    {0x2C, Plain(0x39)},                   // space
    {0x2D, Plain(0x0C)},                   // minus
    {0x2E, Plain(0x0D)},                   // equals
    {0x2F, Plain(0x1A)},                   // [
    {0x30, Plain(0x1B)},                   // ]
    {0x31, Plain(0x2B)},                   // backslash
    {0x32, Plain(0x2B)},                   // non-US # and ~
    {0x33, Plain(0x27)},                   // semicolon
    {0x34, Plain(0x28)},                   // apostrophe
    {0x35, Plain(0x29)},                   // grave
    {0x36, Plain(0x33)},                   // comma
    {0x37, Plain(0x34)},                   // period
    {0x38, Plain(0x35)},                   // slash
    {0x39, Plain(scan::kCapsLock)},        // caps lock
    {0x3A, Plain(0x3B)},                   // f1
    {0x3B, Plain(0x3C)},                   // f2
    {0x3C, Plain(0x3D)},                   // f3
    {0x3D, Plain(0x3E)},                   // f4
    {0x3E, Plain(0x3F)},                   // f5
    {0x3F, Plain(0x40)},                   // f6
    {0x40, Plain(0x41)},                   // f7
    {0x41, Plain(0x42)},                   // f8
    {0x42, Plain(0x43)},                   // f9
    {0x43, Plain(0x44)},                   // f10
    {0x44, Plain(0x57)},                   // f11
    {0x45, Plain(0x58)},                   // f12
    {0x46, Extended(scan::kPrintScreen)},  // print screen
    {0x47, Plain(scan::kScrollLock)},      // scroll lock
    {0x49, Extended(scan::kInsert)},       // insert
    {0x4A, Extended(0x47)},                // home
    {0x4B, Extended(0x49)},                // page up
    {0x4C, Extended(0x53)},                // delete
    {0x4D, Extended(0x4F)},                // end
    {0x4E, Extended(0x51)},                // page down
    {0x4F, Extended(0x4D)},                // right
    {0x50, Extended(0x4B)},                // left
    {0x51, Extended(0x50)},                // down
    {0x52, Extended(0x48)},                // up
    {0x53, Plain(scan::kNumLock)},         // num lock
    {0x54, Extended(0x35)},                // keypad divide
    {0x55, Plain(0x37)},                   // keypad multiply
    {0x56, Plain(0x4A)},                   // keypad minus
    {0x57, Plain(0x4E)},                   // keypad plus
    {0x58, Extended(0x1C)},                // keypad enter
    {0x59, Plain(0x4F)},                   // keypad 1
    {0x5A, Plain(0x50)},                   // keypad 2
    {0x5B, Plain(0x51)},                   // keypad 3
    {0x5C, Plain(0x4B)},                   // keypad 4
    {0x5D, Plain(0x4C)},                   // keypad 5
    {0x5E, Plain(0x4D)},                   // keypad 6
    {0x5F, Plain(0x47)},                   // keypad 7
    {0x60, Plain(0x48)},                   // keypad 8
    {0x61, Plain(0x49)},                   // keypad 9
    {0x62, Plain(0x52)},                   // keypad 0
    {0x63, Plain(0x53)},                   // keypad period
    {0x64, Plain(0x56)},                   // non-US \ and |
    {0x65, Extended(0x5D)},                // application (menu)
    {0x9A, Plain(0x54)},                   // SysRq
    {0xE0, Plain(scan::kCtrl)},            // left ctrl
    {0xE1, Plain(scan::kLeftShift)},       // left shift
    {0xE2, Plain(scan::kAlt)},             // left alt
    {0xE3, Extended(0x5B)},                // left GUI
    {0xE4, Extended(scan::kCtrl)},         // right ctrl
    {0xE5, Plain(scan::kRightShift)},      // right shift
    {0xE6, Extended(scan::kAlt)},          // right alt
    {0xE7, Extended(0x5C)},                // right GUI
};

constexpr std::size_t kUsages = 0xE8;  // up to Right GUI

struct Table {
  std::array<Set1Key, kUsages> keys{};
  std::array<std::array<std::uint16_t, 0x80>, 2> usages{};  // [extended][code]; the first key's
};

constexpr Table BuildTable() {
  Table table;
  for (const Entry& e : kEntries) {
    table.keys[e.usage] = e.key;
    std::uint16_t& usage = table.usages[e.key.extended ? 1 : 0][e.key.code];
    if (usage == 0) usage = e.usage;
  }
  return table;
}

constexpr Table kTable = BuildTable();

}  // namespace

Set1Key Set1KeyForUsage(std::uint16_t usage) {
  return usage < kTable.keys.size() ? kTable.keys[usage] : Set1Key{};
}

std::uint16_t UsageForSet1Key(Set1Key key) {
  return key.code < 0x80 ? kTable.usages[key.extended ? 1 : 0][key.code] : 0;
}

}  // namespace morvane::host
