/*
 * Recognises a Type 1 font program on disk and adds it to a project as a single outline member.
 * Both entry points load the unpacked bytes through ReadProgram and have CT1Reader parse them for
 * naming and style. Identification insists on the form this converter was built for, while reading
 * takes either form. Nothing is kept between the two calls, so reading loads and parses the file
 * afresh.
 */
#include "formats/CType1Converter.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "bmpfont/CFONTReader.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontLocation.h"
#include "bmpfont/SFontNamingInfo.h"
#include "formats/CompressedFontFile.h"
#include "sfnt/TTF_FILE.h"

namespace
{
// 64 MiB, handed to the loader as its size limit.
constexpr size_t kMaxProgramSize = size_t(64) << 20;

// The whole program, unpacked when it is gzip-compressed; null when it cannot be read or is empty.
std::shared_ptr<const std::vector<uint8_t>> ReadProgram(const std::filesystem::path& path)
{
    std::string error;
    std::shared_ptr<const std::vector<uint8_t>> bytes = ReadFontFileBytes(path, error, kMaxProgramSize);
    return bytes && !bytes->empty() ? bytes : nullptr;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const char* text)
{
    const size_t n = std::strlen(text);
    return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
}

// The size test comes first, so the two marker bytes are there to be looked at.
bool IsBinaryProgram(const std::vector<uint8_t>& bytes) { return bytes.size() > 6 && bytes[0] == 0x80 && bytes[1] == 1; }

bool IsTextProgram(const std::vector<uint8_t>& bytes)
{
    return StartsWith(bytes, "%!PS-AdobeFont") || StartsWith(bytes, "%!FontType1");
}

// The program's naming; false when it does not read whole.
bool ReadNaming(const std::vector<uint8_t>& bytes, SFontNamingInfo& naming, CStyleInfo& style)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    CT1Reader reader(&stream);
    return reader.ReadFontInfo(naming, style);
}
} // namespace

CType1Converter::CType1Converter(bool binary)
    : CFamilyFileConverter(binary ? "Type 1 Font (PFB)" : "Type 1 Font (PFA)",
                           binary ? kTypeType1Binary : kTypeType1Text, binary ? ".pfb" : ".pfa", kCanRead | kHoldsSeveralFonts),
      mBinary(binary)
{
}

bool CType1Converter::IdentifyFile(const std::filesystem::path& path)
{
    // The first bytes decide before the whole file is read (a gzip-compressed
    // file is unpacked first).
    std::vector<uint8_t> head(16, 0);
    {
        // The inner scope closes this stream before ReadProgram opens the same path. A file
        // shorter than 16 bytes fails the read and is turned down.
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size())))
            return false;
    }
    // 0x1F 0x8B is the gzip signature. Packed bytes tell nothing of the form inside, so such a
    // file goes on to the check after unpacking.
    const bool packed = head[0] == 0x1F && head[1] == 0x8B;
    if (!packed && (mBinary ? !IsBinaryProgram(head) : !IsTextProgram(head)))
        return false;
    const std::shared_ptr<const std::vector<uint8_t>> bytes = ReadProgram(path);
    if (!bytes || (mBinary ? !IsBinaryProgram(*bytes) : !IsTextProgram(*bytes)))
        return false;
    SFontNamingInfo naming;
    CStyleInfo style;
    return ReadNaming(*bytes, naming, style);
}

int16_t CType1Converter::ReadFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    const std::shared_ptr<const std::vector<uint8_t>> bytes = ReadProgram(path);
    if (!bytes || !(IsBinaryProgram(*bytes) || IsTextProgram(*bytes)))
        return kStatusNotType1;
    SFontNamingInfo naming;
    CStyleInfo style;
    // Parsed before the storage is touched, so a failure leaves the project as it was.
    if (!ReadNaming(*bytes, naming, style))
        return kStatusNotType1;
    SFamilyContents contents;
    contents.setCopyright = true;
    contents.copyright = naming.COPYRIGHT;
    contents.setProjectName = true;
    contents.projectName = style.FACE_NAME;
    SFamilyMember m(SFontLocation(path, 128, 128, kLocationOutlineType1), GetTypeCode(), 0, 0, false, naming, style,
                    false);
    // The member gets its own copy of the unpacked program, since the loaded buffer is shared and
    // const.
    m.outlineBytes = *bytes;
    contents.members.push_back(std::move(m));
    return AddMembers(storage, contents);
}
