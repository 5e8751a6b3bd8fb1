// harness-run EXECUTABLE [OPTIONS] [FILTERS...]
#include "harness/foreign_run/run_main.hpp"

int main(int argc, char** argv) { return harness::foreign_run::run_main(argc, argv); }
