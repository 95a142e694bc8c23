// The view where nothing is shown: the console's terminal is the keyboard for the key prompt, and
// the waits are short sleeps (a break comes by SIGINT, through the process).
#pragma once

#include "frame/host.h"

namespace morvane::host {

class ConsoleView final : public frame::View {
 public:
  explicit ConsoleView(int inputFd = 0) : inputFd_(inputFd) {}

  void InstallKeyboardWatch(frame::KeyboardWatch&) override {}
  void RemoveKeyboardWatch() override {}
  void DiscardTypeAhead() override;
  void WaitForKeyboardEvent() override;
  void BusyPause() override;
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override;

 private:
  int inputFd_;
};

// Sleeps, a signal's interruption aside.
void SleepMilliseconds(long milliseconds);

}  // namespace morvane::host
