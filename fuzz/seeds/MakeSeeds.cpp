// Seeds for the fuzz targets whose inputs only the program writes, made from
// real fonts and pictures by the program's own readers and writers
// (tools/fuzz_seeds.sh runs it):
//   outline_glyph_stems     a stored glyph with its automatic stem hints and node pairs
//   outline_glyphset_named  a named glyph-set stream of a few glyphs, composites among them
//   outline_eps             the glyph outlines as EPS contours
//   imageimport_wkd         the scanning product's chunked document of a picture, its
//                           cells found by the separation and an outline
//
//   fuzz_seed_maker <output folder> <font or picture>...
// Fonts: Type 1 (.t1 .pfa .pfb), OpenType and TrueType (.otf .ttf); pictures: PNG.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "imageimport/separation/AutosplitOptions.h"
#include "imageimport/separation/SeparationRun.h"
#include "imageimport/separation/SeparationStream.h"
#include "imageimport/CShapesList.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/STEMFINDER.h"
#include "outline/files/EPSContours.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphSetNamed.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OpenTypeImport.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"
#include "sfnt/TTF_FILE.h"

namespace fs = std::filesystem;

namespace
{

// Glyphs of every kind of outline: straight and round stems, counters,
// curves, and a composite with its parts.
const char* const kGlyphs[] = {"A", "O", "B", "H", "g", "e", "s", "o", "eight", "ampersand", "acute", "Aacute"};

void Write(const fs::path& folder, const std::string& name, const void* data, size_t size)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(data),
                                                           static_cast<std::streamsize>(size));
}

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<FONT> ReadFont(const fs::path& path)
{
    const std::string ext = path.extension().string();
    if (ext == ".t1" || ext == ".pfa" || ext == ".pfb")
    {
        TYPE1PARSER parser(path);
        FONT* font = nullptr;
        if (parser.ReadType1Font(font, nullptr, 0) != 1)
        {
            delete font;
            return nullptr;
        }
        return std::unique_ptr<FONT>(font);
    }
    std::vector<uint8_t> bytes = ReadBytes(path);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    OTF_READER reader;
    auto font = std::make_unique<FONT>(1);
    if (ImportOpenTypeFont(reader, &stream, font.get(), 0x2FF) != 0)
        return nullptr;
    return font;
}

void FontSeeds(const fs::path& out, const fs::path& path)
{
    std::unique_ptr<FONT> font = ReadFont(path);
    if (!font)
    {
        std::fprintf(stderr, "%s: not read\n", path.c_str());
        return;
    }
    const std::string stem = path.stem().string();
    GLYPHSET set;
    int32_t value = 0;
    for (const char* name : kGlyphs)
    {
        GLYPH* source = font->GetGlyphByName(name);
        if (!source || source->count <= 0)
            continue;
        const std::string base = stem + "-" + name;
        // The glyph with its automatic stems, as the stem target reads it.
        GLYPH g(source);
        if (g.count <= 1000)
            g.ProcessHints(0, nullptr, 0, nullptr, font->info.unitsPerEm, STEMFINDERPARAMS{});
        if (!g.hints)
            g.hints = new GLYPHHINTS(g.masters);
        BYTESTREAM stems;
        stems.Allocate(64);
        stems.growable = 1;
        if (g.Write(stems) == 1)
        {
            g.hints->WriteNodePairs(stems);
            Write(out / "outline_glyph_stems", base, stems.start, static_cast<size_t>(stems.Tell()));
        }
        // Its outline as an EPS file.
        std::stringbuf eps(std::ios_base::out);
        if (WriteContourEPS(&eps, font.get(), source, 0) == 1)
        {
            const std::string text = eps.str();
            Write(out / "outline_eps", base + ".eps", text.data(), text.size());
        }
        set.AddCopy(*source, ++value);
    }
    if (set.Count() > 0)
    {
        NAMEDGLYPHSET state;
        const std::vector<uint8_t> bytes = WriteNamedGlyphSet(set, state, 0, *font, 0);
        Write(out / "outline_glyphset_named", stem, bytes.data(), bytes.size());
    }
}

void PictureSeeds(const fs::path& out, const fs::path& path, const fs::path& outlineEps)
{
    CPixMap image;
    if (ReadPixMapFromPNGFile(path, image) != 0 || image.Width() < 1 || image.Height() < 1)
    {
        std::fprintf(stderr, "%s: not read\n", path.c_str());
        return;
    }
    CShapesList list(false);
    RunSeparation(image, AutosplitOptions(), list);
    COutlineContour outline;
    if (!outlineEps.empty())
    {
        std::filebuf file;
        if (file.open(outlineEps, std::ios::in | std::ios::binary))
            outline.ReadEPS(&file, 1000);
    }
    for (bool withOutline : {false, true})
    {
        if (withOutline && outlineEps.empty())
            continue;
        LHandleStream stream;
        if (WriteChunkedSeparationFile(stream, &image, &list, withOutline ? &outline : nullptr, 7, 0) != 0)
            continue;
        const MemoryHandle* handle = stream.GetDataHandle();
        Write(out / "imageimport_wkd", path.stem().string() + (withOutline ? "-outline.wk" : ".wk"), handle->data,
              static_cast<size_t>(stream.GetLength()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <output folder> <font or picture>...\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    fs::path eps;
    for (int i = 2; i < argc; ++i)
    {
        const fs::path path = argv[i];
        if (path.extension() == ".png")
            PictureSeeds(out, path, eps);
        else
        {
            FontSeeds(out, path);
            // The first font's first outline goes with the pictures.
            if (eps.empty() && fs::is_directory(out / "outline_eps"))
                for (const auto& e : fs::directory_iterator(out / "outline_eps"))
                {
                    eps = e.path();
                    break;
                }
        }
    }
    return 0;
}
