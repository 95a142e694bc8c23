// The terminal on standard input as the view host's second keyboard at the key prompt: raw and
// silent while the prompt waits (PromptTerminal), any key read ends the wait.
#pragma once

#include <memory>

#include "host/posix/prompt_terminal.h"
#include "host/view/view_driver.h"

namespace morvane::host {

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
