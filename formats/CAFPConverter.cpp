/*
 * Reads AFP font resources into a CBmpFont and writes them back through CAFPResource. A font may
 * be spread over several files, so ReadFont gathers the fields of the opened stream, then those of
 * a coded font and a code page file from the same folder when the resource still lacks them. The
 * resource is turned into a font only after that. Stray bytes and unknown fields are reported and
 * passed over, and a companion that cannot be found or opened is left out.
 */
#include "formats/CAFPConverter.h"
#include "core/TextUtilities.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "core/CBufferedFileStream.h"
#include "core/LStream.h"
#include "core/StReportTally.h"
#include "formats/AFPField.h"
#include "formats/CAFPResource.h"

namespace
{

bool Exists(const std::filesystem::path& p)
{
    // With the error code the query does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// The part of a "C0..." file name after the prefix, or "".
std::string CharacterSetStem(const std::filesystem::path& path)
{
    // The extension stays on: "C0H20000.AFP" gives "H20000.AFP", and MakeAFPCompanionPath cuts it
    // off. The prefix must be in upper case.
    std::string name = path.filename().string();
    if (name.size() < 2 || name.compare(0, 2, "C0") != 0)
        return std::string();
    return name.substr(2);
}
} // namespace

CAFPConverter::CAFPConverter()
    : CFontFileConverter(kStrAFPName, kTypeAFP, kStrAFPExtension, kCanRead | kCanWrite, "AFP Font Resource", ".afp")
{
}

bool CAFPConverter::IdentifyStream(LStream& stream)
{
    stream.SetPosition(0);
    if (stream.GetLength() <= 0)
        return false;
    uint8_t first = 0;
    if (stream.ReadAvailable(&first, 1) != 1 || first != kAFPFieldMarker)
        return false;
    // Headers only, so a factory is asked for no data. A nonzero identifier is enough, whether or
    // not it is registered.
    CAFPFieldReader reader(stream, true);
    return reader.mIdentifier != 0;
}

void CAFPConverter::ReadFields(LStream& stream, CAFPResource& resource, int32_t& unknownCount)
{
    char text[128];
    // A message of several places is given once, naming them.
    StReportTally tally(*this, "offset", "offsets");
    while (stream.GetPosition() < stream.GetLength())
    {
        // Set before the byte is read, so that a message names the offset of the marker or stray
        // byte itself.
        tally.SetSubject(stream.GetPosition());
        uint8_t b = 0;
        if (stream.ReadAvailable(&b, 1) != 1)
            break;
        // Line breaks between fields are passed over without a message.
        if (b == 0x0A || b == 0x0D)
            continue;
        if (b == kAFPFieldMarker)
        {
            CAFPFieldReader reader;
            reader.Read(stream, false);
            // The record is also null when its factory threw, so a damaged known field is counted
            // as unknown too. Either way Read has moved the stream to the field's end.
            if (reader.GetField())
                resource.AddField(reader);
            else
            {
                std::snprintf(text, sizeof text, "Unknown field %.3X has been skipped (length: %d).",
                              static_cast<unsigned>(reader.mIdentifier), static_cast<int>(reader.mDataLength));
                ReportError(text);
                ++unknownCount;
            }
            continue;
        }
        // Only this one byte is given up, so reading picks up again at the next marker value.
        std::snprintf(text, sizeof text, "Unknown data: %.2X.", static_cast<unsigned>(b));
        ReportError(text);
    }
}

CBmpFont* CAFPConverter::ReadFont(LStream& stream)
{
    CAFPResource resource;
    int32_t unknown = 0;
    stream.SetPosition(0);
    ReadFields(stream, resource, unknown);

    const std::filesystem::path path = GetCurrentPath();
    std::filesystem::path companion;
    if (!path.empty() && !resource.HasCodedFont() && FindCodedFontFile(path, companion))
    {
        CBufferedFileStream file(companion);
        if (file.Open(CBufferedFileStream::kModeRead) == 1)
            ReadFields(file, resource, unknown);
    }
    // Comes after the coded font file, so both the test and the code page name take in what that
    // file added.
    if (!path.empty() && !resource.HasCodePage() && FindCodePageFile(path, resource.GetCodePageName(), companion))
    {
        CBufferedFileStream file(companion);
        if (file.Open(CBufferedFileStream::kModeRead) == 1)
            ReadFields(file, resource, unknown);
    }
    if (unknown > 0)
    {
        char text[96];
        std::snprintf(text, sizeof text, "\nThere are %d unknown fields encountered in the file.", unknown);
        ReportError(text);
    }
    // Must wait until the companions are read, since the code page may come from one of them.
    resource.ResolveCodePage();
    if (resource.mFND && resource.mFND->mNominalVerticalSize > kAFPMaxNominalSize)
    {
        char text[128];
        // The text is made before LimitNominalSize, while the resource still holds the size found
        // in the file.
        std::snprintf(text, sizeof text, "Nominal font size %u is out of range; %u is used.",
                      static_cast<unsigned>(resource.mFND->mNominalVerticalSize),
                      static_cast<unsigned>(kAFPMaxNominalSize));
        ReportError(text);
        resource.LimitNominalSize();
    }
    return resource.GetBmpFont();
}

void CAFPConverter::WriteFont(LStream& stream, CBmpFont& font, int32_t)
{
    auto resource = std::make_unique<CAFPResource>(font);
    resource->Write(stream);
    // Errors are looked up once, after the whole resource is written, and thrown as a status
    // number.
    if (stream.GetWriteError() != 0)
        throw static_cast<int16_t>(stream.GetWriteError());
}

// ---------------------------------------------------------------- companions

bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Both kinds of slash are refused on every platform. Joining a path with a name that starts at
    // the root would drop the folder altogether.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    return true;
}

