/*
 * Checks that a handle is a nonzero number that finds its object until removal, with 0 standing
 * for no object both ways.
 */
#include <gtest/gtest.h>

#include "sys/Handles.h"

using plat::HandleTable;

TEST(HandleTable, HandlesNameObjectsUntilRemoved) {
    HandleTable<int> table;
    int a = 1, b = 2;
    EXPECT_EQ(table.Add(nullptr), 0u);
    const uint32_t ha = table.Add(&a);
    const uint32_t hb = table.Add(&b);
    EXPECT_NE(ha, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(table.Add(&a), ha) << "one handle per object";
    EXPECT_EQ(table.Get(ha), &a);
    EXPECT_EQ(table.Find(&b), hb);
    EXPECT_EQ(table.Get(0), nullptr);
    table.Remove(&a);
    EXPECT_EQ(table.Get(ha), nullptr) << "a stale handle finds nothing";
    EXPECT_EQ(table.Find(&a), 0u);
    const uint32_t again = table.Add(&a);
    EXPECT_NE(again, ha) << "handles are not reused";
    // Counts b and the a added again; the removed entry no longer counts.
    EXPECT_EQ(table.Size(), 2u);
}
