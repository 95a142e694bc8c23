// The frame's host for a recorded run: the POSIX process (floating point and its traps, SIGINT as
// the break key, SIGTERM and SIGHUP), or in WebAssembly the plain one, with a console that counts
// as redirected and whose output is kept, no environment entries; and a view with no screen whose
// only key is the break key the record tool presses itself.
#pragma once

#include <string>

#include "frame/host.h"
#if defined(__EMSCRIPTEN__)
#include "host/web/wasm_host.h"
#else
#include "host/posix/posix_process.h"
#endif

namespace morvane::record {

#if defined(__EMSCRIPTEN__)
using RecordHostBase = host::WasmProcess;
#else
using RecordHostBase = host::PosixProcess;
#endif

class RecordHost : public RecordHostBase, public frame::View {
 public:
  // Without `coprocessor` the run takes the software arithmetic, as on a processor without one.
#if defined(__EMSCRIPTEN__)
  explicit RecordHost(bool coprocessor = true) : RecordHostBase(false), coprocessor_(coprocessor) {}
#else
  explicit RecordHost(bool coprocessor = true)
      : RecordHostBase(host::PosixProcessOptions{.consoleRedirected = true}),
        coprocessor_(coprocessor) {}
#endif

  // A recorded run is fixed by its flags alone: no environment entries reach it.
  const char* const* Environment() override {
    return kNoEnvironment;
  }
  bool HasCoprocessor() override {
    return coprocessor_ && RecordHostBase::HasCoprocessor();
  }
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override {
    watch_ = &watch;
  }
  void RemoveKeyboardWatch() override {
    watch_ = nullptr;
  }
  void ConsoleOut(char c) override {
    console_.push_back(c);
  }

  // The break key as the keyboard sends it, Ctrl held: E0 46, then the release E0 C6. False when
  // no watch is installed.
  bool PressBreak();
  // What the run wrote to standard output.
  const std::string& console() const {
    return console_;
  }

 private:
  static constexpr const char* kNoEnvironment[] = {nullptr};
  bool coprocessor_;
  frame::KeyboardWatch* watch_ = nullptr;
  std::string console_;
};

}  // namespace morvane::record
