#pragma once
// Reader of Type 1 font programs (plain text with a hexadecimal or binary
// encrypted part, or segmented with 0x80 segment headers) into an outline
// FONT: the byte source and its decryption, the token scanner, the value
// readers, the charstring interpreter and the font-level reader.
//
// The program is hostile input: the source is held in memory and every read
// is bounded by it; lengths, subroutine numbers, the operand stack, the
// subroutine nesting and the work per glyph are bounded.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "outline/engine/MMWEIGHTS.h"
#include "outline/font/OutlineBudget.h"

class FONT;
class GLYPH;
struct GLYPHHINTS;
struct ITEM6A;

constexpr int32_t kT1MaxMasters = MAXMASTERS;

// One subroutine: its number and decrypted bytes.
struct T1SUBR
{
    uint16_t number = 0;
    std::vector<uint8_t> data;
};

// The seac arguments of one glyph, per master where they differ.
struct T1SEAC
{
    int32_t flag = 0;
    uint16_t bchar = 0;
    uint16_t achar = 0;
    std::array<int16_t, kT1MaxMasters> adx{};
    std::array<int16_t, kT1MaxMasters> ady{};
    std::array<int16_t, kT1MaxMasters> asb{};
    std::array<int16_t, kT1MaxMasters> sbx{};
};

// The charstring operand stack with the per-master values of blended operands.
struct T1STACK
{
    static constexpr int32_t kRoom = 24;
    struct BLENDED
    {
        int32_t position = 0;
        std::array<int32_t, kT1MaxMasters> values{};
    };

    int32_t count = 0;
    int32_t blendCount = 0;
    int16_t error = 0;
    uint16_t masters = 1;
    std::array<int32_t, kRoom> v{};
    std::array<BLENDED, kRoom> blends{};

    void Clear() { count = blendCount = error = 0; }
    void Push(int32_t value);
    int32_t Pop();
    bool Require(int32_t n);
    void Drop(int32_t n);
    int32_t Peek(int32_t k);
    void Blend(int32_t n);
    int32_t MasterValue(int32_t master, int32_t k);
    void DropBlended(int32_t n);
};

// Charstring (stack) error codes.
enum : int16_t
{
    kT1StackOverflow = 5,
    kT1StackUnderflow = 6,
    kT1UnknownSubr = 7,
    kT1DivideByZero = 8,
    kT1UnknownOperator = 9,
    kT1BlendCount = 16,
    kT1SubrsTooDeep = 30,
    kT1TooMuchWork = 31,
    kT1OutlineTooLarge = 32,
    kT1PastOutlineBudget = 33, // the font's outline budget is spent
};

// Parser error codes.
enum : int16_t
{
    kT1BadBoolean = 3,
    kT1GlyphsDone = 10,
    kT1EncodingCode = 12,
    kT1BadDesignMap = 14,
    kT1NoAxes = 15,
    kT1BadBlendArray = 16,
    kT1MissingBracket = 17,
    kT1BadLength = 21,
    kT1BadHexDigit = 22,
    kT1MultipleMasterRefused = 23,
    kT1FractionalPosition = 24,
    kT1TooLarge = 25,
    kT1Truncated = 26, // the glyph programs end before their dictionary does
    kT1Stopped = 100,
};

class TYPE1PARSER
{
public:
    // code 2: argument points at (0, size) before reading; code 1: the
    // position. A non-zero answer stops the read.
    using Progress = std::function<int32_t(int32_t code, const void* argument)>;

    // Programs larger than this are refused (the source is empty).
    static constexpr int64_t kMaxProgramBytes = 64 << 20;
    static constexpr int32_t kTokenRoom = 4096;
    static constexpr int32_t kMaxSubrDepth = 16;
    static constexpr int32_t kMaxGlyphWork = 200000; // operators per glyph
    static constexpr int32_t kMaxGlyphs = 65535;

    // Over a copy of the program's bytes.
    TYPE1PARSER(const uint8_t* data, size_t size);
    // Reads the file whole (its path becomes the file name); an unreadable
    // or too large file gives an empty source.
    explicit TYPE1PARSER(const std::filesystem::path& path);
    ~TYPE1PARSER();
    TYPE1PARSER(const TYPE1PARSER&) = delete;
    TYPE1PARSER& operator=(const TYPE1PARSER&) = delete;

    void Reset();

    // The points and subroutine calls the glyphs of one read may cost in
    // all; by default the budget of a font file of the program's size.
    // Glyphs past it keep their names without outlines, and are listed in
    // the font (FONT::outlinesPastBudget).
    void SetOutlineBudget(uint64_t budget) { outlineWork_ = COutlineWork(budget); }
    const COutlineWork& OutlineWork() const { return outlineWork_; }

    // Matches a read encoding against the registered encoding files.
    bool linkEncodingFiles = false;

