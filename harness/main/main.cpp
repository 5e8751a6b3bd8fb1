// The ready main of harness::main: runs the tests registered with the
// HARNESS_TEST macros, so a test executable needs no main of its own.
#include "harness/entry/registry.hpp"

int main(int argc, char** argv) { return harness::entry::main_registered(argc, argv); }
