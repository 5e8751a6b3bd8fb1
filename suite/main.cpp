// The runner: hands the registered tests to the harness.
#include "harness/entry/test_main.hpp"
#include "suite/tests.hpp"

int main(int argc, char** argv) {
  harness::entry::test_main_static(argc, argv, suite::tests());
  return 0;
}
