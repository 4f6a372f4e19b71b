#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "Config.h"

namespace vialoid {
namespace {

// The default record assembled from the file table.
std::vector<uint8_t> DefaultImage() {
    std::vector<uint8_t> b(184, 0);
    for (int i = 0; i < 5; ++i) {
        b[size_t(17 * i)] = 12;
        std::memcpy(&b[size_t(17 * i + 1)], "Olli Tuulmaa", 12);
        const int32_t score = 500 - 100 * i, level = 5 - i;
        std::memcpy(&b[size_t(0x58 + 4 * i)], &score, 4);
        std::memcpy(&b[size_t(0x6C + 4 * i)], &level, 4);
    }
    b[0xAE] = 1;
    b[0xB0] = 1;
    const int32_t volume = 100;
    std::memcpy(&b[0xB4], &volume, 4);
    return b;
}

TEST(VialoidConfig, DefaultImageAndSizes) {
    const std::string bytes = ConfigRecord::Defaults().Serialize();
    const auto want = DefaultImage();
    EXPECT_EQ(bytes, std::string(want.begin(), want.end()));
    for (size_t size : {size_t(183), size_t(185), size_t(0)}) {
        std::vector<uint8_t> b = want;
        b.resize(size, 0);
        EXPECT_FALSE(ConfigRecord::Parse(b)) << size;
    }
    EXPECT_TRUE(ConfigRecord::Parse(want));
}

TEST(VialoidConfig, OutOfRangeValuesAndUnusedBytes) {
    auto b = DefaultImage();
    b[0] = 40;               // name length above 16
    b[0xAF] = 9;             // language
    b[0xAE] = 7;             // flag
    const int32_t volume = 250;
    std::memcpy(&b[0xB4], &volume, 4);
    b[0x55] = 0x11;          // unused
    b[0x90] = 0x22;          // reserved
    b[0xB2] = 0x33;          // unused
    auto c = ConfigRecord::Parse(b);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->names[0].size(), 16u);
    EXPECT_EQ(c->language, 0);
    EXPECT_EQ(c->soundOn, 1);
    EXPECT_EQ(c->volume, 100);
    const int32_t negative = -5;
    std::memcpy(&b[0xB4], &negative, 4);
    EXPECT_EQ(ConfigRecord::Parse(b)->volume, 0);
    const std::string out = c->Serialize();
    ASSERT_EQ(out.size(), 184u);
    EXPECT_EQ(uint8_t(out[0x55]), 0x11);
    EXPECT_EQ(uint8_t(out[0x90]), 0x22);
    EXPECT_EQ(uint8_t(out[0xB2]), 0x33);
    EXPECT_EQ(uint8_t(out[0]), 16);
}

// A negative score is a damaged entry: it is left out, the places below move
// up, and the freed last place is empty (no name, 0, level 0).
TEST(VialoidConfig, NegativeScoresAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<int> negative;  // places (0-based) stored with a negative score
        std::array<int32_t, 5> scores;
        std::array<int32_t, 5> levels;
    } cases[] = {
        {"none", {}, {500, 400, 300, 200, 100}, {5, 4, 3, 2, 1}},
        {"the best", {0}, {400, 300, 200, 100, 0}, {4, 3, 2, 1, 0}},
        {"two in the middle", {1, 3}, {500, 300, 100, 0, 0}, {5, 3, 1, 0, 0}},
        {"all", {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto b = DefaultImage();
        for (int i : c.negative) {
            const int32_t minus = -1 - i;
            std::memcpy(&b[size_t(0x58 + 4 * i)], &minus, 4);
        }
        const auto r = ConfigRecord::Parse(b);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->scores, c.scores) << c.what;
        EXPECT_EQ(r->levels, c.levels) << c.what;
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(r->names[i], c.scores[i] > 0 ? "Olli Tuulmaa" : "") << c.what << " place " << i;
        const auto back = ConfigRecord::Parse(std::span(reinterpret_cast<const uint8_t*>(r->Serialize().data()), 184));
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->scores, c.scores) << c.what << ": written as read";
    }
}

TEST(VialoidConfig, BestEntriesOfOneRunJoinAnotherTable) {
    ConfigRecord before = ConfigRecord::Defaults();
    ConfigRecord now = before;
    // this run placed ANNA second as the name entry does
    AddBestEntries(now, {{"ANNA", before.scores[1] + 1, 4}});
    const std::vector<BestEntry> added = NewBestEntries(before, now);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], (BestEntry{"ANNA", before.scores[1] + 1, 4}));
    // another copy's table: OTTO leads with the same score ANNA has
    ConfigRecord file = ConfigRecord::Defaults();
    AddBestEntries(file, {{"OTTO", before.scores[1] + 1, 9}});
    AddBestEntries(file, added);
    const ConfigRecord d = ConfigRecord::Defaults();
    const std::array<std::string, 5> names = {d.names[0], "OTTO", "ANNA", d.names[1], d.names[2]};
    EXPECT_EQ(file.names, names);
    // a score not above the fifth is left out
    AddBestEntries(file, {{"KURT", file.scores[4], 1}});
    EXPECT_EQ(file.names, names);
}

}  // namespace
}  // namespace vialoid
