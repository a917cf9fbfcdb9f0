#pragma once
// The scanning product's version-3 document (".wkd") opened as an image:
// only its 1-bit picture is read. Read only.
#include <cstdint>
#include <filesystem>

#include "core/CDocumentStorage.h"

constexpr uint32_t kTypeWKD3 = 0x574B64A5; // 'WKd\xa5'
constexpr int32_t kStrWKD3Name = 50086;
constexpr int32_t kStrWKD3Extension = 50087;

class CWKDConverter : public CDocumentStorage
{
public:
    CWKDConverter();

    bool CanPerform(uint32_t operations, LDocument* document) override;
    bool RecognizeFile(const std::filesystem::path& path) override;
    bool ShouldReportErrors() const override { return false; }
    LDocument* OpenFile(CStorageManager& manager, const std::filesystem::path& path) override;
    int16_t SaveDocument(const std::filesystem::path& path, LDocument* document) override;

    // The result of the last read: 0, or the error that ended it.
    int16_t GetLastError() const { return mLastError; }
    // How far the last read came, in percent of the file.
    int32_t GetProgress() const { return mProgress; }

private:
    int16_t mLastError = 0;
    int32_t mProgress = 0;
};
