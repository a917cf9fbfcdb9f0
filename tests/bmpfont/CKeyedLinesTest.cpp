// Keyed line lists: every operation gives what a plain list searched from
// its start gives, and building a list of N lines makes a number of key
// comparisons in proportion to N, however the keys repeat.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CKeyedLines.h"
#include "bmpfont/CPropertiesList.h"

namespace
{

// The plain list: lines and keys in order, searched from the start.
struct SPlain
{
    std::vector<std::pair<std::string, std::string>> lines;

    int64_t Find(const std::string& key) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].second == key)
                return static_cast<int64_t>(i);
        return -1;
    }
    void Replace(const std::string& line, const std::string& key)
    {
        if (const int64_t i = Find(key); i >= 0)
            lines.erase(lines.begin() + i);
        lines.emplace_back(line, key);
    }
};

std::string Compare(const CKeyedLines& list, const SPlain& plain, int keys)
{
    if (list.Count() != plain.lines.size())
        return "count " + std::to_string(list.Count()) + " instead of " + std::to_string(plain.lines.size());
    for (size_t i = 0; i < plain.lines.size(); ++i)
        if (list.At(i) != plain.lines[i].first)
            return "line " + std::to_string(i) + ": " + list.At(i) + " instead of " + plain.lines[i].first;
    for (int k = 0; k < keys; ++k)
    {
        const std::string key = "K" + std::to_string(k);
        if (list.Find(key) != plain.Find(key))
            return "key " + key + " at " + std::to_string(list.Find(key)) + " instead of " +
                   std::to_string(plain.Find(key));
    }
    if (list.Lines().size() != plain.lines.size())
        return "Lines() differs";
    return "";
}

} // namespace

// Random appends, replacements and removals among a few keys (so that
// lines of one key pile up, are removed from the middle and the removed
// slots are dropped), checked against the plain list after every step, and
// copies and moves of the list on the way.
TEST(CKeyedLines, EveryOperationAgreesWithAPlainList)
{
    for (const int keys : {3, 40})
    {
        SCOPED_TRACE(keys);
        std::mt19937 random(20260101u + static_cast<unsigned>(keys));
        CKeyedLines list;
        SPlain plain;
        for (int step = 0; step < 4000; ++step)
        {
            const std::string key = "K" + std::to_string(random() % static_cast<unsigned>(keys));
            const std::string line = key + " " + std::to_string(step);
            switch (random() % 8)
            {
            case 0:
            case 1:
            case 2:
                list.Append(line, key);
                plain.lines.emplace_back(line, key);
                break;
            case 3:
            case 4:
                list.Replace(line, key);
                plain.Replace(line, key);
                break;
            case 5:
            case 6:
                if (!plain.lines.empty())
                {
                    const size_t at = random() % plain.lines.size();
                    list.RemoveAt(at);
                    plain.lines.erase(plain.lines.begin() + static_cast<int64_t>(at));
                }
                break;
            default:
                if (step % 5 == 0)
                {
                    CKeyedLines copy(list);
                    list = std::move(copy);
                }
                else
                {
                    CKeyedLines copy;
                    copy = list;
                    list = copy;
                }
            }
            const std::string failure = Compare(list, plain, keys);
            ASSERT_EQ(failure, "") << "step " << step;
        }
        list.Clear();
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(list.Find("K0"), -1);
        EXPECT_EQ(list.Bytes(), 0u);
    }
}

// 100,000 lines of 50,000 keys, each key twice: the second line of a key
// replaces the first. A search from the start makes billions of
// comparisons; the keyed list about one per look-up.
TEST(CKeyedLines, ManyLinesTakeComparisonsInProportionToTheirNumber)
{
    constexpr int kLines = 100000;
    const uint64_t before = CKeyedLines::Comparisons();
    CKeyedLines list;
    for (int i = 0; i < kLines; ++i)
    {
        const std::string key = "P" + std::to_string(i % (kLines / 2));
        list.Replace(key + " " + std::to_string(i), key);
    }
    const uint64_t made = CKeyedLines::Comparisons() - before;
    EXPECT_LE(made, uint64_t{4} * kLines);
    ASSERT_EQ(list.Count(), static_cast<size_t>(kLines / 2));
    EXPECT_EQ(list.At(0), "P0 50000");
    EXPECT_EQ(list.At(kLines / 2 - 1), "P49999 99999");
    EXPECT_EQ(list.Find("P7"), 7);
}

// A font's property list, read line by line as the readers give it: known
// keys go to the font, the others stay in their order with the last line
// of a key; the work is in proportion to the lines.
TEST(CKeyedLines, AFontsPropertyListOfManyLinesIsBuiltInProportionalWork)
{
    constexpr int kLines = 100000;
    CBmpFont font;
    const uint64_t before = CKeyedLines::Comparisons();
    for (int i = 0; i < kLines; ++i)
    {
        const std::string line = "P" + std::to_string(i % (kLines / 2)) + " \"" + std::to_string(i) + "\"";
        font.GetProperties().AddPropertyLine(line.c_str());
        if (i % 1000 == 0)
            font.GetProperties().AddPropertyLine(("FAMILY_NAME \"F" + std::to_string(i) + "\"").c_str());
    }
    EXPECT_LE(CKeyedLines::Comparisons() - before, uint64_t{4} * kLines);
    const CPropertiesList& list = font.GetProperties();
    ASSERT_EQ(list.GetCount(), kLines / 2);
    EXPECT_STREQ(list.GetItem(1), "P0 \"50000\"");
    EXPECT_EQ(list.FindLine("P49999"), kLines / 2);
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, "F99000");
    EXPECT_GT(list.GetBytes(), uint64_t{50} * kLines / 2);
}
