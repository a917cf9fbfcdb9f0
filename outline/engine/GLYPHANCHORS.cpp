/*
 * Holds the working side of a glyph's anchors, carets and values: copying, master selection,
 * lookup and three stream payloads. WriteAnchorPart sends the main payload, the positions and the
 * flags in that order, and ReadAnchorPart takes them back in the same order, because Read empties
 * the record and creates the anchors that the other two readers fill in. Those readers check a
 * count against the bytes left before they allocate, and refuse data that ran out midway. An
 * anchor's current coordinates and its position for master 0 are kept equal by SelectMaster and
 * Read.
 */
#include "outline/engine/GLYPHANCHORS.h"

#include <algorithm>
#include <cstring>

#include "outline/engine/BYTESTREAM.h"


namespace {

// Smallest number of bytes an item of n integers takes in the stream.
bool CountFits(const BYTESTREAM& stream, int64_t count, int64_t bytesPerItem)
{
    // The product is taken in 64 bits, so even the largest anchor count times master count from
    // ReadPositions, doubled, does not overflow.
    return count >= 0 && count * bytesPerItem <= stream.Remaining();
}

// Integers read with a note of data that ran out: the stream answers 0
// past its end without moving.
struct Reader
{
    BYTESTREAM& stream;
    // Stays set once raised, so a reader can take a whole payload and test it once at the end.
    bool cut = false;

    int32_t Int()
    {
        // Tested before the read, since the 0 answered at the end of the data looks like a stored
        // 0.
        if (stream.Remaining() <= 0)
            cut = true;
        return stream.GetInt();
    }
    void String(char* buffer, int32_t n)
    {
        if (stream.Remaining() <= 0)
            cut = true;
        stream.GetString(buffer, n);
        // A string can start inside the data and still run out before its end, which the test
        // above cannot see.
        if (stream.IsPastEnd())
            cut = true;
    }
};

} // namespace

void ANCHOR::Init()
{
    x.Init();
    y.Init();
    std::fill(std::begin(positions), std::end(positions), LPOINT{});
    std::memset(name, 0, sizeof name);
    enabled = 1;
    extra = 0;
}

void ANCHOR::FreeData()
{
    y.Free();
    x.Free();
}

void ANCHOR::CopyFrom(const ANCHOR& other)
{
    // Both callers come here with blocks that hold nothing: the copy constructor's are new and
    // operator= has just freed them.
    x.Init();
    y.Init();
    x.Assign(other.x);
    y.Assign(other.y);
    std::copy(std::begin(other.positions), std::end(other.positions), positions);
    std::memcpy(name, other.name, sizeof name);
    enabled = other.enabled;
    extra = other.extra;
}

ANCHOR& ANCHOR::operator=(const ANCHOR& other)
{
    // Without this test a self-assignment would free the blocks it is about to copy.
    if (this != &other) {
        FreeData();
        CopyFrom(other);
    }
    return *this;
}

void ANCHOR::SetName(const char* text)
{
    // Clearing all 64 bytes first leaves the last one zero, so a text cut at 63 characters is
    // still terminated.
    std::memset(name, 0, sizeof name);
    if (text != nullptr)
        std::strncpy(name, text, kNameSize - 1);
}

void ANCHOR::SelectMaster(int32_t master, const MMWEIGHTS* weights, int32_t masters)
{
    // The current coordinates stand when the master is MAXMASTERS or more, or negative without
    // weights.
    LPOINT p{x.value, y.value};
    if (master >= 0 && master < MAXMASTERS) {
        p = positions[master];
    } else if (master < 0 && weights != nullptr) {
        MMWEIGHTS w;
        w.CopyFrom(weights);
        // The blend runs on a copy of the weights so that its count can be limited to the masters
        // in use: 4 weights with 2 masters blend 2, and a masters count of 0 still blends 1.
        w.count = std::clamp(std::min(w.count, masters), 1, MAXMASTERS);
        p = w.BlendLongPoint(positions);
    }
    x.value = Wrap16(p.x);
    y.value = Wrap16(p.y);
    // Taken from the wrapped values, so master 0 matches the coordinates exactly; the other
    // positions stay as they were.
    positions[0] = LPOINT{x.value, y.value};
}

void ANCHOR::ReorderMasters(const int32_t* order, int32_t count)
{
    // Reading from a copy lets masters swap: with order {1, 0} done in place, both slots would end
    // up with old position 1. An order entry out of range leaves its slot unchanged.
    LPOINT old[MAXMASTERS];
    std::copy(std::begin(positions), std::end(positions), old);
    count = std::min(count, MAXMASTERS);
    for (int32_t j = 0; j < count; ++j)
        if (order[j] >= 0 && order[j] < MAXMASTERS)
            positions[j] = old[order[j]];
}

