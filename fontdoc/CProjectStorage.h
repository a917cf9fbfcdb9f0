#pragma once
// The tree of one font project: families (sorted by script, then name),
// their styles and font items, the project's texts and property lines and
// the identity of its file. Positions count from 1; 0 stands for a whole level.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fontdoc/CFamily.h"
#include "fontdoc/SProjectPosition.h"
#include "fontdoc/SSourceFont.h"

struct SProjectFileData;
class CFontHandlersTable;
class CProjectConverter;


class CProjectStorage
{
public:
    CProjectStorage(const std::filesystem::path& path, uint32_t typeCode, CFamilyDocument* owner = nullptr);

    void SetFile(const std::filesystem::path& path, uint32_t typeCode);
    const std::filesystem::path& GetPath() const { return mPath; }
    uint32_t GetTypeCode() const { return mTypeCode; }
    void Clear();

    // Families.
    int32_t GetCount() const { return static_cast<int32_t>(mFamilies.size()); }
    CFamily* GetFamily(int32_t n) const;
    CStyle* GetStyle(int32_t family, int32_t style) const { return GetFamily(family)->GetStyle(style); }
    CProjectItem* GetItem(const SProjectPosition& p) const { return GetFamily(p.family)->GetItem(p.style, p.item); }
    int32_t FindFamily(const std::string& name) const;
    int32_t AddFamily(const SFontNamingInfo& naming);
    SProjectPosition AddFont(const SFontNamingInfo& naming, const CStyleInfo& record, CFontHandler* handler,
                             bool embedded, bool replaceNaming);
    void AddStandardStyles();
    int32_t CountFonts(bool bitmapOnly) const;
    bool FindHandler(const CFontHandler* handler, SProjectPosition& position) const;
    void Sort();
    CFontHandler* GetFontHandler(const SProjectPosition& p) const;
    void ClearCheckResults();
    // Removes every item of the handler; true when any was removed.
    bool RemoveFontHandler(CFontHandler* handler);
    // The smallest font ID from 128 up that no item's handler uses.
    int32_t FreeFontId() const;
    static int32_t CompareFamilies(const CFamily& a, const CFamily& b);

    // Lines.
    void AddCommentLine(const std::string& text) { mComments.push_back(text); }
    const std::vector<std::string>& GetCommentLines() const { return mComments; }
    void SetPropertyLine(const std::string& line);
    int32_t FindPropertyLine(const std::string& key) const;
    const std::vector<std::string>& GetPropertyLines() const { return mProperties; }

    // The records of the project file, and the tree from them (handlers
    // found or made in the table).
    void ToFileData(SProjectFileData& data) const;
    void FromFileData(const SProjectFileData& data, CFontHandlersTable& handlers);
    // Reads or writes the project file; the storage is bound to the path
    // only when the operation succeeded.
    int16_t ReadFile(CProjectConverter& converter, const std::filesystem::path& path, CFontHandlersTable& handlers);
    int16_t SaveAs(CProjectConverter& converter, const std::filesystem::path& path);

    std::string project, copyright, foundry, notice, version, longVersion;
    int32_t versMajor = 0, versMinor = 0, versFix = 0, versStage = 0, versBuild = 0, countryCode = 0;

private:
    std::vector<std::unique_ptr<CFamily>> mFamilies;
    std::vector<std::string> mComments;
    std::vector<std::string> mProperties;
    std::filesystem::path mPath;
    uint32_t mTypeCode = 0x3F3F3F3F;
    CFamilyDocument* mOwner = nullptr;
};
