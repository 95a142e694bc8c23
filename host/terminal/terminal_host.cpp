/*
 * Runs a program's picture, keyboard and pacing on a terminal from one thread of control. Nearly
 * everything goes through Service, which waits for keys, acts on the flags set by signal handlers
 * and then draws if the refresh interval has passed; the waiting methods call it in loops. OnKey
 * keeps a few Ctrl keys for the host and sends the others as scan codes to keyboard_. Open takes
 * the terminal and GiveBackTerminal returns it, with taken_ telling which state holds. Console
 * text written meanwhile is stored and handed back by RestoreDisplay. The signal flags and saved
 * handlers are globals, shared by whatever host is open.
 */
#include "host/terminal/terminal_host.h"

#include <chafa.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "display/text_grid.h"
#include "host/image/indexed_image.h"
#include "host/terminal/kitty.h"
#include "host/terminal/terminal_query.h"
#include "host/view/screenshot.h"

extern "C" char** environ;

namespace morvane::host {
namespace {

constexpr int kEventWait_ms = 10;
constexpr int kQueryWait_ms = 500;
// How long BusyPause holds the program while the picture is still served.
constexpr long kBusyPause_ms = 200;
// How often the picture is sent at most: symbols are cheap, images less so.
constexpr auto kSymbolInterval = std::chrono::milliseconds(50);
constexpr auto kImageInterval = std::chrono::milliseconds(100);

// The two strings mirror each other: what is switched on first here is switched off last in
// kLeaveScreen, so the user's screen returns with plain attributes and a visible cursor.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Written in signal handlers and acted on in Service, because redrawing and allocating memory are
// not allowed inside a handler. Several signals of one kind merge into one.
std::atomic<int> gResized{0};
std::atomic<int> gStopRequested{0};
std::atomic<int> gContinued{0};
struct sigaction gSavedResize {};
struct sigaction gSavedStop {};
struct sigaction gSavedContinue {};

void OnResize(int) {
  gResized.store(1, std::memory_order_relaxed);
}
void OnStop(int) {
  gStopRequested.store(1, std::memory_order_relaxed);
}
// Continued after a stop the program did not ask for (SIGSTOP): the shell may have had the
// terminal meanwhile.
void OnContinue(int) {
  gContinued.store(1, std::memory_order_relaxed);
}

// Stores the handler it replaces, so it must not run twice without GiveBackTerminal between: the
// second call would save the host's own handler as the one to restore. SA_RESTART does not cover
// poll, which still returns early on a signal, and so Service gets to the flags promptly.
void InstallHandler(int signal, void (*handler)(int), struct sigaction& saved) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &saved);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Raw input: no line editing, no echo, no signals from keys (Ctrl+C is the break key, Ctrl+Z the
// host's suspend), no flow control, reads that never wait; the output's processing as it was.
termios RawSettings(const termios& cooked) {
  termios raw = cooked;
  // Clearing ICRNL leaves Enter as byte 13, and clearing ISTRIP keeps the eighth bit, which UTF-8
  // input needs.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The answers to the queries just sent, read until the device attributes come, or for at most
// kQueryWait_ms: a terminal that answers nothing gets symbols.
std::string ReadAnswers(int inputFd) {
  std::string answers;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryWait_ms);
  // Parsed from the beginning each round, as an answer can arrive in pieces.
  while (!ParseTerminalAnswers(answers).deviceAttributes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    // The time left is cut to whole milliseconds, so less than one counts as none and ends the
    // wait.
    if (left <= 0) break;
    pollfd input{inputFd, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(inputFd, buffer, sizeof buffer);
    // poll has just reported input, so an empty read means the end of the terminal and not a lack
    // of bytes.
    if (got <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(got));
  }
  return answers;
}

void SleepMs(long milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  // After a signal the sleep goes on with the time left, which nanosleep has written back to
  // pause.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

// console_ reads the same descriptor and serves WaitForKey when the terminal is not taken.
TerminalHost::TerminalHost(TerminalHostOptions options)
    : options_(options), console_(options.inputFd) {}

// A run that ended without the display restore (a lower-level failure) still gives the terminal
// back, and what it wrote.
TerminalHost::~TerminalHost() {
  // RestoreDisplay gives the terminal back before its result is written, so the text appears on
  // the normal screen. After an earlier call it returns an empty string and nothing is written.
  Write(RestoreDisplay());
}

// Refusals come before any change, so after false the terminal is untouched and taken_ is still
// false. The other methods then do without a picture.
bool TerminalHost::Open() {
  const bool inputTerminal = isatty(options_.inputFd) == 1;
  const bool outputTerminal = isatty(options_.outputFd) == 1;
  if (!inputTerminal || !outputTerminal) {
    std::fprintf(stderr, "morvane: no terminal to show the picture on (standard %s is not one)\n",
                 outputTerminal ? "input" : "output");
    return false;
  }
  const std::string term = EnvironmentValue("TERM");
  if (term == "dumb") {
    std::fprintf(stderr,
                 "morvane: no terminal to show the picture on (TERM=dumb cannot place the "
                 "cursor)\n");
    return false;
  }
  if (tcgetattr(options_.inputFd, &saved_) != 0) {
    std::fprintf(stderr,
                 "morvane: no terminal to show the picture on (its settings cannot be "
                 "read)\n");
    return false;
  }
  const termios raw = RawSettings(saved_);
  tcsetattr(options_.inputFd, TCSANOW, &raw);
  // From here on the destructor has settings to put back, even if a later step in this function
  // throws.
  taken_ = true;
  const TerminalDeclaration declaration{
      term, EnvironmentValue("COLORTERM"), EnvironmentValue("TERM_PROGRAM"),
      !EnvironmentValue("TMUX").empty() || !EnvironmentValue("STY").empty()};
  QueryTerminal(declaration);
  way_ = ChooseTerminalWay(options_.way, declaration, answers_);
  colours_ = ChooseSymbolColours(declaration, answers_);

  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, environ);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  // Sequences that detection did not supply are taken from the fallback; the picture is built only
  // after that.
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  picture_ = std::make_unique<TerminalPicture>(way_, colours_, info);
  chafa_term_info_unref(info);

  gResized.store(0, std::memory_order_relaxed);
  gStopRequested.store(0, std::memory_order_relaxed);
  gContinued.store(0, std::memory_order_relaxed);
  InstallHandler(SIGWINCH, OnResize, gSavedResize);
  InstallHandler(SIGTSTP, OnStop, gSavedStop);
  InstallHandler(SIGCONT, OnContinue, gSavedContinue);
  // Comes after the handlers, so a resize during the first layout sets the flag and is picked up
  // by the next Service. It also needs picture_, which Relayout uses.
  EnterScreen();
  return true;
}

void TerminalHost::QueryTerminal(const TerminalDeclaration& declaration) {
  Write(kTerminalQueries);
  answers_ = ParseTerminalAnswers(ReadAnswers(options_.inputFd));
  // The kitty query goes out only after the first answers are in, since they help decide whether
  // it may be sent.
  if (!MayAskForKitty(declaration, answers_)) return;
  Write(kKittyQuery);
  answers_.kitty = ParseTerminalAnswers(ReadAnswers(options_.inputFd)).kitty;
}

void TerminalHost::EnterScreen() {
  Write(kEnterScreen);
  Relayout();
}

// Harmless when called again, as taken_ is cleared at the start. Kitty images are deleted before
// the alternate screen is left.
void TerminalHost::GiveBackTerminal() {
  if (!taken_) return;
  taken_ = false;
  if (way_ == TerminalWay::kKitty) Write(kDeleteKittyImages);
  Write(kLeaveScreen);
  // Unread input goes: a late answer to the queries must not reach the shell.
  tcsetattr(options_.inputFd, TCSAFLUSH, &saved_);
  sigaction(SIGCONT, &gSavedContinue, nullptr);
  sigaction(SIGTSTP, &gSavedStop, nullptr);
  sigaction(SIGWINCH, &gSavedResize, nullptr);
}

// Ctrl+Z, or a SIGTSTP from elsewhere: the terminal given back while stopped, taken again after.
void TerminalHost::Suspend() {
  gStopRequested.store(0, std::memory_order_relaxed);
  if (!taken_) return;
  GiveBackTerminal();
  // The process stops on this line, with the terminal and the old handlers already restored, so
  // the shell finds it as the user left it.
  raise(SIGSTOP);
  // Continued.
  tcgetattr(options_.inputFd, &saved_);
  // Built from settings read after the stop, so changes made at the shell are kept and restored at
  // the next give-back.
  const termios raw = RawSettings(saved_);
  tcsetattr(options_.inputFd, TCSANOW, &raw);
  taken_ = true;
  // Dropped because this function takes the terminal again itself; left set, it would make Service
  // enter the screen a second time.
  gContinued.store(0, std::memory_order_relaxed);
  InstallHandler(SIGWINCH, OnResize, gSavedResize);
  InstallHandler(SIGTSTP, OnStop, gSavedStop);
  InstallHandler(SIGCONT, OnContinue, gSavedContinue);
  EnterScreen();
}

void TerminalHost::Relayout() {
  // Reset before the size is read, so that a further resize during this function leads to another
  // layout.
  gResized.store(0, std::memory_order_relaxed);
  winsize size{};
  ioctl(options_.outputFd, TIOCGWINSZ, &size);
  const TerminalSize terminal =
      CombineTerminalSize(size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel, answers_);
  layout_ = ComputeTerminalLayout(terminal, way_);
  std::string out = "\x1b[0m\x1b[2J";
  if (way_ == TerminalWay::kKitty) out.append(kDeleteKittyImages);
  if (!layout_.fits) {
    // A notice in the middle, each line cut to the width.
    char needs[32];
    std::snprintf(needs, sizeof needs, "needs %d x %d", kMinimumColumns, kMinimumRows);
    const std::string_view lines[] = {"Terminal too small", needs};
    // For 24 rows this is 11, so the notice stands on rows 12 and 13. For 1 or 2 rows the lower
    // bound keeps it at 0, and the loop drops a line that would fall below the screen. A 10-column
    // terminal gets only the first 10 letters, starting at column 1.
    const int firstRow = std::max(0, terminal.rows / 2 - 1);
    for (int i = 0; i < 2 && firstRow + i < terminal.rows; ++i) {
      const int width = std::min(static_cast<int>(lines[i].size()), terminal.columns);
      char move[32];
      std::snprintf(move, sizeof move, "\x1b[%d;%dH", firstRow + i + 1,
                    (terminal.columns - width) / 2 + 1);
      out.append(move);
      out.append(lines[i].substr(0, static_cast<std::size_t>(width)));
    }
  }
  Write(out);
  picture_->SetLayout(layout_);
  // The screen has been cleared, so the picture must be drawn even if the surface has not changed.
  // The zero time makes it due at the next Service without waiting for the interval.
  pictureStale_ = true;
  nextPresent_ = Clock::time_point{};
}

void TerminalHost::Present() {
  if (!taken_ || surface_ == nullptr) return;
  const std::uint64_t changes = surface_->changes();
  // An unchanged surface costs nothing: the counter equals the one last drawn. pictureStale_
  // overrides this when the screen itself was lost.
  if (!pictureStale_ && changes == shownChanges_) return;
  shownChanges_ = changes;
  pictureStale_ = false;
  picture_->SetText(text_);
  std::string out;
  picture_->Update(RasterImage(surface_->raster()), out);
  Write(out);
}

void TerminalHost::Service(int timeout_ms) {
  // This is the only wait. The flags are looked at after it, so a signal that cuts the poll short
  // is served in the same call.
  ReadKeys(timeout_ms);
  if (gStopRequested.load(std::memory_order_relaxed) != 0) Suspend();
  if (gContinued.exchange(0, std::memory_order_relaxed) != 0 && taken_) {
    // The shell may have changed the mode during a foreign stop, so raw mode is set again. It is
    // derived from the saved_ already held: reading now might return the host's own raw settings.
    const termios raw = RawSettings(saved_);
    tcsetattr(options_.inputFd, TCSANOW, &raw);
    EnterScreen();
  }
  if (gResized.load(std::memory_order_relaxed) != 0 && taken_) Relayout();
  const Clock::time_point now = Clock::now();
  if (now >= nextPresent_) {
    Present();
    // Counted from this moment and not from the previous due time, so a late frame is not followed
    // by a quick series to catch up. The interval also passes when Present found nothing to draw.
    nextPresent_ = now + (way_ == TerminalWay::kSymbols ? kSymbolInterval : kImageInterval);
  }
}

void TerminalHost::ReadKeys(int timeout_ms) {
  if (!taken_) {
    // Waits out the time even without a terminal, so that loops calling Service keep their pace
    // and do not spin.
    if (timeout_ms > 0) SleepMs(timeout_ms);
    return;
  }
  pollfd input{options_.inputFd, POLLIN, 0};
  if (poll(&input, 1, timeout_ms) <= 0 || (input.revents & POLLIN) == 0) {
    // A hang-up makes poll return at once, so the time is slept instead. A plain timeout leaves
    // revents at 0 and has already waited.
    if (timeout_ms > 0 && (input.revents & (POLLHUP | POLLERR)) != 0) SleepMs(timeout_ms);
    return;
  }
  char buffer[256];
  const ssize_t got = read(options_.inputFd, buffer, sizeof buffer);
  if (got <= 0) return;
  pollfd more{options_.inputFd, POLLIN, 0};
  // Asks without waiting whether further bytes are there, so the reader knows if the sequence at
  // the end of the buffer may go on.
  const bool burstEnds = poll(&more, 1, 0) <= 0;
  for (const TerminalKey& key :
       reader_.Read(std::string_view(buffer, static_cast<std::size_t>(got)), burstEnds)) {
    OnKey(key);
  }
}

void TerminalHost::OnKey(const TerminalKey& key) {
  const bool ctrlOnly = key.ctrl && !key.alt && !key.shift;
  // The host's own keys, which the program never sees, as in the window.
  if (ctrlOnly && key.usage == usage::kF5) {
    // Without a surface there is nothing to save, but the key is still swallowed.
    if (surface_ == nullptr) return;
    SaveScreenshot(RasterImage(surface_->raster()), FindPicturesFolder(), ScreenshotStemNow());
    return;
  }
  if (ctrlOnly && (key.usage == usage::kF11 || key.usage == usage::kF12)) {
    // Ctrl+F11 steps back and Ctrl+F12 forward. PlotBudgetSpent uses the new index the next time
    // it asks the schedule.
    paceIndex_ = SteppedPace(paceIndex_, key.usage == usage::kF11 ? -1 : 1);
    return;
  }
  // 'z' - 'a' is 25, so this is the usage 25 after that of A: the Z key.
  if (ctrlOnly && key.usage == usage::kA + ('z' - 'a')) {
    Suspend();
    return;
  }
  // The key pressed and released between its modifiers' presses and releases.
  std::uint8_t mod = 0;
  if (key.ctrl) mod |= modifier::kCtrl;
  if (key.alt) mod |= modifier::kAlt;
  if (key.shift) mod |= modifier::kShift;
  const auto send = [this](std::uint16_t usage, bool pressed, std::uint8_t held) {
    // One key event can yield several scan codes, and they are delivered in the order the
    // translator returns them.
    for (const std::uint8_t code : translator_.Translate(usage, pressed, held)) {
      keyboard_.OnScanCode(code);
    }
  };
  constexpr std::uint16_t kLeftCtrl = 0xE0;
  constexpr std::uint16_t kLeftShift = 0xE1;
  constexpr std::uint16_t kLeftAlt = 0xE2;
  // A terminal reports a combination as one key, so the single presses are made up here. Shift+A
  // gives Shift down, A down, A up, Shift up; without the final release the program would see
  // Shift as held from then on.
  if (key.ctrl) send(kLeftCtrl, true, modifier::kCtrl);
  if (key.alt) send(kLeftAlt, true, mod);
  if (key.shift) send(kLeftShift, true, mod);
  send(key.usage, true, mod);
  send(key.usage, false, mod);
  if (key.shift) send(kLeftShift, false, mod);
  if (key.alt) send(kLeftAlt, false, mod);
  if (key.ctrl) send(kLeftCtrl, false, 0);
}

std::uint64_t TerminalHost::PlotBudgetSpent() {
  // Runs even when no wait follows, so keys and signals are served during steady drawing. A pace
  // changed here already counts in the line below.
  Service(0);
  const PaceSchedule::Due due = schedule_.Spent(paceIndex_, NowMs());
  if (due.waitMs > 0.0) {
    // A wait of 12.5 ms becomes 12,500 microseconds. The first round then asks Service for 12 ms,
    // and what remains below a millisecond ends the loop.
    const Clock::time_point end =
        Clock::now() + std::chrono::microseconds(static_cast<long>(due.waitMs * 1000.0));
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      // Service returns early when a key arrives, so the loop asks again for the time still left.
      Service(static_cast<int>(left));
    }
  }
  return due.budget;
}

void TerminalHost::DiscardTypeAhead() {
  // Typed keys can sit in two places: bytes not yet read from the terminal, and keys already
  // delivered to keyboard_. Clearing only the second would let the first come in with the next
  // Service.
  if (taken_) tcflush(options_.inputFd, TCIFLUSH);
  keyboard_.typeAhead().Discard();
}

void TerminalHost::WaitForKeyboardEvent() {
  // Returns after at most about 10 ms of waiting, with or without a key, so the caller has to
  // check and call again.
  Service(kEventWait_ms);
}

void TerminalHost::BusyPause() {
  // Both are needed to show the current picture at once: the first gets past the unchanged test in
  // Present, the second past the interval in Service.
  pictureStale_ = true;
  nextPresent_ = Clock::time_point{};
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kBusyPause_ms);
  Service(0);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    // Keys typed during the pause are discarded after it: only the picture is served.
    if (gResized.load(std::memory_order_relaxed) != 0 && taken_) Relayout();
    Present();
    // Short steps of at most 10 ms keep resizes and changes visible during the pause, and the last
    // step is cut to the time left. Present draws only when something changed, so the rounds cost
    // little.
    SleepMs(std::min<long>(left, kEventWait_ms));
  }
}