    // Reads the program into font (a new FONT when null). Flags bit 0
    // refuses multiple-master fonts. 1 when the read ended well.
    int32_t ReadType1Font(FONT*& font, const Progress& progress, int32_t flags);
    // The FontName (or CIDFontName) from the head of the program; 1 when found.
    int32_t ReadFontName(char* out, int32_t size);

    // Source and decryption.
    uint8_t ReadChar();
    int32_t ReadBytes(uint8_t* buffer, int32_t n);
    void StartEexec();
    void EndEexec();
    static uint8_t DecryptByte(uint8_t c, uint16_t& key);
    void DecryptCharstring(uint8_t* buffer, int32_t n) const;

    // Tokens and values.
    int32_t NextToken(std::string& out);
    int32_t ReadInt();
    double ReadReal();
    int32_t ReadBool();
    int32_t ReadString(std::string& out);
    // Numbers in reading order (at most room); shape: 16 counters, one per level.
    int32_t ReadIntArray(std::vector<int32_t>& values, std::array<uint16_t, 16>& shape, size_t room);
    int32_t ReadRealArray(std::vector<double>& values, std::array<uint16_t, 16>& shape, size_t room);
    int32_t SkipTo(const char* word);
    int32_t SkipDef();
    int32_t SkipArray();

    // Charstrings. BuildGlyph answers a new glyph (the caller's) or null.
    GLYPH* BuildGlyph(const uint8_t* data, int32_t length, int32_t glyphIndex, int32_t masters);
    void RunCharstring(const uint8_t* data, int32_t length, int32_t glyphIndex, int32_t depth);
    const T1SUBR* FindSubr(int32_t number) const;
    void FreeSubrs();

    bool Good() const { return good_; }
    int16_t GetError() const { return error_; }
    int32_t IsPlainText() const { return plainText_; }
    const std::vector<T1SUBR>& Subrs() const { return subrs_; }
    const std::vector<T1SEAC>& Seacs() const { return seacs_; }
    int16_t GetStackError() const { return stack_.error; }

private:
    // Reads tokens, counting braces, until stop(token, depth) holds.
    template <typename Stop>
    int32_t SkipUntil(Stop stop);
    template <typename T>
    int32_t ReadNumberArray(std::vector<T>& values, std::array<uint16_t, 16>& shape, size_t room, bool real);
    // Raw source access (no decryption, no segments).
    int32_t RawByte();
    size_t RawRead(uint8_t* out, size_t n);
    void RawSeek(size_t position);
    void ReadSegmentHeader();

    // Reader parts.
    int32_t ReadSubrs();
    int32_t ReadEncoding(FONT& font);
    int32_t ReadCharStrings(FONT& font);
    void FinishFontInfo(FONT& font);
    void FinishFont(FONT& font);
    void ReadBlendIntArray(FONT& font, int32_t array);
    void ReadMultipleMaster(FONT& font, int32_t key);

    // Charstring helpers.
    void AppendNode(uint8_t type, const int32_t* masterPoints);
    void AddStem(int32_t direction, const int32_t (*pairs)[2]);
    void OtherSubr(int32_t number);
    void StemOperator(int32_t direction, int32_t count);

    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    bool good_ = true;

    int16_t error_ = 0;
    int32_t plainText_ = 1;
    std::string fileName_;
    uint16_t masters_ = 1;
    Progress progress_;
    std::string procedureName_ = "ND";
    int32_t seacByGlyphIndex_ = 0;
    int32_t encrypted_ = 0;
    int32_t hexadecimal_ = 0;
    int32_t binarySegment_ = 0;
    uint64_t segmentEnd_ = 0;
    std::vector<T1SUBR> subrs_;
    std::vector<int32_t> subrByNumber_;
    std::vector<T1SEAC> seacs_;
    int32_t lenIV_ = 4;
    uint16_t r_ = 55665;
    static constexpr uint16_t kC1 = 52845;
    static constexpr uint16_t kC2 = 22719;
    static constexpr uint16_t kCharstringKey = 4330;
    static constexpr uint16_t kEexecKey = 55665;
    int32_t pending_ = 0;
    char pendingChar_ = 0;
    uint16_t braceDepth_ = 0;

    // Reader state.
    int32_t privateDict_ = 0;
    int32_t blend_ = 0;
    int32_t sawStdHW_ = 0;
    int32_t sawStdVW_ = 0;

    // Charstring state.
    T1STACK stack_;
    GLYPH* work_ = nullptr;
    GLYPHHINTS* hints_ = nullptr;
    std::array<int32_t, kT1MaxMasters> x_{}, y_{}, sbx_{}, sby_{};
    bool flex_ = false;
    int32_t flexCount_ = 0;
    std::array<std::array<std::array<int32_t, 2>, kT1MaxMasters>, 8> flexPoints_{};
    std::vector<ITEM6A> hintList_;
    int32_t replacements_ = 0;
    int32_t work_ops_ = 0;
    int32_t glyphIndex_ = -1;
    COutlineWork outlineWork_;
};

// Decrypts n bytes in place with the running key.
void Type1Decrypt(uint8_t* buffer, int32_t n, uint16_t& key);
