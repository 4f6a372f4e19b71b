/*
 * Turns text pictures into fields and fields back into text, so that tests can state and compare
 * positions readably.
 */
#pragma once
// Fields drawn as eight rows of eight characters: '.' empty, '1'..'4' colours.
#include <array>
#include <string>

#include "Field.h"

namespace zapf::testing {

using Picture = std::array<const char*, 8>;

inline TField FieldFrom(const Picture& rows) {
    TField f;
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            // The picture is indexed row first, the field column first. Each string must have at
            // least eight characters, as no length is checked.
            const char ch = rows[static_cast<size_t>(row - 1)][column - 1];
            f.SetCell(column, row, ch == '.' ? 0 : static_cast<uint8_t>(ch - '0'));
        }
    }
    return f;
}

inline std::string Draw(const TField& f) {
    std::string s;
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            const uint8_t v = f.Cell(column, row);
            s += v == 0 ? '.' : static_cast<char>('0' + v);
        }
        // Every row ends in a line feed, the last one too, so expected text needs it as well.
        s += '\n';
    }
    return s;
}

}  // namespace zapf::testing
