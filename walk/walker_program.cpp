/*
 * Instantiates the walker program for the Clock interface behind one ordinary function.
 */
#include "walk/walker_program.h"

#include "walk/program.h"

namespace morvane::walk {

void WalkerProgram(Machine& machine) {
  RunWalkerProgram(machine);
}

}  // namespace morvane::walk
