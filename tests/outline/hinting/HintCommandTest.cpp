// Hint commands, their stored stream and the checks that refuse bad streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "outline/hinting/TTH_BASIC_INTERPRETER.h"

namespace {

std::vector<uint8_t> Write(const TTH_BASIC_INTERPRETER& in)
{
    int32_t size = -1;
    uint8_t* block = in.WriteCommands(size);
    std::vector<uint8_t> bytes(block, block + size);
    std::free(block);
    return bytes;
}

TTH_EMPTY_COMMAND* Make(TTH_BASIC_INTERPRETER& in, int32_t type, std::vector<int32_t> values)
{
    auto* c = static_cast<TTH_EMPTY_COMMAND*>(in.CreateCommand(type));
    for (size_t i = 0; i < values.size(); ++i)
        c->parameters[i] = values[i];
    in.AppendCommand(c);
    return c;
}

} // namespace

TEST(HintCommand, GenericFactoryFollowsTheTypeTable)
{
    TTH_BASIC_INTERPRETER in;
    struct Case
    {
        int32_t type, parameters, points, stem;
    };
    for (Case c : {Case{13, 4, 3, -1}, Case{5, 3, 2, 2}, Case{1, 2, 1, -1}, Case{3, 4, 2, 2}, Case{23, 4, 1, -1}}) {
        std::unique_ptr<TTH_COMMAND> command(in.CreateCommand(c.type));
        auto* e = dynamic_cast<TTH_EMPTY_COMMAND*>(command.get());
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(e->parameterCount, c.parameters);
        EXPECT_EQ(e->pointParameterCount, c.points);
        EXPECT_EQ(e->stemParameter, c.stem);
    }
    for (int32_t bad : {0, 9, 12, 15, 19, 24, 255, -1})
        EXPECT_EQ(in.CreateCommand(bad), nullptr) << bad;
}

TEST(HintCommand, PointIndexUpkeep)
{
    TTH_BASIC_INTERPRETER in;
    TTH_EMPTY_COMMAND* ih = Make(in, 13, {3, 7, 8, 0});
    EXPECT_EQ(ih->RemovePoints(5, 2), 0);
    EXPECT_EQ((std::vector<int32_t>(ih->parameters, ih->parameters + 4)), (std::vector<int32_t>{3, 5, 6, 0}));
    TTH_EMPTY_COMMAND* ih2 = Make(in, 13, {3, 6, 8, 0});
    EXPECT_EQ(ih2->RemovePoints(5, 2), 1);
    EXPECT_EQ((std::vector<int32_t>(ih2->parameters, ih2->parameters + 3)), (std::vector<int32_t>{3, 6, 8}));

    TTH_EMPTY_COMMAND* link = Make(in, 3, {4, 2, 7, 0});
    link->InsertPoints(4, 3);
    EXPECT_EQ((std::vector<int32_t>(link->parameters, link->parameters + 4)), (std::vector<int32_t>{7, 2, 7, 0}));

    TTH_EMPTY_COMMAND* dl = Make(in, 5, {1, 2, 3});
    dl->OffsetPoints(10);
    EXPECT_EQ((std::vector<int32_t>(dl->parameters, dl->parameters + 3)), (std::vector<int32_t>{11, 12, 3}));

    // A map stops at the first removed point; an index beyond the map counts as removed.
    TTH_EMPTY_COMMAND* sl = Make(in, 4, {0, 2, -1, 0});
    const std::vector<int32_t> map{5, -1, 6};
    EXPECT_EQ(sl->RemapPoints(map), 0);
    EXPECT_EQ(sl->parameters[0], 5);
    EXPECT_EQ(sl->parameters[1], 6);
    EXPECT_EQ(sl->RemapPoints(map), 1); // 5 lies beyond the map
    TTH_EMPTY_COMMAND* av = Make(in, 8, {1, 0});
    EXPECT_EQ(av->RemapPoints(map), 1);
    EXPECT_EQ(av->parameters[0], 1);
}

