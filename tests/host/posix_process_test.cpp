/*
 * Runs small program bodies inside a frame on the POSIX process half and checks the text they
 * write, the exit code, and the signal and floating-point settings left behind. A body reports its
 * current line through Check, then raises a trap or a signal, which the process half turns into a
 * report or an exit code returned by Frame::Run. Output goes to a pipe that is read back only
 * after the last run, since reading it closes the write end. The terminal tests use a
 * pseudo-terminal instead, with a second thread typing or cancelling while the main thread waits.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <cfenv>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/posix/console_keys.h"
#include "host/posix/floating_point.h"
#include "host/posix/posix_process.h"
#include "host/view/null_driver.h"
#include "host/view/view_host.h"

namespace morvane::host {
namespace {

// Opens without a display, so a Surface can be built on it in a test.
class OpenScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

// The context handed through Frame::Run's void pointer; it gives a body the frame whose Check it
// must call.
struct Program {
  frame::Frame* frame = nullptr;
};

// Bodies run by the frame as the program.
void DivideByZeroInLine50(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(10);
  // The last line number given to Check is the one the report names, so 50 and not 10 is expected.
  f.Check(50);
  // volatile keeps the compiler from working out the quotient itself; the division has to happen
  // at run time to trap.
  volatile float zero = 0.0f;
  volatile float one = 1.0f;
  volatile float quotient = one / zero;
  (void)quotient;
  // Reached only if the trap did not leave the body at the division.
  ADD_FAILURE() << "the division went on";
}

void DivideByZeroElsewhere(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(10);
  volatile double zero = 0.0;
  volatile double one = 1.0;
  volatile double a = one + one;
  volatile double b = a * one;
  f.Check(183);
  volatile double quotient = b / zero;
  (void)quotient;
}

void ExtendedOverflowInLine60(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(60);
  // The square would be 1e8000, past the extended format's largest value of about 1.2e4932, so
  // this overflows even at the x87's full range.
  volatile long double big = 1e4000L;
  volatile long double product = big * big;
  (void)product;
}

void HugeStoredToBinary32InLine170(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(170);
  // 1e300 fits the extended format but not binary32, whose largest value is about 3.4e38; the
  // overflow comes from the narrowing, not from arithmetic.
  volatile long double huge = 1e300L;
  volatile float stored = static_cast<float>(huge);
  volatile long double after = huge + 1.0L;  // the x87 reports at its next instruction
  (void)stored;
  (void)after;
}

void InvalidOperationInLine80(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(80);
  volatile float infinity = __builtin_inff();
  // Infinity minus infinity is an invalid operation, neither a division nor an overflow; the table
  // below expects it to be reported as an overflow all the same.
  volatile float difference = infinity - infinity;
  (void)difference;
}

void ControlWordsInForce(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(10);
  // The low six bits are the x87's exception masks. 0x32 masks denormal, underflow and precision,
  // and leaves invalid operation, zero divide and overflow free to trap.
  EXPECT_EQ(CurrentControlWord(), 0x1332);
  // MXCSR keeps its masks in bits 7 to 12, and 0x1900 leaves the same three exceptions unmasked.
  // The low six bits are sticky flags that earlier arithmetic may have set.
  EXPECT_EQ(CurrentMxcsr() & ~0x3Fu, 0x1900u);  // the flags aside
}

void RoundingToNearestInForce(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(10);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

constexpr const char* kNoTraps =
    "no arithmetic traps on this processor: its divisions and floating point never raise SIGFPE";

// Standard output into a pipe that the test reads; the console counts as redirected.
class PosixProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(pipe_), 0); }
  // An end that a test has closed is marked -1, so it is not closed a second time here.
  void TearDown() override {
    if (pipe_[0] >= 0) close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
  }

  // Builds a new process, view, surface and frame for one run and returns its exit code. The frame
  // is declared last and so destroyed first, while the objects it was built from still exist.
  int RunProgram(void (*program)(void*), int outputFd) {
    PosixProcess process(PosixProcessOptions{true, 0, outputFd});
    frame::View view;
    OpenScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    frame::Frame frame(process, view, *surface);
    Program run{&frame};
    return frame.Run(program, &run);
  }
  int RunProgram(void (*program)(void*)) { return RunProgram(program, pipe_[1]); }

  std::string Output() {
    // The test itself holds a write end, and until that is closed the read loop would wait for
    // ever instead of seeing the end of the file. No run can write to the pipe after this call.
    close(pipe_[1]);
    pipe_[1] = -1;
    std::string out;
    char buffer[4096];
    // Stops at 0, the end of the file, or at -1, a failed read.
    for (ssize_t got; (got = read(pipe_[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(got));
    return out;
  }

  // The read end, then the write end; -1 stands for closed.
  int pipe_[2] = {-1, -1};
};

// Cuts the report before " at address ", whose value depends on the build. The cut includes one
// leading space and the expected texts still end in one, so a full report has two spaces after
// MORVANE. Text without an address comes back unchanged.
std::string WithoutAddress(const std::string& report) {
  const std::size_t at = report.find(" at address ");
  return at == std::string::npos ? report : report.substr(0, at);
}

TEST_F(PosixProcessTest, ArithmeticTrapsBecomeRunTimeErrorsWithTheirLine) {
  if (!ProcessorHasX87()) GTEST_SKIP() << kNoTraps;
  const struct {
    void (*program)(void*);
    const char* report;
  } cases[] = {
      {DivideByZeroInLine50, "\r\nDivision by zero in line 50 of module MORVANE "},
      {ExtendedOverflowInLine60, "\r\nOverflow in line 60 of module MORVANE "},
      {HugeStoredToBinary32InLine170, "\r\nOverflow in line 170 of module MORVANE "},
      {InvalidOperationInLine80, "\r\nOverflow in line 80 of module MORVANE "},
  };
  // A pipe of its own for each case, so one report cannot run into the next.
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A run ended by a run-time error still returns 0; only the report tells it from a normal end.
    EXPECT_EQ(RunProgram(c.program, fds[1]), 0) << c.report;
    close(fds[1]);
    char buffer[256] = {};
    // One byte less than the zeroed buffer, so the text stays terminated and can be used as a C
    // string.
    const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    // Must stop the test on empty output: the size minus 2 taken below would wrap round.
    ASSERT_GT(got, 0);
    EXPECT_EQ(WithoutAddress(buffer), c.report);
    EXPECT_EQ(std::string(buffer).substr(std::string(buffer).size() - 2), "\r\n");
  }
}

TEST_F(PosixProcessTest, TrapAddressIsStableForOneSiteAndDiffersBetweenSites) {
  if (!ProcessorHasX87()) GTEST_SKIP() << kNoTraps;
  RunProgram(DivideByZeroInLine50);
  RunProgram(DivideByZeroInLine50);
  RunProgram(DivideByZeroElsewhere);
  const std::string out = Output();
  // Three reports, each "\r\n...\r\n".
  std::vector<std::string> reports;
  for (std::size_t at = 0; at < out.size();) {
    // The search starts 2 past the report's own leading "\r\n", so it finds the closing one;
    // adding 2 keeps that in the piece.
    const std::size_t end = out.find("\r\n", at + 2) + 2;
    reports.push_back(out.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(reports.size(), 3u) << out;
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(WithoutAddress(reports[2]), "\r\nDivision by zero in line 183 of module MORVANE ");
  const std::string address = " at address 1000:";
  const std::size_t position = reports[0].find(address) + address.size();
  // "183" is one digit longer than "50", so the address in the third report starts one character
  // later. Only the four characters after "1000:" are compared.
  EXPECT_NE(reports[0].substr(position, 4), reports[2].substr(position + 1, 4));
}

// The processor's divide error, as an integer division by zero raises it (x86-64 only: elsewhere
// an integer division by zero does not trap, and the tests below skip).
void IntegerDivideByZero() {
#if defined(__x86_64__)
  // Divides the 64-bit value high:low, here 1, by 0. It is written in assembly because the
  // language leaves integer division by zero undefined and the compiler could drop it.
  std::uint32_t low = 1;
  std::uint32_t high = 0;
  const std::uint32_t divisor = 0;
  asm volatile("divl %2" : "+a"(low), "+d"(high) : "r"(divisor));
#endif
}

// A divide error during start-up, after the floating-point set-up, before the run's traps.
class DivideErrorInStartUp : public PosixProcess {
 public:
  using PosixProcess::PosixProcess;
  void InstallTraps(frame::Frame& frame) override {
    // Raised before the base class installs the run's traps, so only what start-up has set up can
    // catch it.
    IntegerDivideByZero();
    PosixProcess::InstallTraps(frame);
  }
};

TEST_F(PosixProcessTest, DivideErrorDuringStartUpIsR6003AndEndsWith255) {
  if (!ProcessorHasX87()) GTEST_SKIP() << kNoTraps;
  // The handler and the control word are taken before the process object exists, to compare with
  // what is left after it is gone.
  struct sigaction before {};
  sigaction(SIGFPE, nullptr, &before);
  const std::uint16_t controlWord = CurrentControlWord();
  bool ran = false;
  {
    DivideErrorInStartUp process(PosixProcessOptions{true, 0, pipe_[1]});
    frame::View view;
    OpenScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    frame::Frame frame(process, view, *surface);
    // Sets the flag through the context; it must stay false, since the run has to end before the
    // program's body starts.
    auto program = [](void* context) { *static_cast<bool*>(context) = true; };
    // 255, where a trap inside the program's body gives 0.
    EXPECT_EQ(frame.Run(program, &ran), 255);
  }
  EXPECT_FALSE(ran);
  // The start-up message has neither a line number nor an address, unlike the report of a trap in
  // the body.
  EXPECT_EQ(Output(), "\r\nrun-time error R6003\r\n- integer divide by 0\r\n");
  struct sigaction after {};
  sigaction(SIGFPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler) << "the divide trap given back";
  EXPECT_EQ(CurrentControlWord(), controlWord) << "floating point given back";
}

TEST_F(PosixProcessTest, DivideErrorInTheWalkIsDivisionByZero) {
  if (!ProcessorHasX87()) GTEST_SKIP() << kNoTraps;
  auto program = [](void* context) {
    frame::Frame& f = *static_cast<Program*>(context)->frame;
    f.Check(10);
    f.Check(120);
    // The same instruction as in the start-up test, but now after Check(120), so it becomes an
    // ordinary run-time error with a line.
    IntegerDivideByZero();
  };
  EXPECT_EQ(RunProgram(program), 0);
  EXPECT_EQ(WithoutAddress(Output()), "\r\nDivision by zero in line 120 of module MORVANE ");
}

TEST_F(PosixProcessTest, FloatingPointSetUpOnTheProgramThreadAndGivenBack) {
  if (!ProcessorHasX87()) GTEST_SKIP() << "no x87 control word or MXCSR on this processor";
  const std::uint16_t controlWord = CurrentControlWord();
  const std::uint32_t mxcsr = CurrentMxcsr();
  EXPECT_EQ(RunProgram(ControlWordsInForce), 0);
  // A second run that ends by a trap: the settings must come back on that way out as well as after
  // the normal end above.
  EXPECT_EQ(RunProgram(DivideByZeroInLine50), 0);
  EXPECT_EQ(CurrentControlWord(), controlWord);
  EXPECT_EQ(CurrentMxcsr() & ~0x3Fu, mxcsr & ~0x3Fu);
  // With zero divide masked the quotient is infinity; if the run's unmasked setting had stayed,
  // this line would trap with no run to catch it.
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero)) << "masked again after the run";
}

// On every processor: the program rounds to nearest, and the caller's rounding comes back.
TEST_F(PosixProcessTest, ProgramRoundsToNearestAndTheCallersRoundingIsGivenBack) {
  // A direction other than nearest, so the check inside the program cannot pass just because it
  // inherited the caller's setting.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  EXPECT_EQ(RunProgram(RoundingToNearestInForce), 0);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The upward rounding is still in force here and would otherwise carry over into later tests.
  LoadDefaultFloatingPoint();
}

TEST(DefaultFloatingPointScope, MasksForTheScopeOnly) {
  if (!ProcessorHasX87()) GTEST_SKIP() << "no x87 control word or MXCSR on this processor";
  // From here a division by zero on the test's own thread would trap, so the one below is possible
  // only inside the scope.
  LoadProgramFloatingPoint();
  {
    DefaultFloatingPointScope scope;
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
  }
  EXPECT_EQ(CurrentControlWord(), 0x1332);
  // Compared whole, flags included: the zero-divide flag that the division raised inside the scope
  // must not remain.
  EXPECT_EQ(CurrentMxcsr(), 0x1900u);
  LoadDefaultFloatingPoint();
}

void BreakBySignal(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  std::raise(SIGINT);  // before the first check: not seen
  f.Check(10);
  f.Check(20);
  // Noticed at the next check, so Check(30) must not return.
  std::raise(SIGINT);
  f.Check(30);
  ADD_FAILURE() << "SIGINT did not break";
}

// Passed as a global because the context already carries the Program; the test sets it before each
// run.
int gEndingSignal = SIGTERM;

void TerminateBySignal(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(10);
  std::raise(gEndingSignal);
  // The signal has to end the run here at the latest.
  f.Check(20);
  ADD_FAILURE() << "signal " << gEndingSignal << " did not end the run";
}

void BreakAtLine20(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(10);
  std::raise(SIGINT);
  f.Check(20);
}

// Does nothing; its address is what the test looks for to see whether the caller's handler came
// back.
void TestInterruptHandler(int) {}

TEST_F(PosixProcessTest, InterruptIsTheBreakKeyAndIsGivenBack) {
  struct sigaction mine {};
  mine.sa_handler = TestInterruptHandler;
  sigaction(SIGINT, &mine, nullptr);
  EXPECT_EQ(RunProgram(BreakBySignal), 0);
  // Exactly one break, so the SIGINT raised before the first check left nothing behind.
  EXPECT_EQ(Output(), "*Break*");
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &TestInterruptHandler);
}

TEST_F(PosixProcessTest, TerminationSignalsEndWithTheirExitCodes) {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    gEndingSignal = signal;
    // The shell's convention for a death by signal: SIGTERM, 15, gives 143 and SIGHUP, 1, gives
    // 129.
    EXPECT_EQ(RunProgram(TerminateBySignal), 128 + signal) << signal;
    struct sigaction after {};
    sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << signal;
  }
  // Unlike the break key, these signals write nothing.
  EXPECT_EQ(Output(), "");
}

// Standard output a full pipe that nobody reads: "*Break*" cannot go out, and SIGTERM still ends
// the run.
TEST_F(PosixProcessTest, TerminationEndsAWriteToAStuckOutput) {
  const int flags = fcntl(pipe_[1], F_GETFL);
  // Non-blocking only while filling, so the loops below end when the pipe is full instead of
  // hanging.
  ASSERT_EQ(fcntl(pipe_[1], F_SETFL, flags | O_NONBLOCK), 0);
  const std::vector<char> block(4096, 'x');
  while (write(pipe_[1], block.data(), block.size()) > 0) {
  }
  // A full block may be refused while some bytes still fit; single bytes fill the rest, so that
  // not one more can go in.
  while (write(pipe_[1], block.data(), 1) > 0) {
  }
  // Blocking again, so that the run's own write waits on the full pipe.
  ASSERT_EQ(fcntl(pipe_[1], F_SETFL, flags), 0);
  // Sent from another thread, since the run is stuck in its write by then; 300 ms give it time to
  // get there.
  std::thread terminator([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(getpid(), SIGTERM);
  });
  // The code is SIGTERM's and not the 0 of a finished break.
  EXPECT_EQ(RunProgram(BreakAtLine20), 128 + SIGTERM);
  terminator.join();
}

TEST_F(PosixProcessTest, ClosedPipeAndFullDeviceDoNotEndTheRun) {
  // With no reader a write fails with EPIPE and raises SIGPIPE, which by default kills the
  // process. /dev/full below fails with ENOSPC instead. The run must return 0 in both cases.
  close(pipe_[0]);
  pipe_[0] = -1;
  EXPECT_EQ(RunProgram(BreakBySignal), 0);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(RunProgram(BreakBySignal, full), 0);
  close(full);
}

TEST(KernelRelease, MajorAndMinor) {
  const struct {
    const char* release;
    int major;
    int minor;
  } cases[] = {{"6.1.0-18-amd64", 6, 1},
               {"2.10", 2, 10},
               {"2.6.32", 2, 6},
               {"5", 5, 0},
               {"", 0, 0},
               {"x.1", 0, 0}};
  // The parts are whole numbers, so "2.10" has minor 10 and not 1. A missing minor counts as 0,
  // and a release that does not start with a number gives 0 for both, even when a digit follows
  // the dot.
  for (const auto& c : cases) {
    const frame::HostVersion version = ParseKernelRelease(c.release);
    EXPECT_EQ(version.major, c.major) << c.release;
    EXPECT_EQ(version.minor, c.minor) << c.release;
  }
}

// The key prompt's wait on the console's terminal (a pseudo-terminal), where nothing is shown: no
// echo while waiting, settings back afterwards.
class TerminalTest : public ::testing::Test {
 protected:
  // The master end plays the keyboard; the slave end is the terminal that the code under test
  // sees.
  void SetUp() override { ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  tcflag_t LocalFlags() const {
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings.c_lflag;
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(TerminalTest, KeyReadWithoutEchoAndSettingsRestored) {
  // The terminal must echo to begin with, or finding the echo off during the wait would prove
  // nothing.
  ASSERT_NE(LocalFlags() & ECHO, 0u);
  PosixProcess process(PosixProcessOptions{false, slave_, slave_});
  PosixConsoleKeys keys(slave_);
  NullDriver driver;
  ViewHost host(driver, &keys);
  EXPECT_TRUE(process.StandardInputIsConsole());
  std::atomic<std::uint8_t> cancel{0};
  std::atomic<tcflag_t> flagsDuringWait{0};
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Sampled before the key is sent, because the key ends the wait and the settings go back.
    flagsDuringWait = LocalFlags();
    ASSERT_EQ(write(master_, "k", 1), 1);
  });
  host.WaitForKey(cancel);
  typist.join();
  // Line mode has to be off too: "k" comes without a newline, and in that mode it would not be
  // delivered.
  EXPECT_EQ(flagsDuringWait & (ECHO | ICANON), 0u);
  EXPECT_EQ(LocalFlags() & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON));
}

TEST_F(TerminalTest, CancelledWaitRestoresTheSettingsToo) {
  PosixConsoleKeys keys(slave_);
  NullDriver driver;
  ViewHost host(driver, &keys);
  std::atomic<std::uint8_t> cancel{0};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel = 1;
  });
  // No key is ever typed here, so only the flag set by the other thread can end the wait.
  host.WaitForKey(cancel);
  canceller.join();
  EXPECT_EQ(LocalFlags() & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON));
}

TEST_F(TerminalTest, FortyThreeRowTerminal) {
  winsize size{};
  size.ws_row = 43;
  size.ws_col = 80;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  PosixProcess host(PosixProcessOptions{false, slave_, slave_});
  // Set through the terminal's window size; the second call below must read the size again rather
  // than keep 43.
  EXPECT_EQ(host.RecordStartUpDisplay().textRows, 43);
  size.ws_row = 24;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  // A 24-row window is recorded as 25 rows.
  EXPECT_EQ(host.RecordStartUpDisplay().textRows, 25);
}

}  // namespace
}  // namespace morvane::host
