/*
 * Registers an empty struct as a listener through Catch2's single header.
 */
#include <catch2/catch.hpp>
struct Listener {};
CATCH_REGISTER_LISTENER(Listener)
