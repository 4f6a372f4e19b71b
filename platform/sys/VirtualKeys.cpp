/*
 * Turns a Qt key value into a virtual-key code without keeping any state. Digits, letters and
 * function keys run on without gaps in both numberings and are mapped by offset; the rest are
 * looked up in two small tables, the keypad's own first when the caller asks for it.
 */
#include "VirtualKeys.h"

#include <Qt>

namespace plat {

namespace {
struct TKeyPair {
    int qt;
    uint16_t vk;
};
constexpr TKeyPair kKeys[] = {
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},     {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},        {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},      {Qt::Key_Up, 38},       {Qt::Key_Right, 39},      {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},     {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},     {Qt::Key_Asterisk, 106},
    {Qt::Key_Plus, 187},     {Qt::Key_Comma, 188},   {Qt::Key_Minus, 189},     {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},    {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145}, {Qt::Key_Menu, 93},
};
// Period and comma share 110, so the decimal key gives one code whichever character the layout
// puts on it.
constexpr TKeyPair kPad[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110},
    {Qt::Key_Comma, 110},    {Qt::Key_Slash, 111}, {Qt::Key_Enter, 13},
};
}  // namespace

uint16_t VirtualKeyFromQt(int qtKey, bool keypad) {
    // Keys without a keypad code of their own fall through to the general mapping: Home still
    // gives 36, while plus gives 107 here and 187 below.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return uint16_t(96 + (qtKey - Qt::Key_0));
        for (const auto& k : kPad)
            if (k.qt == qtKey) return k.vk;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return uint16_t('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint16_t('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return uint16_t(112 + (qtKey - Qt::Key_F1));
    for (const auto& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    return 0;
}

}  // namespace plat
