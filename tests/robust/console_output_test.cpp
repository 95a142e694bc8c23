// Standard output that pushes back: a non-blocking pipe that fills up, a reader that is slow. The
// console host writes everything, end to end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/posix/posix_process.h"

namespace morvane::host {
namespace {

class OpenScreen : public display::Screen {
 public:
  bool Open() override { return true; }
};

void OneCheck(void* context) {
  static_cast<frame::Frame*>(context)->Check(10);
}

TEST(ConsoleOutput, LongSoftwareFloatingPointEntryWrittenWholeThroughAFullNonBlockingPipe) {
  const std::string value(100 * 1024, 'v');
  ASSERT_EQ(setenv("NO87", ("  " + value).c_str(), 1), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  std::string out;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pipe fills first
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(got));
  });
  int exitCode = -1;
  {
    PosixProcess process(PosixProcessOptions{true, 0, fds[1]});
    frame::View view;
    OpenScreen screen;
    auto surface = std::make_unique<display::Surface>(screen);
    frame::Frame frame(process, view, *surface);
    exitCode = frame.Run(&OneCheck, &frame);
  }
  close(fds[1]);
  reader.join();
  close(fds[0]);
  unsetenv("NO87");
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(out.size(), value.size() + 2);
  EXPECT_EQ(out, value + "\r\n");
}

}  // namespace
}  // namespace morvane::host
