// Hostile files, one or more per reader (the font converters, the project and
// family files, the picture readers and the outline readers): each is read
// or refused, with the reader's message, within a bound of memory and time.
// The files are made by tools/make_hostile_files.py; the decompression bombs
// and the 10-million-pair AFM are made here.
//
// Each file is read in a child process, so that a crash or a hang is one
// failed row. Memory is the peak of the live heap the child allocated while
// reading (through the sanitizer's allocation hooks; without a sanitizer, the
// growth of the child's largest resident size). Time is the child's processor
// time, bounded generously: the bound catches a hang or a blow-up, not a slow
// machine, and a child that outlives a wall-clock limit of minutes is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_HOSTILE_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PM_HOSTILE_HEAP_HOOKS 1
#endif
#ifdef PM_HOSTILE_HEAP_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CFontFileConverter.h"
#include "formats/FormatRegistration.h"
#include "imageimport/CEPSConverter.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CNewWKDConverter.h"
#include "imageimport/CWKDConverter.h"
#include "imageimport/PictureFiles.h"
#include "lumiglyph/CLMGConverter.h"
#include "outline/files/MetricFileKind.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/font/FONT.h"
#include "outline/font/METRICSFILE.h"
#include "outline/opentype/OpenTypeImport.h"
#include "pixmap/CPixMap.h"
#include "sfnt/TTF_FILE.h"

namespace fs = std::filesystem;

namespace
{

// ---- the child's measures

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

#ifdef PM_HOSTILE_HEAP_HOOKS
void OnAllocate(const volatile void*, size_t size)
{
    const int64_t now = gLive += static_cast<int64_t>(size);
    int64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now))
    {
    }
}
void OnFree(const volatile void* p)
{
    gLive -= static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}
#endif

int64_t MaxResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

// Message boxes recorded, answered OK.
class Recorder : public IAppServices
{
public:
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        texts += (texts.empty() ? "" : " | ") + text;
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::string texts;
};

// What a reader made of a file: whether it read something, and the message
// it gave (its error text when it showed none).
struct SOutcome
{
    bool read = false;
    std::string message;
};

// ---- the readers, as the program reaches them

struct SReaders
{
    CStorageManager fonts;
    CStorageManager pictures;
    CFontHandlersTable table;
    CodePageArray pages;

    SReaders()
    {
        pages.AddBuiltInCodePages();
        pages.ResolveDefaults();
        pages.RecomputeScripts();
        RegisterFontConverters(fonts, new CLMGConverter);
        CFontHandler::SetFontManager(&fonts);
        InstallFamilyFileServices();
        RegisterImageConverters(pictures, [](CStorageManager& m) {
            m.AddStorage(new CEPSConverter);
            m.AddStorage(new CWKDConverter);
            m.AddStorage(new CNewWKDConverter);
        });
        SetPictureStorageManager(&pictures);
    }
};

// The file opened as File > Open does: its converter by content and
// extension; a font read, a family or project read and every font of it
// loaded, a picture read.
SOutcome OpenFile(SReaders& r, const fs::path& path)
{
    SOutcome out;
    CDocumentStorage* storage = r.fonts.FindStorageForFile(path);
    if (!storage)
    {
        std::unique_ptr<CPixMap> picture(LoadPixMapFromImageFile(path));
        out.read = picture != nullptr;
        return out;
    }
    if (auto* single = dynamic_cast<CFontFileConverter*>(storage))
    {
        std::unique_ptr<CBmpFont> font(single->ImportPath(path));
        out.read = font && font->GetGlyphCount() > 0;
        return out;
    }
    auto* family = dynamic_cast<CFamilyFileConverter*>(storage);
    if (!family)
        return out;
    CProjectStorage project(path, family->GetTypeCode(), nullptr);
    int16_t status = -1;
    try
    {
        status = family->ReadFamily(path, project);
    }
    catch (...)
    {
        status = -1;
    }
    if (status == 0)
        for (int32_t i = 0; i < r.table.GetCount(); ++i)
        {
            std::string errors;
            if (r.table.GetHandler(i)->EnsureLoaded(&errors))
                out.read = true;
            else if (out.message.empty())
                out.message = errors;
        }
    if (out.message.empty() && family->GetErrorLog())
        out.message = family->GetErrorLog()->GetText();
    while (r.table.GetCount() > 0)
        delete r.table.GetHandler(0);
    return out;
}

// The outline editor's readers.
SOutcome ReadOutlineFont(SReaders&, const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    SOutcome out;
    out.read = ImportOpenTypeFont(reader, &stream, &font, 0x2FF) == 0 && font.GetGlyphCount() > 0;
    return out;
}

