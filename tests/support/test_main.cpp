// The test program's main: every component type, the game's and the tests' own, is registered
// before the first test runs, as the game's main does before it reads a scene.
#include <gtest/gtest.h>

#include "game/register_types.hpp"
#include "tests/support/test_types.hpp"

int main(int argc, char** argv) {
    game::RegisterGameTypes();
    testsupport::RegisterTestTypes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
