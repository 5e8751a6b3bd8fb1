// doctest's single-header include path, for suites that include <doctest.h>.
#pragma once

#include "doctest/doctest.h"
