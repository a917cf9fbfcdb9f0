#pragma once
// The scanning product's version-4 document (".wk"): a chunked separation
// file with the image, the cells and the traced outline, read and written
// as an image-import document.
#include <cstdint>
#include <filesystem>

#include "core/CDocumentStorage.h"

class CNewWKDConverter : public CDocumentStorage
{
public:
    CNewWKDConverter();

    bool CanPerform(uint32_t operations, LDocument* document) override;
    bool RecognizeFile(const std::filesystem::path& path) override;
    bool ShouldReportErrors() const override { return true; }
    LDocument* OpenFile(CStorageManager& manager, const std::filesystem::path& path) override;
    int16_t SaveDocument(const std::filesystem::path& path, LDocument* document) override;

    // The result of the last read: 0, or the error that ended it.
    int16_t GetLastError() const { return mLastError; }

private:
    int16_t mLastError = 0;
};
