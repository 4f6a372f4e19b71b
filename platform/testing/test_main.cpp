#include <gtest/gtest.h>

#include "TestEnv.h"

// Runs the registered tests after the private folders are in place.
int main(int argc, char** argv) {
    testenv::Install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
