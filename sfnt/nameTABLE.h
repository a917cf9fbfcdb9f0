/*
 * Models the naming table as TTNameRecord children under a nameTABLE. A record keeps its two texts
 * private so that the setters change them together, while the ids are public: changing platformID
 * later does not convert the text again. IsWidePrimary decides which of the two goes into the
 * file.
 */
#pragma once
// The naming table: strings keyed by platform, encoding, language and name id,
// kept as UTF-16 and as 8-bit text in the platform's code page.
#include "sfnt/TTF_TABLE.h"

#include <string>

class TTNameRecord : public TTObject {
public:
    TTNameRecord();
    TTNameRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID, uint16_t nameID, const char* text);
    TTNameRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID, uint16_t nameID,
                 const std::u16string& text);
    const char* GetTypeName() const override { return "type_TTNameRecord"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;

    void SetText(const char* text);
    void SetWideText(const std::u16string& text);
    void SetFileBytes(const uint8_t* bytes, uint32_t length);
    // Gives an empty string when there is no text, whereas GetWideText gives null, so only the
    // wide form tells a missing text from an empty one.
    const char* GetText() const { return hasNarrow ? narrow.c_str() : ""; }
    const char16_t* GetWideText() const { return hasWide ? wide.c_str() : nullptr; }
    const std::string& Narrow() const { return narrow; }
    const std::u16string& Wide() const { return wide; }
    // Unicode (0) and Windows (3) strings are stored as UTF-16, those of other platforms as 8-bit
    // text.
    bool IsWidePrimary() const { return platformID == 0 || platformID == 3; }
    bool HasText() const { return (hasWide && !wide.empty()) || (hasNarrow && !narrow.empty()); }

    uint16_t platformID = 0x7FFF, encodingID = 0x7FFF, languageID = 0x7FFF, nameID = 0x7FFF;
    // The string's place in the file's storage, counted in bytes: five letters on platform 3 have
    // length 10. Read and Write set both; SetText and SetWideText do not, so they are out of date
    // between an edit and the next Write.
    uint16_t length = 0, offset = 0;
    int32_t allocFailed = 0;

private:
    std::u16string wide;
    std::string narrow;
    bool hasWide = false, hasNarrow = false;
};

std::u16string TTNarrowToWide(const std::string& text, uint16_t platformID);
std::string TTWideToNarrow(const std::u16string& text, uint16_t platformID);

class nameTABLE : public TTF_TABLE {
public:
    nameTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("name"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_nameTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;

    // The cast gives null for a child of another type.
    TTNameRecord* GetRecord(int32_t i) const { return dynamic_cast<TTNameRecord*>(GetChild(i)); }
    const char* GetString(uint16_t nameID, uint16_t platformID) const;
    const char* FindString(int32_t languageID, uint16_t nameID, uint16_t platformID) const;
    const char16_t* GetWideString(uint16_t nameID, uint16_t platformID) const;
    TTNameRecord* FindRecord(uint16_t platformID, uint16_t encodingID, uint16_t languageID, uint16_t nameID) const;
    TTNameRecord* AddRecordCopy(const TTNameRecord& record);
    TTNameRecord* AddOrReplaceRecord(const TTNameRecord& record);
    void RemoveRecords(int32_t platformID, int32_t encodingID, int32_t languageID, int32_t nameID);

    uint16_t format = 0;
    // Counted from the start of the table; Write computes it anew from the number of records.
    uint16_t stringOffset = 0;
};
