// Catch2 v3's reporter and listener interfaces: left out of the layer.
#pragma once
#error "Catch2 reporters and listeners are not supported when Catch2 tests build against the harness; run the Catch2 build under harness-run"
