// The frame's host for a recorded run: the process (on POSIX floating point and its traps, SIGINT
// as the break key, SIGTERM and SIGHUP; on Windows the same through its exceptions and the
// console's control handler), or in WebAssembly the plain one, with a console that counts as
// redirected and whose output is kept, no environment entries; and a view with no screen whose
// only key is the break key the record tool presses itself.
#pragma once

#include <string>

#include "frame/host.h"
#include "host/system_process.h"

namespace morvane::record {

using RecordHostBase = host::SystemProcess;

class RecordHost : public RecordHostBase, public frame::View {
 public:
  // Without `coprocessor` the run takes the software arithmetic, as on a processor without one.
  explicit RecordHost(bool coprocessor = true)
      : RecordHostBase(host::kRedirectedConsole), coprocessor_(coprocessor) {}

  // A recorded run is fixed by its flags alone: no environment entries reach it.
  const char* const* Environment() override { return kNoEnvironment; }
  bool HasCoprocessor() override { return coprocessor_ && RecordHostBase::HasCoprocessor(); }
  void InstallKeyboardWatch(frame::KeyboardWatch& watch) override { watch_ = &watch; }
  void RemoveKeyboardWatch() override { watch_ = nullptr; }
  void ConsoleOut(char c) override { console_.push_back(c); }

  // The break key as the keyboard sends it, Ctrl held: E0 46, then the release E0 C6. False when
  // no watch is installed.
  bool PressBreak();
  // What the run wrote to standard output.
  const std::string& console() const { return console_; }

 private:
  static constexpr const char* kNoEnvironment[] = {nullptr};
  bool coprocessor_;
  frame::KeyboardWatch* watch_ = nullptr;
  std::string console_;
};

}  // namespace morvane::record