SOutcome ReadType1(SReaders&, const fs::path& path)
{
    TYPE1PARSER parser(path);
    FONT* font = nullptr;
    SOutcome out;
    out.read = parser.ReadType1Font(font, nullptr, 2) == 1 && font;
    delete font;
    return out;
}

SOutcome ReadMetrics(SReaders&, const fs::path& path)
{
    METRICSFILE metrics(false);
    SOutcome out;
    out.read = ReadMetricFile(metrics, path, &out.message) == 0;
    return out;
}

using Reader = SOutcome (*)(SReaders&, const fs::path&);

// ---- the table

struct SCase
{
    const char* file;     // in the hostile folder, or made by the test
    Reader reader;
    bool read;            // read (true) or refused (false)
    const char* message;  // a part of the message shown or returned; "" for none
    int64_t heapMB;       // bound of the live heap's peak
};

constexpr int64_t kHeap = 64;       // MB, the bound of an ordinary hostile file
constexpr double kProcessorSeconds = 60.0;  // per file, under the sanitizers on a busy machine

const SCase kCases[] = {
    // Bitmap fonts.
    {"chars-2g.bdf", OpenFile, true, "", kHeap},
    {"bbox-100k.bdf", OpenFile, false, "An error occured during loading", kHeap},
    {"bomb.bdf.gz", OpenFile, false, "isn't a picture", 320},
    {"circular.pcf", OpenFile, false, "", kHeap},
    {"tables-2g.pcf", OpenFile, false, "", kHeap},
    {"metrics-2g.pcf", OpenFile, false, "", kHeap},
    {"sizes-64k.fnt", OpenFile, false, "", kHeap},
    {"records-2g.pqb", OpenFile, false, "An error occured while loading .pqb-font", kHeap},
    {"descriptor-2g.sfp", OpenFile, false, "", kHeap},
    {"glyphs-4g.kvt", OpenFile, false, "", kHeap},
    // Family files and projects.
    {"self-header.fon", OpenFile, false, "isn't a picture", kHeap},
    {"resources-32k.fon", OpenFile, false, "isn't a picture", kHeap},
    {"records-64k.pdb", OpenFile, true, "Font record skipped", kHeap},
    {"glyphs-64k.ttf", OpenFile, true, "", kHeap},
    {"entities.lmg", OpenFile, false, "", kHeap},
    {"self-entity.lmg", OpenFile, false, "", kHeap},
    {"self.fnp", OpenFile, false, "", kHeap},
    {"ping.fnp", OpenFile, false, "", kHeap},
    {"fonts-2g.fnp", OpenFile, false, "", kHeap},
    // Pictures.
    {"100k.png", OpenFile, false, "", kHeap},
    {"bomb.png", OpenFile, true, "", kHeap},
    {"100k.bmp", OpenFile, false, "", kHeap},
    {"64k.gif", OpenFile, false, "", kHeap},
    {"100k.tif", OpenFile, false, "", kHeap},
    {"samples-64k.tif", OpenFile, false, "", kHeap},
    {"65k.jpg", OpenFile, false, "", kHeap},
    {"100k.eps", OpenFile, false, "", kHeap},
    // Outline fonts and metrics.
    {"composite-self.ttf", ReadOutlineFont, true, "", kHeap},
    {"subrs-recursive.otf", ReadOutlineFont, false, "", kHeap},
    {"subrs-recursive.pfa", ReadType1, true, "", kHeap},
    {"counts-2g.afm", ReadMetrics, true, "", kHeap},
    {"pairs-10m.afm", ReadMetrics, false, "more than 2097152 kerning pairs", 128},
    {"tables-past-end.pfm", ReadMetrics, true, "", kHeap},
};

struct SMeasure
{
    bool finished = false;
    int status = 0;
    double seconds = 0;
    int64_t heapBytes = 0;
    SOutcome outcome;
};

// Reads the file in a child and measures it.
SMeasure Measure(const SCase& c, const fs::path& file)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeFds[0]);
        alarm(600); // a hang ends here at the latest
        static SReaders* readers = new SReaders;
        Recorder recorder;
        SetAppServices(&recorder);
        const int64_t residentBefore = MaxResidentBytes();
#ifdef PM_HOSTILE_HEAP_HOOKS
        gLive = 0;
        gPeak = 0;
        __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
#endif
        SOutcome outcome = c.reader(*readers, file);
