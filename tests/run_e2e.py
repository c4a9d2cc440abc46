"""Runs the test cases of one end-to-end test module for ctest.

Usage: run_e2e.py MODULE.py

The exit status tells ctest what the module checked: 1 when a case failed,
raised, passed unexpectedly, or when no case ran at all; else SKIPPED when a
case (or a subtest) was skipped, so that ctest shows the module as skipped
instead of passed and the output names each case left unchecked and why;
else 0. A failure always wins over a skip."""

import importlib.util
import os
import sys
import unittest

# The status that tests/CMakeLists.txt gives ctest as SKIP_RETURN_CODE.
SKIPPED = 77


def load(path):
    """Imports the module at path as a script would see it: its directory
    first on the search path, so that it finds its group's helpers."""
    path = os.path.abspath(path)
    sys.path.insert(0, os.path.dirname(path))
    name = os.path.splitext(os.path.basename(path))[0]
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    sys.modules[name] = module
    found.loader.exec_module(module)
    return module


def status(result):
    """The exit status for a finished unittest result."""
    if not result.wasSuccessful() or result.testsRun == 0:
        return 1
    return SKIPPED if result.skipped else 0


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: run_e2e.py MODULE.py\n")
        return 2
    suite = unittest.defaultTestLoader.loadTestsFromModule(load(argv[1]))
    result = unittest.TextTestRunner(verbosity=1).run(suite)
    if result.testsRun == 0:
        sys.stderr.write("no test case ran: the module checked nothing\n")
    for case, reason in result.skipped:
        sys.stderr.write("SKIPPED %s: %s\n" % (case, reason))
    return status(result)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
