// The terminal, a driver of the view host: the picture in the terminal it runs in (symbols through
// chafa, sixel, kitty or iTerm2 images), its keys as the view host's key events, its size
// followed, and the one wait as poll(2) on the terminal and a wake-up pipe. The terminal is taken
// in raw mode on the alternate screen with the cursor hidden, and given back as it was on every
// way out (Ctrl+Z included); what the frame writes to the console meanwhile is drawn on the picture
// and handed back to be written once the terminal is given back. The status stands on the last
// row where the picture leaves it free.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "display/surface.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_layout.h"
#include "host/terminal/terminal_picture.h"
#include "host/terminal/terminal_query.h"
#include "host/view/view_driver.h"

namespace morvane::host {

struct TerminalOptions {
  std::optional<TerminalWay> way;  // forced, else chosen from what the terminal says
  int inputFd = 0;
  int outputFd = 1;
};

class TerminalDriver final : public ViewDriver {
 public:
  explicit TerminalDriver(TerminalOptions options);
  ~TerminalDriver() override;
  TerminalDriver(const TerminalDriver&) = delete;
  TerminalDriver& operator=(const TerminalDriver&) = delete;

  // The terminal is taken when the program selects the graphics screen.
  bool Open() override;
  bool shown() const override { return taken_; }
  void Present(const display::Raster& raster, Aspect aspect, bool whole) override;
  void ShowStatus(const std::string& status) override;
  bool TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) override;
  int WakeFd() const override { return wake_[1]; }
  void Close() override;
  // Cells keep the picture at 4:3, and the terminal's size is its user's.
  bool Has(HostAction action) const override {
    return action != HostAction::kFullScreen && action != HostAction::kAspect;
  }
  std::chrono::microseconds RefreshPeriod() const override;
  bool TakesConsoleInput() const override { return taken_; }
  bool KeepConsoleOutput(char c, const display::SurfaceState& state) override;
  std::string TakeKeptConsoleOutput() override;

 private:
  // The queries, and the kitty query after them where it may go out.
  void QueryTerminal(const TerminalDeclaration& declaration);
  void EnterScreen();
  void GiveBackTerminal();
  void Suspend();
  void TakeSignals(DriverEvents& events);
  bool ReadKeys(DriverEvents& events);
  void HandOver(DriverEvents& events, const TerminalKey& key);
  void Relayout();
  void Write(std::string_view bytes);

  TerminalOptions options_;
  int wake_[2] = {-1, -1};
  bool taken_ = false;
  bool outputBroken_ = false;
  termios saved_{};
  TerminalWay way_ = TerminalWay::kSymbols;
  SymbolColours colours_ = SymbolColours::k16;
  TerminalAnswers answers_{};
  std::unique_ptr<TerminalPicture> picture_;
  PictureLayout layout_{};
  int columns_ = 0;
  int rows_ = 0;
  std::string status_;
  std::string consoleText_;
  std::vector<TerminalPicture::TextCharacter> text_;  // the report's characters on the screen
  TerminalKeyReader reader_;
};

}  // namespace morvane::host