#ifdef PM_HOSTILE_HEAP_HOOKS
        const int64_t heap = gPeak.load();
#else
        const int64_t heap = MaxResidentBytes() - residentBefore;
#endif
        (void)residentBefore;
        if (outcome.message.empty())
            outcome.message = recorder.texts;
        const std::string line = std::to_string(heap) + "\n" + (outcome.read ? "1" : "0") + "\n" + outcome.message;
        const ssize_t written = write(pipeFds[1], line.data(), line.size());
        _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 3);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    SMeasure m;
    rusage usage{};
    if (wait4(child, &m.status, 0, &usage) != child)
        return m;
    m.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.finished = WIFEXITED(m.status) && WEXITSTATUS(m.status) == 0;
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (m.finished && second != std::string::npos)
    {
        m.heapBytes = std::stoll(text.substr(0, first));
        m.outcome.read = text.substr(first + 1, second - first - 1) == "1";
        m.outcome.message = text.substr(second + 1);
    }
    return m;
}

// ---- the files made here

// A gzip stream of `size` zero bytes.
void WriteZeroGzip(const fs::path& path, size_t size)
{
    gzFile out = gzopen(path.c_str(), "wb9");
    ASSERT_TRUE(out);
    std::vector<char> zeros(1 << 20, 0);
    for (size_t done = 0; done < size; done += zeros.size())
        ASSERT_GT(gzwrite(out, zeros.data(), static_cast<unsigned>(std::min(zeros.size(), size - done))), 0);
    gzclose(out);
}

void PutU32(std::string& out, uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* kind, const std::string& data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(kind, 4) + data;
    out += body;
    PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
}

// A picture of 8 x 8 pixels whose image data unpacks to 256 MB.
void WritePngBomb(const fs::path& path)
{
    std::string ihdr;
    PutU32(ihdr, 8);
    PutU32(ihdr, 8);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<unsigned char> zeros(1 << 20, 0), packed(1 << 16);
    std::string idat;
    for (int mb = 0; mb < 256; ++mb)
    {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = mb == 255 ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(packed.data()), packed.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

// An AFM file of n kerning pairs among two glyphs (about 12 bytes a pair).
void WriteManyPairsAfm(const fs::path& path, size_t n)
{
    std::ofstream out(path, std::ios::binary);
    out << "StartFontMetrics 2.0\nStartCharMetrics 2\nC 65 ; WX 500 ; N A ;\nC 66 ; WX 500 ; N B ;\n"
           "EndCharMetrics\nStartKernData\nStartKernPairs " << n << "\n";
    const std::string block = [] {
        std::string b;
        for (int i = 0; i < 1000; ++i)
            b += i % 2 ? "KPX B A -7\n" : "KPX A B -7\n";
        return b;
    }();
    for (size_t i = 0; i < n / 1000; ++i)
        out << block;
    out << "EndKernPairs\nEndKernData\nEndFontMetrics\n";
}

class HostileFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/pm_hostile_XXXXXX";
        sMade = mkdtemp(pattern);
        WriteZeroGzip(sMade / "bomb.bdf.gz", size_t(300) << 20);
        WritePngBomb(sMade / "bomb.png");
        WriteManyPairsAfm(sMade / "pairs-10m.afm", 10000000);
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        fs::remove_all(sMade, ec);
    }
    static fs::path Find(const char* name)
    {
        const fs::path made = sMade / name;
        if (fs::exists(made))
            return made;
        return fs::path(PM_TEST_DATA) / "hostile" / name;
    }
    static fs::path sMade;
};

fs::path HostileFiles::sMade;

} // namespace

TEST_F(HostileFiles, EachIsReadOrRefusedWithinItsBounds)
{
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.file);
        const fs::path file = Find(c.file);
        ASSERT_TRUE(fs::exists(file));
        const SMeasure m = Measure(c, file);
        ASSERT_TRUE(m.finished) << "the reader did not finish: status " << m.status;
        std::printf("%-22s %-7s %8.1f MB %6.2f s  %s\n", c.file, m.outcome.read ? "read" : "refused",
                    static_cast<double>(m.heapBytes) / (1 << 20), m.seconds, m.outcome.message.substr(0, 80).c_str());
        EXPECT_EQ(m.outcome.read, c.read);
        if (*c.message)
        {
            EXPECT_NE(m.outcome.message.find(c.message), std::string::npos) << m.outcome.message;
        }
        EXPECT_LE(m.heapBytes, c.heapMB << 20);
        EXPECT_LE(m.seconds, kProcessorSeconds);
    }
}