int16_t MakeAFPCompanionPath(const std::filesystem::path& path, std::filesystem::path& found, const std::string& stem,
                             const char* prefix, const char* extension)
{
    std::string token = stem.substr(0, 255);
    // The stem ends at the first dot, blank or line break: "H20000.AFP" with prefix "X0" is tried
    // as "X0H20000", then as "X0H20000.CDF".
    size_t end = token.find_first_of(". \n\r");
    if (end != std::string::npos)
        token.resize(end);
    std::filesystem::path candidate = path.parent_path() / (std::string(prefix) + token);
    if (Exists(candidate))
    {
        found = candidate;
        return 0;
    }
    candidate += extension;
    if (Exists(candidate))
    {
        found = candidate;
        return 0;
    }
    // The two callers below test only for 0; found keeps its old value here.
    return -43;
}

bool FindCodedFontFile(const std::filesystem::path& path, std::filesystem::path& found)
{
    std::string stem = CharacterSetStem(path);
    if (stem.empty())
        return false;
    // The second try, in upper case, matters on file systems that tell cases apart.
    return MakeAFPCompanionPath(path, found, stem, "X0", ".CDF") == 0 ||
           MakeAFPCompanionPath(path, found, AsciiUpper(stem), "X0", ".CDF") == 0;
}

bool FindCodePageFile(const std::filesystem::path& path, const std::string& codePageName,
                      std::filesystem::path& found)
{
    // The name comes from the file: it may only name a file in the same folder.
    if (IsPlainFileName(codePageName))
    {
        std::filesystem::path candidate = path.parent_path() / codePageName;
        if (Exists(candidate))
        {
            found = candidate;
            return true;
        }
        // Appended, not replaced: a name "A.B" is tried as "A.B.CDP".
        candidate += ".CDP";
        if (Exists(candidate))
        {
            found = candidate;
            return true;
        }
    }
    // Without a match by name, the code page is sought by the character set's own stem: "C0H20000"
    // leads to "T1H20000".
    std::string stem = CharacterSetStem(path);
    if (stem.empty())
        return false;
    return MakeAFPCompanionPath(path, found, stem, "T1", ".CDP") == 0 ||
           MakeAFPCompanionPath(path, found, AsciiUpper(stem), "T1", ".CDP") == 0;
}
