/*
 * Holds the fields of the OS/2 table in one class, whatever the version, together with the calls
 * that derive some of them from the glyphs and the character map. Read and Write use version to
 * decide how many of the fields belong to the file. Range bits are changed through the setters,
 * which also mark the table as edited; the static functions look up names and codes and need no
 * table object.
 */
#pragma once
// The OS/2 and Windows metrics table.
#include "sfnt/TTF_TABLE.h"

#include <string>

class OS2TABLE : public TTF_TABLE {
public:
    OS2TABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("OS/2"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_OS2TABLE"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    void Read() override;
    void Write() override;
    void SetModified() override;
    void UpdateMetrics();
    void UpdateUnicodeRanges(int threshold);
    int TestUnicodeRange(int bit) const;
    void SetUnicodeRange(int bit, bool on);
    int TestCodePageRange(int bit) const;
    void SetCodePageRange(int bit, bool on);
    // Size in bytes of the layout of the current version.
    uint32_t LayoutSize() const;

    // Entry i of the weight, width and family class tables: its name, and its value through value.
    static std::string GetWeightClassEntryName(int index, uint16_t* value);
    static std::string GetWidthClassEntryName(int index, uint16_t* value);
    static std::string GetFamilyClassEntryName(int index, int16_t* value);
    static int FindWeightClass(uint16_t value);
    static int FindWidthClass(uint16_t value);
    static int FindFamilyClass(int16_t value);
    static std::string GetWeightClassName(uint16_t value);
    static std::string GetWidthClassName(uint16_t value);
    static std::string GetFamilyClassName(int16_t value);
    static std::string GetPanoseValueName(int category, int value);
    static std::string GetPanoseCategoryName(int category);
    // Takes a position in the range table, not a bit number as GetCodePageRangeName does.
    static std::string GetUnicodeRangeName(int index);
    static std::string GetCodePageRangeName(int bit);
    static int FindVendor(const char* tag);

    // Selects the layout: 0 ends at usWinDescent, 1 adds the code page words, 2 to 4 add sxHeight
    // through usMaxContext, and 5 or more adds the optical sizes.
    uint16_t version = 0;
    int16_t xAvgCharWidth = 0;
    uint16_t usWeightClass = 0, usWidthClass = 0, fsType = 0;
    int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0,
            ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0,
            yStrikeoutSize = 0, yStrikeoutPosition = 0, sFamilyClass = 0;
    uint8_t panose[10] = {};
    // Bit b is bit b % 32 of word b / 32, so bit 57 is bit 25 of word 1.
    uint32_t ulUnicodeRange[4] = {};
    uint8_t achVendID[4] = {};
    uint16_t fsSelection = 0, usFirstCharIndex = 0, usLastCharIndex = 0;
    int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
    uint16_t usWinAscent = 0, usWinDescent = 0;
    uint32_t ulCodePageRange1 = 0, ulCodePageRange2 = 0;
    int16_t sxHeight = 0, sCapHeight = 0;
    uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0;
    uint16_t usLowerOpticalPointSize = 0, usUpperOpticalPointSize = 0; // version 5
};
