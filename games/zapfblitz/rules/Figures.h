#pragma once
// The seven four-cell figures: shape table, quarter turns, clamping and colours.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zapf {

class TRandom;

struct TFigureCell {
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Color = 0;  // 0 none, 1..4
    friend bool operator==(const TFigureCell&, const TFigureCell&) = default;
};

class TFigure {
public:
    static constexpr int kKinds = 7;

    // kind 1..7; a value outside that range is taken as kind 1.
    explicit TFigure(int kind = 1);

    void RotateRight();
    void RotateLeft();
    void Normalize();

    // i = 1..4
    TFigureCell GetCell(int i) const { return Cells[static_cast<std::size_t>(i - 1)]; }
    void SetColor(int i, uint8_t color) { Cells[static_cast<std::size_t>(i - 1)].Color = color; }
    uint8_t MaxX() const;
    uint8_t MaxY() const;
    uint8_t Kind() const { return Kind_; }

    // Moves the 1-based position so that every cell lies on the 8 x 8 field.
    void ClampPosition(int32_t& p, int32_t& q) const;
    void RandomizeColors(TRandom& random);

    friend bool operator==(const TFigure&, const TFigure&) = default;

private:
    std::array<TFigureCell, 4> Cells{};
    uint8_t Kind_ = 1;
};

}  // namespace zapf
