// The process half of the frame's host on the system being built for, and its options for a
// console that counts as redirected (the record tool's).
#pragma once

#if !defined(_WIN32)
#include <csignal>
#endif

#if defined(__EMSCRIPTEN__)
#include "host/web/wasm_host.h"
#elif defined(_WIN32)
#include "host/windows/windows_process.h"
#else
#include "host/posix/posix_process.h"
#endif

namespace morvane::host {

#if defined(__EMSCRIPTEN__)
using SystemProcess = WasmProcess;
inline constexpr bool kRedirectedConsole = false;
#elif defined(_WIN32)
using SystemProcess = WindowsProcess;
inline constexpr WindowsProcessOptions kRedirectedConsole{.consoleRedirected = true};
#else
using SystemProcess = PosixProcess;
inline constexpr PosixProcessOptions kRedirectedConsole{.consoleRedirected = true};
#endif

// Readies the process for a program's main. A closed pipe on standard output is a failed write,
// not the end of the process. On Windows the arguments become UTF-8 (from the wide command line)
// and standard output and error carry bytes as they are, with no CR added.
#if defined(_WIN32)
void PrepareProcess(int& argc, char**& argv);
#else
inline void PrepareProcess(int&, char**&) {
  std::signal(SIGPIPE, SIG_IGN);
}
#endif

}  // namespace morvane::host
