#pragma once
// The saved brushes: a list of brush records kept in comparator order, read
// from and written to the brushes file ("brushes.dat" in the folder "Data"
// of the program's folder).
//
// The file is text: the line "%%PIXMARQUE BRUSHES", then one line per brush
// with its size, hardness, h-factor and rotation as signed decimal numbers
// separated by single spaces.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>

#include "core/LComparator.h"
#include "core/TArray.h"
#include "editing/tools/BRUSHPARAMS.h"

// Orders brush records by h-factor, then size, then hardness, then rotation.
// Items are pointers to BRUSHPARAMS.
class CBrushComparator : public LComparator
{
public:
    int32_t Compare(const void* item1, const void* item2, uint32_t size1, uint32_t size2) const override;
    LComparator* Clone() const override;

    // The order of two records: negative, 0 or positive.
    static int32_t CompareParams(const BRUSHPARAMS& a, const BRUSHPARAMS& b);
};

class CBrushesInfoArray : public TArray<BRUSHPARAMS*>
{
public:
    static constexpr const char* kFileHeader = "%%PIXMARQUE BRUSHES";
    static constexpr int32_t kMaxLineLength = 254;
    // Ranges of the values read from the file (a line outside them is
    // skipped): size as the brush keeps it, hardness 0..100 percent, the
    // h-factor as a percentage, rotation -360..360 degrees.
    static constexpr int32_t kMinSize = 1, kMaxSize = 1000;
    static constexpr int32_t kMaxHFactor = 1000;

    CBrushesInfoArray();
    CBrushesInfoArray(const CBrushesInfoArray&) = delete;
    CBrushesInfoArray& operator=(const CBrushesInfoArray&) = delete;
    // Frees every record.
    ~CBrushesInfoArray() override;

    // Frees and removes every record.
    void DeleteAll();
    // Appends a copy of the values in comparator order; answers its index.
    int32_t AddBrush(const BRUSHPARAMS& params);
    // The record at a 1-based index, null outside the list.
    BRUSHPARAMS* GetBrush(int32_t index) const;
    // The index of a record with equal values, 0 when none.
    int32_t FindBrush(const BRUSHPARAMS& params) const;

    // Replaces the list by the brushes of the file; a file that cannot be
    // opened or does not start with the header leaves the list empty.
    void Load(const std::filesystem::path& path);
    void LoadFromStream(std::istream& in);
    // Writes the list (through a temporary file renamed over the target);
    // false when the file could not be written (nothing is reported).
    bool Save(const std::filesystem::path& path) const;
    // The file's text, with CR LF line ends.
    std::string MakeFileText() const;
};

// The application's brush list (set by the application; null until then).
CBrushesInfoArray* GetAppBrushes();
void SetAppBrushes(CBrushesInfoArray* brushes);
