#pragma once
// Small boards drawn as text: one row per string, '.' empty, '1'..'9' and '0'
// (colour 10) a brick at rest with no direction.
#include <string>
#include <vector>

#include "Rules.h"

namespace qw::test {

// A random source that gives a fixed sequence, then zeros.
class TScriptedRandom : public TRandom {
public:
    std::vector<int> Values;
    size_t Pos = 0;
    int Below(int n) override { return Pos < Values.size() ? Values[Pos++] % (n < 1 ? 1 : n) : 0; }
};

// Rows 1..10 of the centre from the strings (fewer rows leave the rest empty).
inline void SetCentre(TRules& r, const std::vector<std::string>& rows) {
    for (auto& column : r.Board)
        for (TCell& c : column) c = TCell{};
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size() && x < 10; ++x) {
            const char ch = rows[y][x];
            if (ch == '.') continue;
            TCell& c = r.At(int(x) + 1, int(y) + 1);
            c.Col = int8_t(ch == '0' ? 10 : ch - '0');
            c.Rest = 1;
        }
}

inline void FillLanes(TRules& r, int8_t colour) {
    for (auto& edge : r.Nexts)
        for (auto& lane : edge) lane.fill(colour);
}

}  // namespace qw::test
