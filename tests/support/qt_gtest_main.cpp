// GoogleTest main for tests that need a QApplication (widgets, event loop, sockets).
#include "tests/support/qt_test_run.h"

int main(int argc, char **argv) { return tovix::testing::runQtTests(argc, argv); }
