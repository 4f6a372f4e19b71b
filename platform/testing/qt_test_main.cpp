#include <gtest/gtest.h>

#include <QApplication>

#include "TestEnv.h"
#include "sys/MessageBox.h"

int main(int argc, char** argv) {
    testenv::Install();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // A box no test asked for fails that test at once and is answered as if
    // closed, instead of waiting for a click that never comes.
    plat::MessageBoxResponder unexpected([](const plat::MessageBoxCall& call) {
        ADD_FAILURE() << "unexpected message box \"" << call.caption << "\": " << call.text;
        return plat::MessageBoxEscapeAnswer(call.flags);
    });
    return RUN_ALL_TESTS();
}