TEST(HintCommand, StemAndZoneRemapping)
{
    TTH_BASIC_INTERPRETER in;
    TTH_EMPTY_COMMAND* top = Make(in, 1, {12, 1});
    const std::vector<int32_t> topMap{0, -1}, bottomMap{0};
    top->RemapZone(topMap, bottomMap);
    EXPECT_EQ(top->type, 8);
    EXPECT_EQ(top->parameters[0], 12);
    EXPECT_EQ(top->parameters[1], 0);
    TTH_EMPTY_COMMAND* bottom = Make(in, 2, {4, 0});
    const std::vector<int32_t> moved{3};
    bottom->RemapZone(topMap, moved);
    EXPECT_EQ(bottom->type, 2);
    EXPECT_EQ(bottom->parameters[1], 3);

    const std::vector<int32_t> vmap{0, 1, 2, -1}, hmap{2, 1, 0, 3};
    TTH_EMPTY_COMMAND* dlv = Make(in, 6, {1, 2, 3});
    dlv->RemapStem(vmap, hmap);
    EXPECT_EQ(dlv->parameters[2], -2);
    TTH_EMPTY_COMMAND* none = Make(in, 6, {1, 2, -1});
    none->RemapStem(vmap, hmap);
    EXPECT_EQ(none->parameters[2], -1);
    TTH_EMPTY_COMMAND* slh = Make(in, 3, {1, 2, 0, 0});
    slh->RemapStem(vmap, hmap);
    EXPECT_EQ(slh->parameters[2], 2);
    slh->RemapStem(vmap, {});
    EXPECT_EQ(slh->parameters[2], -2); // no map for its direction
}

TEST(HintStream, AlignVFixtureAndPointOffset)
{
    TTH_BASIC_INTERPRETER in;
    Make(in, 8, {5, 0});
    const std::vector<uint8_t> expected{140, 8, 144, 139, 139, 139, 139};
    EXPECT_EQ(Write(in), expected);

    TTH_BASIC_INTERPRETER back;
    back.origin.x = 7;
    back.ReadCommands(expected.data(), static_cast<int32_t>(expected.size()), 10);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetCommand(0)->type, 8);
    EXPECT_EQ(back.GetCommand(0)->parameters[0], 15);
    EXPECT_EQ(back.GetCommand(0)->parameters[1], 0);
    EXPECT_EQ(back.origin.x, 0);
    EXPECT_EQ(back.origin.y, 0);
}

