#pragma once
// A document kept in one file: it owns the LFile that names that file.
#include <filesystem>
#include <memory>
#include <string>

#include "core/LDocument.h"
#include "core/LFile.h"

class LSingleDoc : public LDocument
{
public:
    LSingleDoc();
    ~LSingleDoc() override;

    void GetDocumentName(std::string& name) const override;
    bool GetFilePath(std::filesystem::path& path) const override;
    virtual bool IsSingleFileDocument() const { return true; }
    virtual bool UsesFile(const std::filesystem::path& path) const;

    LFile* GetFile() const { return mFile.get(); }
    // Takes the file object (null removes it).
    void SetFile(LFile* file) { mFile.reset(file); }

protected:
    std::unique_ptr<LFile> mFile;
};
