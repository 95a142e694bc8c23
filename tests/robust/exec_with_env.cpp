// Runs a program with exactly the environment strings given, whatever they hold (no "=", bytes
// that are not UTF-8), which a shell's env cannot pass:
//   exec_with_env [STRING...] -- PROGRAM [ARGUMENT...]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  std::vector<char*> environment;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) environment.push_back(argv[at]);
  if (at + 1 >= argc) {
    std::fputs("usage: exec_with_env [STRING...] -- PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  environment.push_back(nullptr);
  execve(argv[at + 1], argv + at + 1, environment.data());
  std::perror("exec_with_env");
  return 127;
}
