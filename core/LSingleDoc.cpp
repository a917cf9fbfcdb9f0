/*
 * Answers name and path queries from the owned LFile: without one the output is cleared or the
 * answer is false, and a name also needs HasFile() to hold.
 */
#include "core/LSingleDoc.h"

LSingleDoc::LSingleDoc() = default;

LSingleDoc::~LSingleDoc() = default;

void LSingleDoc::GetDocumentName(std::string& name) const
{
    if (mFile && HasFile())
        name = mFile->GetPath().string();
    else
        name.clear();
}

bool LSingleDoc::GetFilePath(std::filesystem::path& path) const
{
    if (!mFile)
    {
        path.clear();
        return false;
    }
    path = mFile->GetPath();
    return true;
}

bool LSingleDoc::UsesFile(const std::filesystem::path& path) const { return mFile && mFile->PathEquals(path); }
