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
    // The arguments are key, value, master, a flag that fills the whole row, and an optional
    // starting row. A new key without a starting row has 0 in its other masters.
    g.SetKeyedValue(5, -40, 1, false, nullptr);
    ASSERT_EQ(g.keys, std::vector<int32_t>{5});
    EXPECT_EQ(g.GetKeyedValue(0, 0, nullptr), 0);
    EXPECT_EQ(g.GetKeyedValue(0, 1, nullptr), -40);
    const int16_t row[2] = {7, 8};
    // The starting row supplies 7 and 8, then the value 3 replaces the cell of master 0, leaving 3
    // and 8.
    g.SetKeyedValue(9, 3, 0, false, row);
    EXPECT_EQ(g.GetKeyedValue(1, 0, nullptr), 3);
    EXPECT_EQ(g.GetKeyedValue(1, 1, nullptr), 8);
    g.SetKeyedValue(9, 22222, 0, true, nullptr); // never changes anything
    EXPECT_EQ(g.GetKeyedValue(1, 0, nullptr), 3);
    // With the fourth argument true, a new row gets the value in every master, so master 1 reads 6
    // although master 0 was named.
    g.SetKeyedValue(11, 6, 0, true, nullptr);
    EXPECT_EQ(g.GetKeyedValue(2, 1, nullptr), 6);
    // The blend of a row.
    MMWEIGHTS w;
    w.Init(2);
    w.SetEqual();
    EXPECT_EQ(g.GetKeyedValue(1, -1, &w), 5); // (3 + 8) / 2, halves down
    // The preference is static and so shared by all glyphs; it has to be set back before the test
    // ends.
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
    // The rows left are 9 with (0, 8) and 11 with (6, 6). Clearing master 1 makes them (0, 0) and
    // (6, 0), so the next call drops key 9 and keeps 11.
    g.ClearKeyedValuesOfMaster(1);
    g.RemoveEmptyKeyedValues();
    EXPECT_EQ(g.keys, std::vector<int32_t>{11});
    // Removing the last key also releases the value table, which leaves a null pointer and not an
    // empty vector.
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
    // Keys and component references share one numbering of glyphs, so every renumbering below has
    // to change both.
    c.glyph = 8;
    g.components = new std::vector<COMPONENT>{c};
    // The keys change their numbers but keep their places, so 3, 8 becomes 8, 3 and the component
    // follows from 8 to 3.
    g.SwapKeys(3, 8);
    EXPECT_EQ(g.keys, (std::vector<int32_t>{8, 3}));
    EXPECT_EQ((*g.components)[0].glyph, 3);
    // Keys from 5 upwards move by 10: 8 becomes 18, while 3 lies below the start and stays.
    g.ShiftKeys(5, 10);
    EXPECT_EQ(g.keys, (std::vector<int32_t>{18, 3}));
    g.MoveKey(3, 4);
    EXPECT_EQ(g.keys, (std::vector<int32_t>{18, 4}));
    EXPECT_EQ((*g.components)[0].glyph, 4);
    // One master: clearing its values removes the whole table.
    g.ClearKeyedValuesOfMaster(0);
    EXPECT_TRUE(g.keys.empty());
}

TEST(GlyphKeyedValues, NewRowsAtOnceEqualRowsOneByOne)
{
    struct Case
    {
        const char* what;
        int32_t masters;
        int32_t master;
        bool dropZero;
        std::vector<int32_t> before; // keys the glyph has first (value 1 in master 0)
        // The cases add keys that the glyph does not have yet, in rising order and without
        // repeats.
        std::vector<int32_t> keys;
        std::vector<int16_t> values;
    };
    const std::vector<Case> cases = {
        {"one master", 1, 0, false, {}, {3, 5, 9}, {-40, 7, 12}},
        {"second master of two", 2, 1, false, {}, {1, 2}, {5, -6}},
        {"after rows it had", 1, 0, false, {100, 2}, {3, 4}, {8, 9}},
        {"no-value mark skipped", 1, 0, false, {}, {3, 4, 5}, {22222, 1, 22222}},
        {"only no-value marks", 2, 0, false, {}, {3}, {22222}},
        {"zeros kept", 1, 0, false, {}, {3, 4}, {0, 2}},
        {"zeros dropped", 2, 0, true, {}, {3, 4, 6}, {0, 2, 0}},
        {"master beyond the glyph's", 1, 1, false, {}, {3}, {4}},
        {"none", 1, 0, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLYPH::dropZeroRows = c.dropZero;
        // One glyph is filled by single calls and serves as the reference for the bulk call; both
        // start from the same earlier rows.
        GLYPH oneByOne(c.masters), atOnce(c.masters);
        for (const int32_t k : c.before) {
            oneByOne.SetKeyedValue(k, 1, 0, false, nullptr);
            atOnce.SetKeyedValue(k, 1, 0, false, nullptr);
        }
        for (size_t i = 0; i < c.keys.size(); ++i)
            oneByOne.SetKeyedValue(c.keys[i], c.values[i], c.master, false, nullptr);
        atOnce.AddNewKeyedValues(c.keys.data(), c.values.data(), c.keys.size(), c.master);
        EXPECT_EQ(atOnce.keys, oneByOne.keys);
        // Both tables must be null or both present before they are dereferenced. This also checks
        // that skipped values do not leave an empty table behind.
        ASSERT_EQ(atOnce.keyedValues == nullptr, oneByOne.keyedValues == nullptr);
        if (oneByOne.keyedValues)
            EXPECT_EQ(*atOnce.keyedValues, *oneByOne.keyedValues);
    }
    GLYPH::dropZeroRows = false;
}