TEST(HintStream, SizeRuleAndByteIdenticalRoundTrip)
{
    // Every command type with parameters from one-byte to five-byte numbers.
    TTH_BASIC_INTERPRETER in;
    const int32_t types[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 20, 21, 22, 23};
    int32_t v = 0;
    for (int32_t t : types) {
        auto* c = in.CreateCommand(t);
        for (int32_t k = 0; k < c->parameterCount; ++k, ++v)
            c->parameters[k] = (v % 3 == 0) ? 5 + v : (v % 3 == 1 ? -1131 - v : 1132 + v * 100000);
        in.AppendCommand(c);
    }
    in.origin.x = -32768;
    in.origin.y = 32767;
    const std::vector<uint8_t> bytes = Write(in);
    const int32_t n = in.GetCount();
    // At most a type byte and four five-byte numbers a command; a count and an
    // origin of up to five bytes each and a one-byte terminator.
    EXPECT_LE(static_cast<int32_t>(bytes.size()), 21 * n + 16);

    TTH_BASIC_INTERPRETER back;
    back.ReadCommands(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
    ASSERT_EQ(back.GetCount(), n);
    back.origin = in.origin; // the stored origin is read past, not kept
    EXPECT_EQ(Write(back), bytes);

    // The largest numbers fill the rule exactly.
    TTH_BASIC_INTERPRETER wide;
    for (int32_t i = 0; i < 3; ++i) {
        auto* c = wide.CreateCommand(3);
        for (int32_t k = 0; k < 4; ++k)
            c->parameters[k] = INT32_MIN + k;
        wide.AppendCommand(c);
    }
    wide.origin.x = -20000;
    wide.origin.y = 20000;
    EXPECT_EQ(static_cast<int32_t>(Write(wide).size()), 21 * 3 + 16 - 4); // the count 3 takes one byte

    // Commands holding all six parameters are written whole.
    TTH_BASIC_INTERPRETER six;
    for (int32_t i = 0; i < 10; ++i) {
        auto* c = six.CreateCommand(3);
        c->Init(3, TTH_COMMAND::kMaxParameters);
        for (int32_t k = 0; k < TTH_COMMAND::kMaxParameters; ++k)
            c->parameters[k] = INT32_MIN + k;
        six.AppendCommand(c);
    }
    const std::vector<uint8_t> sixBytes = Write(six);
    ASSERT_EQ(static_cast<int32_t>(sixBytes.size()), 1 + 31 * 10 + 3);
    EXPECT_EQ(sixBytes[1 + 31 * 9], 3);
    EXPECT_EQ(sixBytes.back(), 139); // the origin's y, 0
}

TEST(HintStream, LenientReading)
{
    // An interpolation without its rounding mode reads it as none.
    const std::vector<uint8_t> ih{140, 13, 142, 146, 147, 8, 144, 139, 139, 139, 139};
    TTH_BASIC_INTERPRETER a;
    a.ReadCommands(ih.data(), static_cast<int32_t>(ih.size()), 0);
    ASSERT_EQ(a.GetCount(), 1); // the count of 1 ends before the ALIGNV
    EXPECT_EQ(a.GetCommand(0)->parameters[3], -1);

    // Unknown codes use up rounds: only the valid ALIGNV of four rounds is read.
    const std::vector<uint8_t> skip{143, 9, 140, 141, 8, 144, 139, 139, 139, 139};
    TTH_BASIC_INTERPRETER b;
    b.ReadCommands(skip.data(), static_cast<int32_t>(skip.size()), 0);
    ASSERT_EQ(b.GetCount(), 1);
    EXPECT_EQ(b.GetCommand(0)->type, 8);
    EXPECT_EQ(b.GetCommand(0)->parameters[0], 5);

    // A stream that ends after its last parameters reads whole.
    const std::vector<uint8_t> cut{140, 8, 144, 139};
    TTH_BASIC_INTERPRETER c;
    c.ReadCommands(cut.data(), static_cast<int32_t>(cut.size()), 0);
    ASSERT_EQ(c.GetCount(), 1);

    // An empty list writes nothing; a huge count over few bytes ends with them.
    TTH_BASIC_INTERPRETER empty;
    int32_t size = 5;
    EXPECT_EQ(empty.WriteCommands(size), nullptr);
    EXPECT_EQ(size, 0);
    const std::vector<uint8_t> huge{255, 0x7F, 0xFF, 0xFF, 0xFF, 8, 139};
    empty.ReadCommands(huge.data(), static_cast<int32_t>(huge.size()), 0);
    EXPECT_EQ(empty.GetCount(), 1);
}

TEST(HintStream, CheckedStreamsRefuseBadIndicesAndForm)
{
    TTH_LIMITS limits;
    limits.points = 10;
    limits.topZones = 2;
    limits.bottomZones = 1;
    limits.hStems = 1;
    limits.vStems = 3;
    auto check = [&limits](std::vector<uint8_t> bytes) {
        return TTH_BASIC_INTERPRETER::CheckStream(bytes.data(), static_cast<int32_t>(bytes.size()), limits);
    };
    EXPECT_EQ(check({140, 8, 144, 139, 139, 139, 139}), 1);
    EXPECT_EQ(check({140, 8, 144, 139}), 1);                                // no trailer
    EXPECT_EQ(check({140, 13, 140, 141, 142, 139, 139, 139}), 1);           // interpolation without rounding
    EXPECT_EQ(check({140, 8, 149, 139, 139, 139, 139}), 0);                 // point 10 of 10
    EXPECT_EQ(check({140, 8, 138, 139, 139, 139, 139}), 0);                 // point -1
    EXPECT_EQ(check({140, 1, 140, 141, 139, 139, 139}), 0);                 // top zone 2 of 2
    EXPECT_EQ(check({140, 2, 140, 140, 139, 139, 139}), 0);                 // bottom zone 1 of 1
    EXPECT_EQ(check({140, 3, 140, 141, 141, 139, 139, 139, 139}), 1);       // horizontal link, vertical stem 2 of 3
    EXPECT_EQ(check({140, 3, 140, 141, 142, 139, 139, 139, 139}), 0);       // vertical stem 3 of 3
    EXPECT_EQ(check({140, 4, 140, 141, 140, 139, 139, 139, 139}), 0);       // vertical link, horizontal stem 1 of 1
    EXPECT_EQ(check({140, 4, 140, 141, 136, 139, 139, 139, 139}), 0);       // stem -3
    EXPECT_EQ(check({140, 4, 140, 141, 137, 139, 139, 139, 139}), 1);       // stem -2
    EXPECT_EQ(check({140, 9, 140, 139, 139, 139, 139}), 0);                 // unknown type
    EXPECT_EQ(check({140, 8, 144}), 0);                                     // missing parameter
    EXPECT_EQ(check({140, 8, 144, 247}), 0);                                // cut number
    EXPECT_EQ(check({139, 139, 139, 139}), 0);                              // no commands
    EXPECT_EQ(check({255, 0x7F, 0xFF, 0xFF, 0xFF, 8, 144, 139}), 0);        // count beyond the data
    EXPECT_EQ(check({140, 8, 144, 139, 139, 139, 139, 139}), 0);            // bytes after the trailer
    EXPECT_EQ(check({140, 8, 144, 139, 140, 139, 139}), 0);                 // terminator not 0
}
