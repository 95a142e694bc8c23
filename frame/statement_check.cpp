#include "frame/frame.h"

namespace morvane::frame {

// Step 2 of the statement check: take the keyboard events, holding the walk while paused; then act
// on a pending break.
void Frame::TakeEvents() {
  KeyboardState& state = keyboard();
  if (state.watchInstalled.load(std::memory_order_relaxed) == 0) InstallKeyboardWatch();
  for (;;) {
    const KeyboardEvent event = TakeKeyboardEvent(state);
    if (TerminationRequested()) throw TerminationTaken{};
    const bool paused = state.paused.load(std::memory_order_relaxed) != 0;
    if (event == KeyboardEvent::kEchoToggle) {
      printerEcho_ = !printerEcho_;
    } else if (event == KeyboardEvent::kPauseToggle) {
      state.paused.store(paused ? 0 : 1, std::memory_order_relaxed);
    } else if (event == KeyboardEvent::kBreak) {
      state.breakPending.store(1, std::memory_order_relaxed);
      state.paused.store(0, std::memory_order_relaxed);
      break;
    } else if (paused) {
      view_.WaitForKeyboardEvent();
    } else {
      break;
    }
  }
  if (state.breakPending.exchange(0, std::memory_order_relaxed) != 0) ActOnBreak();
}

void Frame::InstallKeyboardWatch() {
  keyboard().watchInstalled.store(1, std::memory_order_relaxed);
  process_.WatchBreaks(&watch_);
  view_.InstallKeyboardWatch(watch_);
}

void Frame::ActOnBreak() {
  // 1. The type-ahead discarded.
  view_.DiscardTypeAhead();
  // 2. The report recorded.
  recordedReport_ = RecordedReport::kBreak;
  // 3. "*Break*" at the current output position, no line ends.
  Write(kBreakReport);
  // 4. EndRun, once the program is unwound.
  throw BreakActedOn{};
}

}  // namespace morvane::frame
