// The main of harness-run: `harness-run EXECUTABLE [OPTIONS] [FILTERS...]`
// runs another framework's test executable with the harness's options,
// selection, reports and environment variables.
#pragma once

namespace harness::foreign_run {

// Returns 0 after the help text, a listing or a passing run; any other end
// is the process's end with status 101.
int run_main(int argc, char** argv);

}  // namespace harness::foreign_run
