#pragma once
// The state of one game as the main window drives it: field, undo copy,
// current, next and undo figures, aim, score. No drawing and no sound here;
// the window calls these steps in order and draws or plays in between.
#include <cstdint>
#include <optional>

#include "Field.h"
#include "Figures.h"
#include "Random.h"

namespace zapf {

class TGame {
public:
    explicit TGame(TRandom& random) : Random(random) {}

    TField PlayField;
    TField UndoField;
    TFigure Figure;
    TFigure NextFigure;
    std::optional<TFigure> UndoFigure;
    int32_t AimX = 1;
    int32_t AimY = 1;
    int32_t Score = 0;
    int32_t UndoScore = 0;
    bool Playing = false;
    bool UndoEnabled = false;

    // Score 0, reseed, new figures, empty field; the aim stays where it was.
    void NewGame(uint32_t seed);

    // Cursor position inside a picture of width w / height h to a 1-based
    // column / row under the current figure's middle; -1 outside the picture.
    int32_t ColumnAt(int32_t x, int32_t w) const;
    int32_t RowAt(int32_t y, int32_t h) const;

    // Moves the aim; true when it changed.
    bool MoveAim(int32_t x, int32_t y, int32_t w, int32_t h);
    void RotateRight();
    void RotateLeft();

    // Placement, split where the window draws and plays in between:
    // TryPlace puts the figure on the field (false: refused, nothing changed);
    // AdvanceFigures moves the figures on; ExplodeStep removes one group and
    // adds its count to the score (0: nothing left).
    bool TryPlace(int32_t column, int32_t row);
    void AdvanceFigures();
    int32_t ExplodeStep();

    // Every column, row and quarter turn of the current figure; the figure
    // ends in its starting orientation.
    bool CanPlaceAnywhere();

    void UndoPlacement();
    void Finish();

    TFigure RandomFigure();

private:
    TRandom& Random;
};

}  // namespace zapf
