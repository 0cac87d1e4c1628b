// main for test programs that need no Qt application object.
#include "test_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    PrepareTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
