// The reset of the reader's global state between unit tests, so that a test
// program passes run whole, in any order and repeated, as it does one test
// at a time. Every test begins with the state the one before it found, and
// the first one with the state of start-up.
//
// Each layer lists its part of the state in testing/reset-LAYER.cc, and the
// build links into a layer's tests the parts of that layer and of those
// below it (the process's own part, testing/reset.cc, goes everywhere).
// After every test, and after every test suite, the resets of the parts run,
// highest layer first since its structures point into those below, and then
// the globals that the parts keep get back the values they had when the test
// (or the suite) began.
#pragma once

#include <cstddef>

// The layers that own parts of the state, lowest first.
enum ResetLayer { RESET_BASE, RESET_DOCUMENT, RESET_SCREEN, RESET_SESSION, RESET_COMMANDS };

// A global that tests set (a setting, a hook, a flag): after the test it has
// again the value it had when the test began. Only for globals that own no
// memory; what a test builds goes through a reset below.
void keep_global(void *global, size_t size);
template <typename T>
void keep_global(T &global) {
  keep_global(&global, sizeof global);
}

// Brings what tests build in one layer (loaded files, windows, histories,
// key maps...) back to its state at start-up.
void add_state_reset(ResetLayer layer, void (*reset)());
