#pragma once
// PNG pictures, through the raster library's PNG reader and writer.
#include "imageimport/CImageFileConverter.h"

class CPNGFileConverter : public CImageFileConverter
{
public:
    CPNGFileConverter();

    bool RecognizeFile(const std::filesystem::path& path) override;
    CPixMap* ReadPixMap() override;
    void WritePixMap(const CPixMap& pixmap) override;
};
