// Start-up steps shared by the entry points.
#pragma once

#include <string>
#include <vector>

#include "harness/entry/test_main.hpp"

namespace harness::entry {

// The process arguments as text; an argument that is not valid UTF-8 stops
// the program with a panic.
std::vector<std::string> collect_args(int argc, char** argv);

// make_owned_test of every record, in order.
std::vector<model::TestDescAndFn> owned_tests(StaticTests tests);

}  // namespace harness::entry
