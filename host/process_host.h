// The process half of the frame's host on the system being built for, and its options for a
// console that counts as redirected (the record tool's).
#pragma once

#if !defined(_WIN32)
#include <csignal>
#endif

#if defined(__EMSCRIPTEN__)
#include "host/web/wasm_host.h"
#elif defined(_WIN32)
#include "host/windows/windows_host.h"
#else
#include "host/posix/posix_host.h"
#endif

namespace morvane::host {

#if defined(__EMSCRIPTEN__)
using ProcessHost = WasmHost;
inline constexpr bool kRedirectedConsole = false;
#elif defined(_WIN32)
using ProcessHost = WindowsHost;
inline constexpr WindowsHostOptions kRedirectedConsole{.consoleRedirected = true};
#else
using ProcessHost = PosixHost;
inline constexpr PosixHostOptions kRedirectedConsole{.consoleRedirected = true};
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
