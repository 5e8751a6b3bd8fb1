// harness::doctest_main: the main() that DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
// would give, for suites that link it instead of defining it.
#include <doctest/doctest.h>

int main(int argc, char** argv) { return doctest::Context(argc, argv).run(); }
