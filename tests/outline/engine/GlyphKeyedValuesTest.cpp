// Keyed values of a glyph: rows per key, the drop-zero preference, the
// no-value mark, and key renumbering together with component indexes.
#include <gtest/gtest.h>

#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MMWEIGHTS.h"

TEST(GlyphKeyedValues, RowsAndTheDropZeroPreference)
{
    GLYPH g(2);
    g.SetKeyedValue(5, -40, 1, false, nullptr);
    ASSERT_EQ(g.keys, std::vector<int32_t>{5});
    EXPECT_EQ(g.GetKeyedValue(0, 0, nullptr), 0);
    EXPECT_EQ(g.GetKeyedValue(0, 1, nullptr), -40);
    const int16_t row[2] = {7, 8};
    g.SetKeyedValue(9, 3, 0, false, row);
    EXPECT_EQ(g.GetKeyedValue(1, 0, nullptr), 3);
    EXPECT_EQ(g.GetKeyedValue(1, 1, nullptr), 8);
    g.SetKeyedValue(9, 22222, 0, true, nullptr); // never changes anything
    EXPECT_EQ(g.GetKeyedValue(1, 0, nullptr), 3);
    g.SetKeyedValue(11, 6, 0, true, nullptr);
    EXPECT_EQ(g.GetKeyedValue(2, 1, nullptr), 6);
    // The blend of a row.
    MMWEIGHTS w;
    w.Init(2);
    w.SetEqual();
    EXPECT_EQ(g.GetKeyedValue(1, -1, &w), 5); // (3 + 8) / 2, halves down
    GLYPH::dropZeroRows = true;
    g.SetKeyedValue(12, 0, 0, false, nullptr); // adds nothing
    EXPECT_EQ(g.FindKeyedValue(12), -1);
    g.SetKeyedValue(5, 0, 1, false, nullptr); // the row's other cell is 0: the row goes
    EXPECT_EQ(g.FindKeyedValue(5), -1);
    g.SetKeyedValue(9, 0, 0, false, nullptr); // master 1 still holds 8: only the cell
    EXPECT_EQ(g.GetKeyedValue(g.FindKeyedValue(9), 0, nullptr), 0);
    GLYPH::dropZeroRows = false;
    g.SetKeyedValue(20, 0, 0, false, nullptr); // without the preference a zero row is kept
    EXPECT_GE(g.FindKeyedValue(20), 0);
    g.RemoveEmptyKeyedValues();
    EXPECT_EQ(g.FindKeyedValue(20), -1);
    EXPECT_GE(g.FindKeyedValue(9), 0);
    g.ClearKeyedValuesOfMaster(1);
    g.RemoveEmptyKeyedValues();
    EXPECT_EQ(g.keys, std::vector<int32_t>{11});
    g.RemoveKeyedValue(11);
    EXPECT_TRUE(g.keys.empty());
    EXPECT_EQ(g.keyedValues, nullptr);
}

TEST(GlyphKeyedValues, RenumberingMovesKeysAndComponentsAlike)
{
    GLYPH g(1);
    g.SetKeyedValue(3, 1, 0, false, nullptr);
    g.SetKeyedValue(8, 2, 0, false, nullptr);
    COMPONENT c;
    c.Reset(1);
    c.glyph = 8;
    g.components = new std::vector<COMPONENT>{c};
    g.SwapKeys(3, 8);
    EXPECT_EQ(g.keys, (std::vector<int32_t>{8, 3}));
    EXPECT_EQ((*g.components)[0].glyph, 3);
    g.ShiftKeys(5, 10);
    EXPECT_EQ(g.keys, (std::vector<int32_t>{18, 3}));
    g.MoveKey(3, 4);
    EXPECT_EQ(g.keys, (std::vector<int32_t>{18, 4}));
    EXPECT_EQ((*g.components)[0].glyph, 4);
    // One master: clearing its values removes the whole table.
    g.ClearKeyedValuesOfMaster(0);
    EXPECT_TRUE(g.keys.empty());
}
