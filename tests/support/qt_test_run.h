#pragma once
// Runs the GoogleTest cases under a QApplication and fails the run when a
// window is left open at the end. The test mains call it.
namespace tovix::testing {
int runQtTests(int argc, char **argv);
}
