/*
 * Shows the picture on the terminal the program runs in and turns its input into key events. Open
 * checks the terminal, makes it raw, asks what it can do and installs signal handlers;
 * GiveBackTerminal undoes that for Close and Suspend. The handlers only set flags and write a byte
 * to a pipe; TakeEvents polls that pipe, the terminal and the caller's descriptor, acts on the
 * flags and passes keys to DriverEvents. Relayout runs after a new size or a retaken screen, and
 * taken_ tells whether the terminal is held. The flags and saved handlers are globals, so they
 * serve one driver at a time.
 */
#include "host/terminal/terminal_driver.h"

#include <chafa.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fcntl.h>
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

extern "C" char** environ;

namespace morvane::host {
namespace {

constexpr int kEventWait_ms = 10;
// Key usages as USB HID numbers them, the numbering that key.usage is compared with and that OnKey
// receives.
constexpr std::uint16_t kLeftCtrl = 0xE0;
constexpr std::uint16_t kLeftShift = 0xE1;
constexpr std::uint16_t kLeftAlt = 0xE2;
constexpr std::uint16_t kLetterZ = 0x1D;
constexpr int kQueryWait_ms = 500;
// How often the picture is sent at most: symbols are cheap, images less so.
constexpr auto kSymbolInterval = std::chrono::milliseconds(50);
constexpr auto kImageInterval = std::chrono::milliseconds(100);

// Alternate screen, cursor hidden, attributes reset, screen cleared. kLeaveScreen works in the
// reverse order, so the attributes are plain before the user's own screen comes back.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Flags, not counts: three resizes before the next TakeSignals lead to one Relayout, which reads
// the latest size anyway.
std::atomic<int> gResized{0};
std::atomic<int> gStopRequested{0};
std::atomic<int> gContinued{0};
struct sigaction gSavedResize {};
struct sigaction gSavedStop {};
struct sigaction gSavedContinue {};

// The driver's wake-up: written by its signals, and by the process's.
std::atomic<int> gWakeFd{-1};

// Runs inside signal handlers, so it does no more than an atomic load and a write(2). errno is put
// back because the interrupted code may be about to test it, as Write does after a failed write.
void Wake() {
  const int fd = gWakeFd.load(std::memory_order_relaxed);
  if (fd < 0) return;
  const int savedErrno = errno;
  const char byte = 0;
  const ssize_t ignored = write(fd, &byte, 1);  // a full pipe has a wake-up waiting already
  static_cast<void>(ignored);
  errno = savedErrno;
}

void OnResize(int) {
  gResized.store(1, std::memory_order_relaxed);
  Wake();
}
void OnStop(int) {
  gStopRequested.store(1, std::memory_order_relaxed);
  Wake();
}
// Continued after a stop the program did not ask for (SIGSTOP): the shell may have had the
// terminal meanwhile.
void OnContinue(int) {
  gContinued.store(1, std::memory_order_relaxed);
  Wake();
}

// Each call overwrites saved with the handler then in force. It must therefore be paired with the
// restore in GiveBackTerminal: installed twice in a row, saved would hold the driver's own
// handler. SA_RESTART resumes an interrupted read or write, but poll still returns with EINTR.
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
  // With ICRNL off, Enter arrives as byte 13 and is not turned into 10, so it stays distinct from
  // Ctrl+J. c_oflag is left alone.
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
  // All the bytes so far are parsed again each round, since one answer may be split over several
  // reads.
  while (!ParseTerminalAnswers(answers).deviceAttributes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd input{inputFd, POLLIN, 0};
    // A timeout or a signal goes back to the top, where the time left is worked out anew, so
    // signals cannot stretch the wait beyond its end.
    if (poll(&input, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(inputFd, buffer, sizeof buffer);
    if (got <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(got));
  }
  return answers;
}

void SleepMs(long milliseconds) {
  // 1500 ms becomes 1 s and 500,000,000 ns. nanosleep stores the time left in pause, so a signal
  // resumes the sleep and does not restart it.
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

TerminalDriver::TerminalDriver(TerminalOptions options) : options_(options) {
  if (pipe(wake_) == 0) {
    // Neither end may block: a full pipe would hang the signal handler in Wake, and the draining
    // loop in TakeEvents ends only when read fails on the empty pipe. If pipe fails, both
    // descriptors stay -1, which Wake and poll pass over.
    for (const int fd : wake_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (const int fd : wake_) fcntl(fd, F_SETFD, FD_CLOEXEC);
    gWakeFd.store(wake_[1], std::memory_order_relaxed);
  }
}

// A run that ended without the display restore (a lower-level failure) still gives the terminal
// back, and what it wrote.
TerminalDriver::~TerminalDriver() {
  // The terminal goes back first, so that the kept text lands on the user's own screen and not on
  // the alternate one, which vanishes. If the text was already taken, nothing is written here.
  Close();
  Write(TakeKeptConsoleOutput());
  // Withdrawn before the pipe is closed, so that Wake cannot write to a descriptor number that may
  // by then belong to something else.
  gWakeFd.store(-1, std::memory_order_relaxed);
  for (const int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

// The checks that can fail come before the first change to the terminal, so a false return leaves
// it as it was.
bool TerminalDriver::Open() {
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
  // Raw mode comes before the queries: in line mode the answers would be echoed on the screen and
  // held back until a newline.
  tcsetattr(options_.inputFd, TCSANOW, &raw);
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
  // The fallback fills in the sequences that detection did not provide, before the picture is
  // built from info.
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  picture_ = std::make_unique<TerminalPicture>(way_, colours_, info);
  chafa_term_info_unref(info);

  // Cleared before the handlers go in, so that nothing left from an earlier run is acted on.
  // picture_ has to exist by now, because EnterScreen reaches it through Relayout.
  gResized.store(0, std::memory_order_relaxed);
  gStopRequested.store(0, std::memory_order_relaxed);
  gContinued.store(0, std::memory_order_relaxed);
  InstallHandler(SIGWINCH, OnResize, gSavedResize);
  InstallHandler(SIGTSTP, OnStop, gSavedStop);
  InstallHandler(SIGCONT, OnContinue, gSavedContinue);
  EnterScreen();
  return true;
}

void TerminalDriver::QueryTerminal(const TerminalDeclaration& declaration) {
  Write(kTerminalQueries);
  answers_ = ParseTerminalAnswers(ReadAnswers(options_.inputFd));
  if (!MayAskForKitty(declaration, answers_)) return;
  Write(kKittyQuery);
  // Only the kitty field is taken from the second round; the first round's answers stay as they
  // are.
  answers_.kitty = ParseTerminalAnswers(ReadAnswers(options_.inputFd)).kitty;
}

void TerminalDriver::EnterScreen() {
  Write(kEnterScreen);
  Relayout();
}

void TerminalDriver::GiveBackTerminal() {
  if (!taken_) return;
  // Cleared first, so a second call, such as the destructor's after Close, does nothing and cannot
  // put back the handlers twice.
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
void TerminalDriver::Suspend() {
  gStopRequested.store(0, std::memory_order_relaxed);
  if (!taken_) return;
  GiveBackTerminal();
  // SIGSTOP cannot be caught, so the process halts here and goes on at the next statement after
  // SIGCONT. The driver's own handlers are already out by then.
  raise(SIGSTOP);
  // Continued.
  tcgetattr(options_.inputFd, &saved_);
  // saved_ has just been read again: settings the user changed at the shell meanwhile are the ones
  // given back next time.
  const termios raw = RawSettings(saved_);
  tcsetattr(options_.inputFd, TCSANOW, &raw);
  // Set before EnterScreen, since ShowStatus draws nothing while it is false and the status line
  // would be missing after the stop.
  taken_ = true;
  gContinued.store(0, std::memory_order_relaxed);
  InstallHandler(SIGWINCH, OnResize, gSavedResize);
  InstallHandler(SIGTSTP, OnStop, gSavedStop);
  InstallHandler(SIGCONT, OnContinue, gSavedContinue);
  EnterScreen();
}

void TerminalDriver::Relayout() {
  // Cleared before the size is read. A resize that comes in between sets it again and brings
  // another pass; cleared afterwards, that resize would be lost.
  gResized.store(0, std::memory_order_relaxed);
  winsize size{};
  ioctl(options_.outputFd, TIOCGWINSZ, &size);
  const TerminalSize terminal =
      CombineTerminalSize(size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel, answers_);
  layout_ = ComputeTerminalLayout(terminal, way_);
  columns_ = terminal.columns;
  rows_ = terminal.rows;
  std::string out = "\x1b[0m\x1b[2J";
  if (way_ == TerminalWay::kKitty) out.append(kDeleteKittyImages);
  if (!layout_.fits) {
    // A notice in the middle, each line cut to the width.
    char needs[32];
    std::snprintf(needs, sizeof needs, "needs %d x %d", kMinimumColumns, kMinimumRows);
    const std::string_view lines[] = {"Terminal too small", needs};
    // With 10 rows the first line goes to index 4, which is row 5 on the terminal, and the second
    // to row 6. With one row the result would be -1, so it is held at 0 and only the first line is
    // shown. In 30 columns the 18 letters start at column 7.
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
  // The clearing above wiped the status as well, so it is drawn again from the stored copy.
  ShowStatus(status_);
}

// The aspect is ignored, as the driver does not offer that action. With whole set, the picture is
// invalidated before the update.
void TerminalDriver::Present(const display::Raster& raster, Aspect, bool whole) {
  if (!taken_) return;
  if (whole) picture_->Invalidate();
  picture_->SetText(text_);
  std::string out;
  picture_->Update(RasterImage(raster), out);
  Write(out);
}

// On the terminal's last row, when the picture leaves it free; cut to the width.
void TerminalDriver::ShowStatus(const std::string& status) {
  // Stored even when it cannot be drawn now; Relayout shows it once there is room.
  status_ = status;
  // On 24 rows, a picture with top 0 and 23 rows gives 23, and the status goes on row 24. With 24
  // picture rows the sum reaches rows_ and nothing is drawn. The text stops one short of the
  // width, so it does not reach the last column.
  if (!taken_ || !layout_.fits || layout_.top + layout_.rows >= rows_) return;
  char move[32];
  std::snprintf(move, sizeof move, "\x1b[%d;1H\x1b[0m\x1b[2K", rows_);
  Write(move);
  Write(std::string_view(status).substr(0, static_cast<std::size_t>(columns_ - 1)));
}

std::chrono::microseconds TerminalDriver::RefreshPeriod() const {
  return way_ == TerminalWay::kSymbols ? kSymbolInterval : kImageInterval;
}

// The stop, the continuation and the new size that the signals asked for.
void TerminalDriver::TakeSignals(DriverEvents& events) {
  // Suspend clears gContinued itself, so the driver's own stop does not also run the next block.
  if (gStopRequested.load(std::memory_order_relaxed) != 0) {
    Suspend();
    events.OnExposed();
  }
  if (gContinued.exchange(0, std::memory_order_relaxed) != 0 && taken_) {
    // saved_ is not read again here: if nobody changed the settings during the stop, the driver's
    // own raw ones would be taken for the user's.
    const termios raw = RawSettings(saved_);
    tcsetattr(options_.inputFd, TCSANOW, &raw);
    EnterScreen();
    events.OnExposed();
  }
  // EnterScreen has already cleared this flag through Relayout, so a continuation that brought a
  // new size is laid out once.
  if (gResized.load(std::memory_order_relaxed) != 0 && taken_) {
    Relayout();
    events.OnExposed();
  }
}

bool TerminalDriver::TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) {
  // Flags set since the last call are served before waiting. A signal between this and the poll is
  // not missed either: its byte in the pipe makes poll return at once.
  TakeSignals(events);
  // A negative descriptor is ignored by poll, so a terminal that is not taken, or a caller without
  // an input descriptor, needs no case of its own.
  pollfd fds[3] = {
      {wake_[0], POLLIN, 0}, {taken_ ? options_.inputFd : -1, POLLIN, 0}, {inputFd, POLLIN, 0}};
  const int ready = poll(fds, 3, timeoutMs);
  // Must come before the early return: a signal makes poll return -1, and its flag would otherwise
  // wait for the next call.
  TakeSignals(events);
  if (ready <= 0) return false;
  bool ended = false;
  if ((fds[0].revents & POLLIN) != 0) {
    char drain[64];
    while (read(wake_[0], drain, sizeof drain) > 0) {
    }
    ended = true;
  }
  if ((fds[2].revents & (POLLIN | POLLHUP)) != 0) ended = true;
  if ((fds[1].revents & POLLIN) != 0) {
    ended = ReadKeys(events) || ended;
  } else if ((fds[1].revents & (POLLHUP | POLLERR)) != 0 && !ended) {
    // poll reports a hang-up at once instead of waiting, so without this pause a caller's loop
    // would spin.
    SleepMs(kEventWait_ms);  // a terminal hung up: its end comes as SIGHUP
  }
  return ended;
}

bool TerminalDriver::ReadKeys(DriverEvents& events) {
  char buffer[256];
  const ssize_t got = read(options_.inputFd, buffer, sizeof buffer);
  if (got <= 0) return false;
  pollfd more{options_.inputFd, POLLIN, 0};
  // Tells the reader whether more bytes are already waiting, since a key's sequence can be cut at
  // the end of the buffer.
  const bool burstEnds = poll(&more, 1, 0) <= 0;
  bool any = false;
  for (const TerminalKey& key :
       reader_.Read(std::string_view(buffer, static_cast<std::size_t>(got)), burstEnds)) {
    any = true;
    if (key.ctrl && !key.alt && !key.shift && key.usage == kLetterZ) {
      // The host keeps this key for itself, but it still counts as one read. Keys after it in the
      // same burst are handed over once the program continues.
      Suspend();
      events.OnExposed();
      continue;
    }
    HandOver(events, key);
  }
  return any;
}

// A terminal sends no releases: the key pressed and released between its modifiers' presses and
// releases.
void TerminalDriver::HandOver(DriverEvents& events, const TerminalKey& key) {
  std::uint8_t held = 0;
  if (key.ctrl) held |= modifier::kCtrl;
  if (key.alt) held |= modifier::kAlt;
  if (key.shift) held |= modifier::kShift;
  const auto send = [&events](std::uint16_t usage, bool pressed, std::uint8_t modifiers) {
    events.OnKey(KeyEvent{usage, pressed, false, modifiers});
  };
  // Ctrl+C becomes four events: Ctrl down with kCtrl, C down, C up, Ctrl up with 0. Ctrl goes down
  // first and comes up last, which is why its own events do not carry the full set.
  if (key.ctrl) send(kLeftCtrl, true, modifier::kCtrl);
  if (key.alt) send(kLeftAlt, true, held);
  if (key.shift) send(kLeftShift, true, held);
  send(key.usage, true, held);
  send(key.usage, false, held);
  if (key.shift) send(kLeftShift, false, held);
  if (key.alt) send(kLeftAlt, false, held);
  if (key.ctrl) send(kLeftCtrl, false, 0);
}

bool TerminalDriver::KeepConsoleOutput(char c, const display::SurfaceState& state) {
  if (taken_) {
    // Every character is kept for the console, line ends included, but only codes 0x20 to 0x7E go
    // on to the picture. Returning false means that nothing was kept.
    consoleText_.push_back(c);
    // Where the frame draws it next: at the text cursor.
    if (state.mode == display::kGraphicsMode && c >= ' ' && c < 0x7F) {
      const TerminalPicture::TextCharacter character{(state.cursorColumn - 1) * display::kCellWidth,
                                                     (state.cursorRow - 1) * state.cellHeight,
                                                     display::kCellWidth, state.cellHeight, c};
      // One character per position: a later one at the same place replaces the earlier one, a
      // space included. Cursor positions count from 1, so column 1 gives left 0.
      std::erase_if(text_, [&](const TerminalPicture::TextCharacter& other) {
        return other.left == character.left && other.top == character.top;
      });
      text_.push_back(character);
    }
    return true;
  }
  return false;
}

void TerminalDriver::Close() {
  GiveBackTerminal();
}

std::string TerminalDriver::TakeKeptConsoleOutput() {
  std::string kept;
  // The swap empties the store, so the same text is never handed out twice.
  kept.swap(consoleText_);
  return kept;
}

// Goes on until all bytes are out, as write may take only part of them. It does not look at
// taken_, because the text kept for the console is written after the terminal is given back.
void TerminalDriver::Write(std::string_view bytes) {
  while (!bytes.empty() && !outputBroken_) {
    const ssize_t written = write(options_.outputFd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{options_.outputFd, POLLOUT, 0};
      // A full output is tried again after at most 10 ms, or sooner when it has room.
      poll(&output, 1, kEventWait_ms);
    } else {
      // Stays set for good: later writes return at once, so closing down cannot hang on a terminal
      // that is gone.
      outputBroken_ = true;
    }
  }
}

}  // namespace morvane::host
