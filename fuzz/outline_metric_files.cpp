// Fuzz target of the metric-file readers: any bytes, read as the kind their
// content says, as AFM, as PFM and as an MMM file into a two-master font, and
// what was read written back, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "outline/files/AfmFile.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/MetricFileKind.h"
#include "outline/files/MultipleMasterMetrics.h"
#include "outline/font/FONT.h"
#include "outline/files/PfmFile.h"
#include "outline/font/METRICSFILE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("pm_fuzz_metrics_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const auto in = dir / "in.afm";
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        METRICSFILE m(false);
        ReadMetricFile(m, in, nullptr);
    }
    METRICSFILE afm(false);
    ReadAFM(afm, in);
    WriteAFM(afm, dir / "out.afm", 1);
    METRICSFILE pfm(false);
    ReadPFM(pfm, in);
    WritePFM(pfm, dir / "out.pfm", 0, nullptr);
    {
        FONT font(1);
        font.axes.AddAxis("Weight");
        for (const char* name : {"space", "A", "V", "ornament"}) {
            auto* g = new GLYPH(2);
            g->SetName(name, 0);
            font.glyphs.push_back(g);
        }
        if (ReadMMM(font, in, kMmmKerning | kMmmWidths | kMmmDesignSpace | kMmmNames) == 0)
            WriteMMM(font, dir / "out.mmm", 0);
    }
    return 0;
}
