// The frame's view with the terminal as its screen: the display and the keyboard. The walk runs on
// the program's one thread in slices: whenever the plot budget is spent, and while the frame waits
// for keys, the host reads the terminal's keys, follows its size, sends what changed in the picture
// and sleeps as the pace asks. The terminal is taken in raw mode on the alternate screen with the
// cursor hidden, and given back as it was on every way out; what the frame writes to the console
// meanwhile is drawn on the picture and written to the terminal once it is given back.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "display/surface.h"
#include "frame/host.h"
#include "host/posix/console_view.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_layout.h"
#include "host/terminal/terminal_picture.h"
#include "host/view/host_keyboard.h"
#include "host/view/key_translation.h"
#include "host/view/pace.h"

namespace morvane::host {

struct TerminalHostOptions {
  std::optional<TerminalWay> way;  // forced, else chosen from what the terminal says
  int inputFd = 0;
  int outputFd = 1;
};

class TerminalHost final : public frame::View, public display::Screen {
 public:
  explicit TerminalHost(TerminalHostOptions options);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // The surface whose raster is shown; set before the run starts.
  void set_surface(display::Surface* surface) { surface_ = surface; }
  std::uint64_t FirstBudget() { return schedule_.FirstBudget(paceIndex_); }

  // display::Screen: the terminal is taken when the program selects the graphics screen.
  bool Open() override;
  std::uint64_t PlotBudgetSpent() override;

  // frame::View: the terminal's keyboard, the waits and the console's text on the picture.
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { keyboard_.SetWatch(&watch); }
  void RemoveKeyboardWatch() override { keyboard_.SetWatch(nullptr); }
  void DiscardTypeAhead() override;
  void WaitForKeyboardEvent() override;
  void BusyPause() override;
  void WaitForKey(const std::atomic<std::uint8_t>& cancel) override;
  bool KeepConsoleOutput(char c) override;
  std::string RestoreDisplay() override;

 private:
  using Clock = std::chrono::steady_clock;

  // The queries, and the kitty query after them where it may go out.
  void QueryTerminal(const TerminalDeclaration& declaration);
  void EnterScreen();
  void GiveBackTerminal();
  void Suspend();
  // Keys (waiting up to timeout_ms for the first), a new size, the picture when it is due.
  void Service(int timeout_ms);
  void ReadKeys(int timeout_ms);
  void OnKey(const TerminalKey& key);
  void Relayout();
  void Present();
  void Write(std::string_view bytes);
  double NowMs() const;

  TerminalHostOptions options_;
  display::Surface* surface_ = nullptr;
  bool taken_ = false;
  bool outputBroken_ = false;
  termios saved_{};
  TerminalWay way_ = TerminalWay::kSymbols;
  SymbolColours colours_ = SymbolColours::k16;
  TerminalAnswers answers_{};
  std::unique_ptr<TerminalPicture> picture_;
  PictureLayout layout_{};
  std::uint64_t shownChanges_ = 0;
  bool pictureStale_ = true;
  Clock::time_point nextPresent_{};
  std::string consoleText_;
  std::vector<TerminalPicture::TextCharacter> text_;  // the report's characters on the screen

  ConsoleView console_;  // while the terminal is not taken
  TerminalKeyReader reader_;
  KeyTranslator translator_;
  HostKeyboard keyboard_;
  std::size_t paceIndex_ = kDefaultPace;
  PaceSchedule schedule_;
  const Clock::time_point epoch_ = Clock::now();
};

}  // namespace morvane::host
