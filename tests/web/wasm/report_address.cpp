// In WebAssembly: the report of a failing display call, from two call sites, for the address
// test under node (tests/web/record_test.cpp). Writes each report on standard output.
#include <cstdio>

#include "display/surface.h"
#include "frame/frame.h"
#include "host/web/wasm_host.h"

namespace {

using namespace morvane;

class NoScreen final : public display::Screen {
 public:
  bool Open() override { return false; }
};

class ReportHost final : public host::WasmProcess, public frame::View {
 public:
  ReportHost() : WasmProcess(false) {}
  void ConsoleOut(char c) override { std::putchar(c); }
};

struct Context {
  frame::Frame* frame = nullptr;
  display::Surface* surface = nullptr;
  bool selectScreen = true;
};

// One program, two failing calls: line 10's screen selection, which this screen cannot show, or
// in line 20 a world window without a graphics screen.
void Program(void* raw) {
  auto* context = static_cast<Context*>(raw);
  if (context->selectScreen) {
    context->frame->Check(10);
    context->surface->SetScreenMode(9);
  }
  context->frame->Check(20);
  context->surface->SetWorldWindow(-99, 100, 219, -99, 0);
}

int Report(bool selectScreen) {
  NoScreen screen;
  ReportHost host;
  display::Surface surface(screen);
  frame::Frame frame(host, host, surface);
  Context context{&frame, &surface, selectScreen};
  return frame.Run(&Program, &context);
}

}  // namespace

int main() {
  const int first = Report(true);
  const int second = Report(false);
  std::fflush(stdout);
  return first != 0 ? first : second;
}
