// main for test programs that need widgets: an offscreen Qt application in a home of its own,
// with the program's font names mapped as at its start.
#include "platform/window/fonts.h"
#include "test_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    PrepareTestEnvironment();
    QApplication app(argc, argv);
    InstallFontSubstitutions(); // as the program does at start
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
