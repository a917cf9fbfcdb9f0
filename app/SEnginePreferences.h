#pragma once
// The preferences of the outline library and of the drawing resources. Not
// persisted: fixed defaults at every start, with the visual ascender and
// descender taken from the options record.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "outline/font/FONTPARAMS.h"
#include "platform/GDI.h"

struct SAppOptions;

struct SEngineFont
{
    char face[80] = {};
    int32_t tenthsOfPoint = 0;
};

struct SEnginePreferences
{
    SEnginePreferences();
    SEnginePreferences(const SEnginePreferences& other) { CopyFrom(other); }
    SEnginePreferences& operator=(const SEnginePreferences& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~SEnginePreferences();

    void SetDefaults();
    // Copies the whole record; an empty owned text becomes null.
    void CopyFrom(const SEnginePreferences& other);

    // 1. Engine switches and numbers.
    std::array<int32_t, 5> engineWords{};
    uint32_t engineOptions = 0;
    std::array<int32_t, 10> engineNumbers{};
    char creator[5] = {};
    uint8_t engineByte = 0;
    int16_t engineShorts[2] = {};
    // 2. Default metrics of new outlines.
    std::array<int32_t, 3> metricWords{};
    double metricScale = 0;
    int32_t visualAscender = 0;
    int32_t visualDescender = 0;
    std::array<int32_t, 4> metricNumbers{};
    int16_t metricShort = 0;
    int32_t metricLast = 0;
    // 3. Outline-drawing numbers.
    std::array<int32_t, 9> drawSizes{};
    double drawReals[2] = {};
    std::array<int32_t, 2> drawWords{};
    int16_t drawShort = 0;
    std::array<int32_t, 3> drawMarks{};
    std::array<int32_t, 8> drawSwitches{};
    std::array<int32_t, 6> drawNumbers{};
    std::array<int32_t, 4> drawZeroWords{};
    std::array<int32_t, 8> drawTail{};
    int16_t drawTailShorts[4] = {};
    // 4. Flag word and interface fonts.
    uint32_t flags = 0;
    std::array<SEngineFont, 9> fonts{};
    int32_t metricFileSwitch = 0;
    char monoFace[80] = {};
    char courierFace[80] = {};
    // 6. Buffers.
    uint8_t buffer128[128] = {};
    std::array<char, 2048> textBuffer{};
    int32_t textBufferCapacity = 0;
    // 7. Further settings.
    std::array<int32_t, 11> furtherNumbers{};
    double furtherReal = 0;
    std::array<std::string, 3> sizeLists;
    std::array<int32_t, 4> furtherTail{};
    // 8. Text buffers.
    std::string templatePath;
    std::string sampleText;
    // 9. Colours and pens (colour references 0x00BBGGRR).
    uint32_t modelColour = 0;
    int32_t modelSwitch = 0;
    int32_t guidePenStyle = 0;
    int32_t auxPenStyle = 0;
    std::array<uint32_t, 19> colours{};
    // The one owned text (null by default).
    std::unique_ptr<std::string> ownedText;
    // 10. Defaults of new outline fonts and the code page chosen by name.
    FONTPARAMS fontDefaults;
    std::string codePageName;
};

// The program-wide record.
SEnginePreferences* EnginePreferences();
void SetEnginePreferences(SEnginePreferences* prefs);
// Creates the record when there is none, then copies FitAscender x 10 and
// FitDescender x 10 into it.
void InitEnginePreferences(const SAppOptions& options);
// The outline library's view of the program-wide record's font-creation
// defaults (nothing is kept without a record); the application installs it.
FontCreationDefaults& EngineFontCreationDefaults();
