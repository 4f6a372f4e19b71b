#pragma once
// The 8 x 8 playing field: placing figures and exploding same-colour groups.
#include <array>
#include <cstddef>
#include <cstdint>

#include "Figures.h"

namespace zapf {

class TField {
public:
    static constexpr int kSize = 8;

    TField() { Clear(); }

    void Clear();
    bool Place(int32_t p, int32_t q, const TFigure& figure);
    bool Fits(int32_t p, int32_t q, const TFigure& figure) const;
    // Removes the first group of four or more cells in column-by-column order
    // and returns its walk count, or returns 0.
    int32_t ExplodeOnce();
    int32_t CountGroup(int column, int row, uint8_t c);
    void ClearGroup(int column, int row, uint8_t c);
    void CopyFrom(const TField& other) { Cells = other.Cells; }

    // column and row 1..8
    uint8_t Cell(int column, int row) const { return Cells[Index(column, row)]; }
    void SetCell(int column, int row, uint8_t v) { Cells[Index(column, row)] = v; }

    friend bool operator==(const TField&, const TField&) = default;

private:
    static std::size_t Index(int column, int row) { return static_cast<std::size_t>((column - 1) * kSize + (row - 1)); }
    std::array<uint8_t, kSize * kSize> Cells{};
};

}  // namespace zapf
