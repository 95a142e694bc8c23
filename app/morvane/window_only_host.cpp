/*
 * Answers the frame's console questions from the process's own environment and standard streams,
 * and waits for keys through the window.
 */
#include "app/morvane/window_only_host.h"

#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace morvane::app {

const char* const* WindowOnlyHost::Environment() {
  return environ;
}

bool WindowOnlyHost::StandardOutputIsConsole() {
  return isatty(STDOUT_FILENO) == 1;
}

bool WindowOnlyHost::StandardInputIsConsole() {
  return isatty(STDIN_FILENO) == 1;
}

// Gone() ends the wait as well, since a window that has gone can deliver no key.
void WindowOnlyHost::WaitForKey() {
  while (!window_.TakeKeystroke() && !window_.Gone()) window_.WaitForActivity(100);
}

void WindowOnlyHost::ConsoleOut(char c) {
  std::fputc(c, stdout);
}

void WindowOnlyHost::FlushConsole() {
  std::fflush(stdout);
}

}  // namespace morvane::app
