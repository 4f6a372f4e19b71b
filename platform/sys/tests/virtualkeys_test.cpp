/*
 * Checks the mapping from Qt key codes to virtual-key numbers, where a keypad flag separates keys
 * that share one Qt code.
 */
#include <gtest/gtest.h>

#include <Qt>

#include "sys/VirtualKeys.h"

namespace {

TEST(VirtualKeys, TableOfKeys) {
    struct Case {
        int qt;
        bool pad;
        uint16_t vk;
    };
    // Key_5 shows the flag's effect: 53, its ASCII code, on the main block, but 96 + 5 = 101 on
    // the keypad. Keys without a counterpart give 0.
    const Case cases[] = {
        {Qt::Key_Left, false, 37},   {Qt::Key_Up, false, 38},    {Qt::Key_Right, false, 39},
        {Qt::Key_Down, false, 40},   {Qt::Key_Space, false, 32}, {Qt::Key_Return, false, 13},
        {Qt::Key_PageUp, false, 33}, {Qt::Key_Delete, false, 46}, {Qt::Key_A, false, 65},
        {Qt::Key_Z, false, 90},      {Qt::Key_5, false, 53},     {Qt::Key_5, true, 101},
        {Qt::Key_0, true, 96},       {Qt::Key_Asterisk, true, 106}, {Qt::Key_Plus, true, 107},
        {Qt::Key_Minus, true, 109},  {Qt::Key_Period, true, 110}, {Qt::Key_Slash, true, 111},
        {Qt::Key_F1, false, 112},    {Qt::Key_F3, false, 114},   {Qt::Key_Escape, false, 27},
        {Qt::Key_unknown, false, 0}, {Qt::Key_Dead_Grave, false, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::VirtualKeyFromQt(c.qt, c.pad), c.vk) << std::hex << c.qt;
}

}  // namespace