void TerminalHost::WaitForKey(const std::atomic<std::uint8_t>& cancel) {
  // Never taken (the picture could not be shown there): the console's own wait.
  if (!taken_) return console_.WaitForKey(cancel);
  // Keys are looked for before waiting, so one typed earlier ends the wait immediately. A cancel
  // is noticed after the current Service, which waits 10 ms at most.
  while (cancel.load(std::memory_order_acquire) == 0 && taken_) {
    if (keyboard_.typeAhead().Take()) return;
    Service(kEventWait_ms);
  }
}

bool TerminalHost::KeepConsoleOutput(char c) {
  if (taken_) {
    // Stored whatever it is, control characters included, to be written after the display is
    // restored. Only printable ASCII in graphics mode is also drawn.
    consoleText_.push_back(c);
    // Where the frame draws it next: at the text cursor.
    if (surface_ != nullptr && surface_->state().mode == display::kGraphicsMode && c >= ' ' &&
        c < 0x7F) {
      const display::SurfaceState& state = surface_->state();
      const TerminalPicture::TextCharacter character{(state.cursorColumn - 1) * display::kCellWidth,
                                                     (state.cursorRow - 1) * state.cellHeight,
                                                     display::kCellWidth, state.cellHeight, c};
      // The new character takes the place of one at the same position, so the list holds a single
      // entry per position. Row and column start at 1, hence the subtraction.
      std::erase_if(text_, [&](const TerminalPicture::TextCharacter& other) {
        return other.left == character.left && other.top == character.top;
      });
      text_.push_back(character);
    }
    return true;
  }
  return false;
}

// The caller gets the text only after the terminal is back, and has to write it. The swap leaves
// nothing behind for a second call.
std::string TerminalHost::RestoreDisplay() {
  GiveBackTerminal();
  std::string kept;
  kept.swap(consoleText_);
  return kept;
}

void TerminalHost::Write(std::string_view bytes) {
  while (!bytes.empty() && !outputBroken_) {
    const ssize_t written = write(options_.outputFd, bytes.data(), bytes.size());
    if (written > 0) {
      // A partial write moves the start forward, and the loop sends the rest.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{options_.outputFd, POLLOUT, 0};
      poll(&output, 1, kEventWait_ms);
    } else {
      // An error other than an interruption or a full output ends writing for the rest of the
      // host's life, so restoring the display cannot loop on a lost terminal.
      outputBroken_ = true;
    }
  }
}

double TerminalHost::NowMs() const {
  // Keeps fractions of a millisecond, as the schedule's waits are fractional too.
  return std::chrono::duration<double, std::milli>(Clock::now() - epoch_).count();
}

}  // namespace morvane::host
