// The statement check that begins every numbered line of the program, and the keyboard state it
// shares with the keyboard watch.
#pragma once

#include <atomic>
#include <cstdint>

namespace morvane::frame {

// Byte flags shared by the keyboard watch (which may run in another thread or a signal handler) and
// the statement check.
struct KeyboardState {
  std::atomic<std::uint8_t> eventsPending{0};
  std::atomic<std::uint8_t> breakRequested{0};
  std::atomic<std::uint8_t> pauseToggleRequested{0};
  std::atomic<std::uint8_t> echoToggleRequested{0};
  std::atomic<std::uint8_t> paused{0};
  std::atomic<std::uint8_t> breakPending{0};
  std::atomic<std::uint8_t> watchInstalled{0};
};

class StatementChecker {
 public:
  virtual ~StatementChecker() = default;

  // The fast path: record the line, and only when an event may be waiting take the slow path.
  void Check(std::uint16_t line) {
    line_ = line;
    if (keyboard_.eventsPending.load(std::memory_order_relaxed) != 0) [[unlikely]]
      TakeEvents();
  }

  // Whether an event may be waiting: the statement check would take its slow path.
  bool EventMayBePending() const {
    return keyboard_.eventsPending.load(std::memory_order_relaxed) != 0;
  }
  // What a statement check does when no event is waiting.
  void RecordLine(std::uint16_t line) { line_ = line; }

  // The numbered line of the last statement check: the line whose statements are running.
  std::uint16_t line() const { return line_; }

  KeyboardState& keyboard() { return keyboard_; }

 protected:
  // Takes the events that arrived since the last check; may hold the walk or end the run.
  virtual void TakeEvents() { keyboard_.eventsPending.store(0, std::memory_order_relaxed); }

 private:
  KeyboardState keyboard_{};
  // The program's thread only: a plain store, which the compiler need not order with the
  // program's own variables.
  std::uint16_t line_ = 0;
};

}  // namespace morvane::frame
