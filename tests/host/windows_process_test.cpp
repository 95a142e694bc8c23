// The Windows process half under Wine: arithmetic traps through the exception handler, floating
// point given back, the version, and files written whole through the wide-character API.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/image/output_file.h"
#include "host/posix/floating_point.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_process.h"

namespace morvane::host {
namespace {

// Opens without a display, so a Surface can be built on it.
class OpenScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

// The console's output kept for the test; a view that shows nothing.
class KeptOutputHost : public WindowsProcess, public frame::View {
 public:
  // Marked as redirected, so that the program's text goes through ConsoleOut as plain characters.
  KeptOutputHost() : WindowsProcess(WindowsProcessOptions{.consoleRedirected = true}) {}
  // Replaces the real console output, and the text piles up in `out` over the host's whole life.
  void ConsoleOut(char c) override { out += c; }
  std::string out;
};

// Carries the frame to a body through Frame::Run's void pointer.
struct Program {
  frame::Frame* frame = nullptr;
};

void SseDivideByZeroInLine50(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(50);
  // volatile forces the division to happen at run time. float and double use SSE on x86-64, so the
  // trap is governed by MXCSR.
  volatile float zero = 0.0f;
  volatile float one = 1.0f;
  volatile float quotient = one / zero;
  (void)quotient;
  ADD_FAILURE() << "the division went on";
}

void SseDivideByZeroElsewhere(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(183);
  volatile double zero = 0.0;
  volatile double one = 1.0;
  volatile double quotient = one / zero;
  (void)quotient;
}

void X87DivideByZeroInLine90(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(90);
  // long double arithmetic runs on the x87, whose traps follow the control word instead of MXCSR,
  // so this tests the other unit's path.
  volatile long double zero = 0.0L;
  volatile long double quotient = 1.0L / zero;
  (void)quotient;
}

void ExtendedOverflowInLine60(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(60);
  // The square, 1e8000, is past the extended format's limit of about 1.2e4932.
  volatile long double big = 1e4000L;
  volatile long double product = big * big;
  (void)product;
}

void HugeStoredToBinary32InLine170(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(170);
  // 1e300 is an ordinary extended value; it overflows only when narrowed to binary32, which ends
  // near 3.4e38.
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
  // An invalid operation, which the table below expects to be reported as an overflow.
  volatile float difference = infinity - infinity;
  (void)difference;
}

void IntegerDivideByZero() {
  std::uint32_t low = 1;
  std::uint32_t high = 0;
  const std::uint32_t divisor = 0;
  // Divides high:low, here 1, by 0 in hardware. In C++ the same division would be undefined, and
  // the compiler could remove it.
  asm volatile("divl %2" : "+a"(low), "+d"(high) : "r"(divisor));
}

void IntegerDivideByZeroInLine120(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(120);
  IntegerDivideByZero();
}

void ControlWordsInForce(void* context) {
  frame::Frame& f = *static_cast<Program*>(context)->frame;
  f.Check(10);
  // Invalid operation, zero divide and overflow are unmasked in both registers; the mask on the
  // next line drops MXCSR's sticky flags.
  EXPECT_EQ(CurrentControlWord(), 0x1332);
  EXPECT_EQ(CurrentMxcsr() & ~0x3Fu, 0x1900u);
}

// Runs the body on the given host, which serves as both process and view, and returns all the text
// the host has kept so far. The exit code is stored only if a place for it is given.
std::string RunProgram(KeptOutputHost& host, void (*program)(void*), int* exitCode = nullptr) {
  OpenScreen screen;
  auto surface = std::make_unique<display::Surface>(screen);
  frame::Frame frame(host, host, *surface);
  Program run{&frame};
  const int code = frame.Run(program, &run);
  if (exitCode != nullptr) *exitCode = code;
  return host.out;
}

// A new host for each call, so the text returned is that of this run alone.
std::string RunProgram(void (*program)(void*), int* exitCode = nullptr) {
  KeptOutputHost host;
  return RunProgram(host, program, exitCode);
}

// Drops the address, which depends on the build; the expected texts keep the space that stands
// before the cut.
std::string WithoutAddress(const std::string& report) {
  const std::size_t at = report.find(" at address ");
  return at == std::string::npos ? report : report.substr(0, at);
}

// The other half of the cut: from " at address " to the end, or empty if the text has no address.
std::string Address(const std::string& report) {
  const std::size_t at = report.find(" at address ");
  return at == std::string::npos ? "" : report.substr(at);
}

TEST(WindowsProcess, ArithmeticTrapsBecomeRunTimeErrorsWithTheirLine) {
  const struct {
    void (*program)(void*);
    const char* report;
  } cases[] = {
      {SseDivideByZeroInLine50, "\r\nDivision by zero in line 50 of module MORVANE "},
      {X87DivideByZeroInLine90, "\r\nDivision by zero in line 90 of module MORVANE "},
      {ExtendedOverflowInLine60, "\r\nOverflow in line 60 of module MORVANE "},
      {HugeStoredToBinary32InLine170, "\r\nOverflow in line 170 of module MORVANE "},
      {InvalidOperationInLine80, "\r\nOverflow in line 80 of module MORVANE "},
      {IntegerDivideByZeroInLine120, "\r\nDivision by zero in line 120 of module MORVANE "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    // Starts at -1 so that the 0 expected below must come from the run.
    int exitCode = -1;
    const std::string out = RunProgram(c.program, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(WithoutAddress(out), c.report);
    // Stops here on short text, as the size minus 2 below would wrap round.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  }
}

TEST(WindowsProcess, TrapAddressIsStableForOneSiteAndDiffersBetweenSites) {
  const std::string first = RunProgram(SseDivideByZeroInLine50);
  const std::string again = RunProgram(SseDivideByZeroInLine50);
  const std::string other = RunProgram(SseDivideByZeroElsewhere);
  EXPECT_EQ(first, again);
  // Without this, two reports that lack an address could still pass the comparison above.
  EXPECT_FALSE(Address(first).empty()) << first;
  EXPECT_NE(Address(first), Address(other));
}

// A divide error during start-up, after the floating-point set-up, before the run's traps.
class DivideErrorInStartUp : public KeptOutputHost {
 public:
  void InstallTraps(frame::Frame& frame) override {
    // Comes before the base class installs the run's traps, so the start-up handling has to catch
    // it.
    IntegerDivideByZero();
    KeptOutputHost::InstallTraps(frame);
  }
};

TEST(WindowsProcess, DivideErrorDuringStartUpIsR6003AndEndsWith255) {
  const std::uint16_t controlWord = CurrentControlWord();
  DivideErrorInStartUp host;
  int exitCode = -1;
  // The exact text, with no line or address: the fault came before the program had a line.
  EXPECT_EQ(RunProgram(host, ControlWordsInForce, &exitCode),
            "\r\nrun-time error R6003\r\n- integer divide by 0\r\n");
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(CurrentControlWord(), controlWord) << "floating point given back";
}

TEST(WindowsProcess, FloatingPointSetUpForTheRunAndGivenBack) {
  const std::uint16_t controlWord = CurrentControlWord();
  const std::uint32_t mxcsr = CurrentMxcsr();
  // A run that ends normally writes nothing.
  EXPECT_EQ(RunProgram(ControlWordsInForce), "");
  // Ends by a trap, so the settings are checked after that way out too.
  RunProgram(SseDivideByZeroInLine50);
  EXPECT_EQ(CurrentControlWord(), controlWord);
  EXPECT_EQ(CurrentMxcsr() & ~0x3Fu, mxcsr & ~0x3Fu);
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero)) << "masked again after the run";
}

TEST(WindowsProcess, VersionIsTheSystems) {
  KeptOutputHost host;
  const frame::HostVersion version = host.Version();
  // Only a lower bound, since the version depends on the system the test runs on.
  EXPECT_GE(version.major, 5);
}

// Files: in a folder of the test's own, named in UTF-8.
class WindowsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The temporary path already ends in a backslash. The name holds a non-ASCII letter in UTF-8,
    // so a path passed through the narrow API would not match.
    dir_ = Utf8FromWide(temp) + "morvane-files-\xc3\xbc-" + name;
    // Fails without harm if the folder is there from an earlier run; the loop below then empties
    // it.
    CreateDirectoryW(WideFromUtf8(dir_).c_str(), nullptr);
    // Empty, as a run before may have left it.
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(WideFromUtf8(dir_ + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      // The listing also gives "." and "..", for which the deletion just fails; the result is not
      // looked at.
      DeleteFileW((WideFromUtf8(dir_ + "\\") + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }

  static std::string Contents(const std::string& path) {
    std::FILE* file = _wfopen(WideFromUtf8(path).c_str(), L"rb");
    // A text of its own for a missing file, so that it cannot be taken for an empty one.
    if (file == nullptr) return "<none>";
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      out.append(buffer, n);
    std::fclose(file);
    return out;
  }
  // The full order of calls for a whole file: Open, Write, Finish, Commit. The chain stops at the
  // first that fails.
  static bool Write(const std::string& path, const std::string& text) {
    OutputFile file;
    return file.Open(path) && file.Write(text.data(), text.size()) && file.Finish() &&
           file.Commit();
  }
  // The folder's entries other than `keep`.
  int Others(const std::string& keep) {
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(WideFromUtf8(dir_ + "\\*").c_str(), &found);
    int others = 0;
    // -1 and not 0, so a folder that cannot be listed does not pass as one with nothing left over.
    if (find == INVALID_HANDLE_VALUE) return -1;
    do {
      const std::string name = Utf8FromWide(found.cFileName);
      if (name != "." && name != ".." && name != keep) ++others;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return others;
  }

  std::string dir_;
};

TEST_F(WindowsFileTest, ReplacesWholeAndLeavesNoTemporary) {
  const std::string path = dir_ + "\\caf\xc3\xa9.png";
  ASSERT_TRUE(Write(path, "first"));
  ASSERT_TRUE(Write(path, "second, longer"));
  EXPECT_EQ(Contents(path), "second, longer");
  EXPECT_EQ(Others("caf\xc3\xa9.png"), 0);
}

TEST_F(WindowsFileTest, AnUnfinishedFileLeavesTheOldOne) {
  const std::string path = dir_ + "/run.txt";
  ASSERT_TRUE(Write(path, "old"));
  {
    // Destroyed at the end of the block without Finish or Commit, which must leave the old file as
    // it was and remove the unfinished one.
    OutputFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write("new", 3));
  }
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(Others("run.txt"), 0);
}

TEST_F(WindowsFileTest, NewNameIsNeverAnExistingFile) {
  const std::string taken = dir_ + "\\shot.png";
  ASSERT_TRUE(Write(taken, "there"));
  OutputFile file;
  // Opening under a name that exists does not touch that file; only a commit could replace it.
  ASSERT_TRUE(file.Open(dir_ + "\\shot.png"));
  ASSERT_TRUE(file.Write("mine", 4));
  ASSERT_TRUE(file.Finish());
  EXPECT_EQ(file.CommitNew(taken), OutputFile::NewName::kTaken);
  // After a refusal the same finished file can be offered under another name, without writing it
  // again.
  EXPECT_EQ(file.CommitNew(dir_ + "\\shot-1.png"), OutputFile::NewName::kPlaced);
  EXPECT_EQ(Contents(taken), "there");
  EXPECT_EQ(Contents(dir_ + "\\shot-1.png"), "mine");
}

TEST_F(WindowsFileTest, ErrorsNameThePathAndTheReason) {
  // The reasons are worded as on POSIX systems, although the failures come from Windows.
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir_, "cannot write " + dir_ + ": Is a directory"},
      {dir_ + "\\missing\\x.png",
       "cannot write " + dir_ + "\\missing\\x.png: No such file or directory"},
  };
  for (const auto& c : cases) {
    OutputFile file;
    EXPECT_FALSE(file.Open(c.path));
    EXPECT_EQ(file.error(), c.error);
  }
}

}  // namespace
}  // namespace morvane::host
