#include <gtest/gtest.h>

#include <QApplication>

#include "TestEnv.h"

int main(int argc, char** argv) {
    testenv::Install();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