GLYPHANCHORS::GLYPHANCHORS(const GLYPHANCHORS& other, int32_t master, const MMWEIGHTS* weights, int32_t masters)
{
    Assign(&other);
    for (ANCHOR& a : anchors)
        a.SelectMaster(master, weights, masters);
}

void GLYPHANCHORS::Destroy()
{
    anchors.clear();
    // Anchors free their blocks in their destructor, but carets are bare data blocks and are freed
    // by hand before the list drops them. The glyph class is left for the caller to reset.
    for (DATABLOCK& c : carets)
        c.Free();
    carets.clear();
    values.clear();
}

void GLYPHANCHORS::Assign(const GLYPHANCHORS* other)
{
    // Destroy below would empty the source if it were this same record.
    if (other == this)
        return;
    Destroy();
    glyphClass = 0;
    if (other == nullptr)
        return;
    glyphClass = other->glyphClass;
    values = other->values;
    anchors = other->anchors;
    carets.resize(other->carets.size());
    for (size_t i = 0; i < carets.size(); ++i) {
        carets[i].Init();
        carets[i].Assign(other->carets[i]);
    }
}

int32_t GLYPHANCHORS::FindAnchor(const char* wanted, int32_t stripDigits) const
{
    if (wanted == nullptr)
        return -1;
    for (size_t i = 0; i < anchors.size(); ++i) {
        char buffer[128] = {};
        std::memcpy(buffer, anchors[i].name, ANCHOR::kNameSize);
        buffer[ANCHOR::kNameSize - 1] = 0;
        if (stripDigits) {
            size_t n = std::strlen(buffer);
            if (n == 0)
                continue;
            size_t end = n;
            while (end > 0 && buffer[end - 1] >= '0' && buffer[end - 1] <= '9')
                --end;
            // Stored "top12" is compared as "top", while "123" keeps its digits. The wanted name
            // is not stripped, so asking for "top12" does not find stored "top12" in this mode.
            if (end > 0)
                buffer[end] = 0;
        }
        // Only 63 characters count, so a longer wanted name still finds the anchor that SetName
        // cut to fit.
        if (std::strncmp(buffer, wanted, ANCHOR::kNameSize - 1) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void GLYPHANCHORS::SetCaretCount(int32_t components, int32_t advance)
{
    int32_t c = CaretCount();
    if (components == c + 1)
        return;
    if (components < c + 1) {
        // A component count of 0 or less keeps no carets, just as 1 does.
        int32_t keep = std::max(components - 1, 0);
        for (size_t i = keep; i < carets.size(); ++i)
            carets[i].Free();
        carets.resize(keep);
        return;
    }
    int32_t d = carets.empty() ? 0 : carets.back().value;
    // The space from the last caret to the advance is split evenly. With one caret at 300, 4
    // components and an advance of 900, the step is 600 / 3 = 200 and the new carets stand at 500
    // and 700. The divisor is at least 2 here.
    int64_t step = (int64_t{advance} - d) / (int64_t{components} - c);
    for (int32_t k = 1; k <= components - c - 1; ++k) {
        DATABLOCK caret;
        caret.Init();
        caret.value = Wrap16(static_cast<int32_t>(d + step * k));
        carets.push_back(caret);
    }
}

void GLYPHANCHORS::ReorderMasters(const int32_t* order, int32_t count)
{
    for (ANCHOR& a : anchors)
        a.ReorderMasters(order, count);
}

void GLYPHANCHORS::Write(BYTESTREAM& stream) const
{
    stream.PutInt(glyphClass);
    stream.PutInt(AnchorCount());
    for (const ANCHOR& a : anchors) {
        char name[ANCHOR::kNameSize];
        // The terminator is forced on a copy, as the record itself is const.
        std::memcpy(name, a.name, sizeof name);
        name[ANCHOR::kNameSize - 1] = 0;
        stream.PutString(name);
        stream.PutInt(a.x.value);
        stream.PutInt(a.x.id);
        stream.PutInt(a.y.value);
        stream.PutInt(a.y.id);
    }
    stream.PutInt(CaretCount());
    for (const DATABLOCK& c : carets) {
        stream.PutInt(c.value);
        stream.PutInt(c.id);
    }
    stream.PutInt(static_cast<int32_t>(values.size()));
    for (uint16_t v : values)
        stream.PutInt(v);
}

int32_t GLYPHANCHORS::Read(BYTESTREAM& stream)
{
    Destroy();
    glyphClass = 0;
    Reader in{stream};
    // Held back until everything has been read, so a failed read leaves class 0.
    int16_t kind = Wrap16(in.Int());
    int32_t a = in.Int();
    // An anchor takes at least 5 bytes: its name and four integers.
    if (!CountFits(stream, a, 5))
        return 0;
    anchors.resize(a);
    for (ANCHOR& anchor : anchors) {
        in.String(anchor.name, ANCHOR::kNameSize);
        anchor.name[ANCHOR::kNameSize - 1] = 0;
        anchor.x.value = Wrap16(in.Int());
        anchor.x.id = Wrap16(in.Int());
        anchor.y.value = Wrap16(in.Int());
        anchor.y.id = Wrap16(in.Int());
        // Gives master 0 a position even before the positions payload is read; the other masters
        // start at zero.
        anchor.positions[0] = LPOINT{anchor.x.value, anchor.y.value};
    }
    int32_t c = in.Int();
    if (!CountFits(stream, c, 2)) {
        Destroy();
        return 0;
    }
    carets.resize(c);
    for (DATABLOCK& caret : carets) {
        caret.Init();
        caret.value = Wrap16(in.Int());
        caret.id = Wrap16(in.Int());
    }
    int32_t v = in.Int();
    if (!CountFits(stream, v, 1)) {
        Destroy();
        return 0;
    }
    values.resize(v);
    for (uint16_t& value : values)
        value = static_cast<uint16_t>(in.Int());
    if (in.cut || stream.IsPastEnd()) {
        Destroy();
        return 0;
    }
    glyphClass = kind;
    return 1;
}

void GLYPHANCHORS::WritePositions(BYTESTREAM& stream, int32_t masters) const
{
    // The limited count is also the one written, so the header matches the pairs that follow.
    masters = std::clamp(masters, 0, MAXMASTERS);
    stream.PutInt(AnchorCount());
    stream.PutInt(masters);
    for (const ANCHOR& a : anchors)
        for (int32_t j = 0; j < masters; ++j) {
            stream.PutInt(a.positions[j].x);
            stream.PutInt(a.positions[j].y);
        }
}

int32_t GLYPHANCHORS::ReadPositions(BYTESTREAM& stream)
{
    Reader in{stream};
    int32_t a = in.Int();
    int32_t m = in.Int();
    // Counting at least one master keeps the anchor count bounded when m is 0, since it also sizes
    // the anchor list below.
    if (a < 0 || m < 0 || !CountFits(stream, int64_t{a} * std::max(m, 1), 2))
        return 0;
    // Everything is read aside first, so a failure leaves the record untouched.
    std::vector<LPOINT> read(static_cast<size_t>(a) * m);
    for (LPOINT& p : read) {
        p.x = in.Int();
        p.y = in.Int();
    }
    if (in.cut || stream.IsPastEnd())
        return 0;
    if (a > AnchorCount())
        anchors.resize(a);
    // Masters beyond MAXMASTERS are read to move the stream on, then dropped; the row length in
    // the index below is still m.
    int32_t kept = std::min(m, MAXMASTERS);
    for (int32_t i = 0; i < a; ++i)
        for (int32_t j = 0; j < kept; ++j)
            anchors[i].positions[j] = read[static_cast<size_t>(i) * m + j];
    return 1;
}

void GLYPHANCHORS::WriteFlags(BYTESTREAM& stream) const
{
    stream.PutInt(AnchorCount());
    for (const ANCHOR& a : anchors) {
        stream.PutInt(a.enabled);
        stream.PutInt(a.extra);
    }
}

int32_t GLYPHANCHORS::ReadFlags(BYTESTREAM& stream)
{
    Reader in{stream};
    int32_t a = in.Int();
    if (!CountFits(stream, a, 2))
        return 0;
    std::vector<std::pair<int16_t, int32_t>> read(a);
    for (auto& f : read) {
        f.first = Wrap16(in.Int());
        f.second = in.Int();
    }
    if (in.cut || stream.IsPastEnd())
        return 0;
    // Flags for anchors that do not exist are ignored; unlike ReadPositions, this does not grow
    // the list.
    for (int32_t i = 0; i < a && i < AnchorCount(); ++i) {
        anchors[i].enabled = read[i].first;
        anchors[i].extra = read[i].second;
    }
    return 1;
}

void WriteAnchorPart(BYTESTREAM& stream, const GLYPHANCHORS* anchors, int32_t masters)
{
    if (anchors == nullptr) {
        stream.PutByte(0);
        return;
    }
    stream.PutByte(1);
    anchors->Write(stream);
    anchors->WritePositions(stream, masters);
    anchors->WriteFlags(stream);
}

bool ReadAnchorPart(BYTESTREAM& stream, GLYPHANCHORS*& anchors)
{
    // The old record goes first, so the pointer must be null or own its record, and it is null
    // after any failure.
    delete anchors;
    anchors = nullptr;
    const uint8_t present = stream.GetByte();
    if (present == 0)
        return true;
    if (present != 1)
        return false;
    auto* read = new GLYPHANCHORS();
    if (read->Read(stream) == 0 || read->ReadPositions(stream) == 0 || read->ReadFlags(stream) == 0) {
        delete read;
        return false;
    }
    anchors = read;
    return true;
}
