// Catch2 v2's teamcity reporter: left out of the layer.
#pragma once
#error "Catch2 reporters are not supported when Catch2 tests build against the harness; run the Catch2 build under harness-run"
