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

#include <memory>

#include "host/posix/prompt_terminal.h"
#include "host/view/view_driver.h"

namespace morvane::host {

// The terminal on standard input as the view host's second keyboard at the key prompt.
class PosixConsoleKeys final : public ConsoleKeys {
 public:
  explicit PosixConsoleKeys(int inputFd = 0) : inputFd_(inputFd) {}
  void Discard() override;
  void BeginPrompt() override { prompt_ = std::make_unique<PromptTerminal>(inputFd_); }
  void EndPrompt() override { prompt_.reset(); }
  bool TakeKey() override;
  int fd() const override;

 private:
  int inputFd_;
  std::unique_ptr<PromptTerminal> prompt_;
};

}  // namespace morvane::host
