/*
 * Turns ImageMagick's output into 1-bit images and measures text in them. RenderLabel quotes the
 * text and builds the arguments, RenderPbm runs convert through the shell, and ReadPbm parses the
 * bytes it wrote. LabelBaselines and GlyphInkBounds render labels the same way and look for ink in
 * them. Nothing is cached, so each label starts convert again. A failed render is reported to the
 * running test and comes back as null, which callers must check before they use the image.
 */
#include "RenderedText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace septest {

// The output is read to its end even when the caller doesn't want it, so the command can't block
// on a full pipe before pclose waits for it. The result is the status pclose gives, where 0 means
// success, or -1 when the command couldn't be started.
int RunCommand(const std::string& command, std::string* output)
{
    FILE* f = ::popen(command.c_str(), "r");
    if (!f)
        return -1;
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    const int status = ::pclose(f);
    if (output)
        *output = std::move(data);
    return status;
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // is added and the quoting opens again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

namespace {

// The next header number of a PBM, skipping white space and comments.
bool NextNumber(const std::string& s, size_t& pos, int& value)
{
    // Loops because white space and further comments may follow a comment. The newline that ends a
    // comment is left for the next pass to skip as white space.
    for (;;) {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
            ++pos;
        if (pos < s.size() && s[pos] == '#') {
            while (pos < s.size() && s[pos] != '\n')
                ++pos;
            continue;
        }
        break;
    }
    if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])))
        return false;
    value = 0;
    // The limit stops reading after at most six significant digits, so the value can't overflow an
    // int.
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && value < 100000)
        value = value * 10 + (s[pos++] - '0');
    return true;
}

} // namespace

std::unique_ptr<CPixMap> ReadPbm(const std::string& s)
{
    if (s.size() < 2 || s[0] != 'P' || s[1] != '4')
        return nullptr;
    size_t pos = 2;
    int w = 0, h = 0;
    if (!NextNumber(s, pos, w) || !NextNumber(s, pos, h) || w <= 0 || h <= 0)
        return nullptr;
    ++pos; // the single white-space character before the pixels
    // Each PBM row is padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    if (s.size() < pos + rowBytes * static_cast<size_t>(h))
        return nullptr;
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 1, nullptr, 0, nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit. For x = 10 this is byte 1 of the row and mask
            // 0x80 >> 2 = 0x20. A set bit is black, which becomes ink 1.
            const unsigned char byte = static_cast<unsigned char>(s[pos + size_t(y) * rowBytes + size_t(x) / 8]);
            if (byte & (0x80 >> (x % 8)))
                image->SetPixel(x, y, 1);
        }
    return image;
}

std::unique_ptr<CPixMap> RenderPbm(const std::string& arguments)
{
    std::string out;
    const int status = RunCommand(std::string(kConvert) + " " + arguments + " -threshold 50% pbm:- 2>/dev/null", &out);
    EXPECT_EQ(status, 0) << "convert failed (is ImageMagick installed?): " << arguments;
    auto image = ReadPbm(out);
    EXPECT_NE(image, nullptr) << "convert gave no PBM image: " << arguments;
    return image;
}

std::unique_ptr<CPixMap> RenderLabel(const std::vector<std::string>& lines, int pointSize, int kerning)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return RenderPbm("-background white -fill black -font DejaVu-Sans -pointsize " + std::to_string(pointSize) +
                     " -kerning " + std::to_string(kerning) + " label:" + Quote(text));
}

std::vector<int32_t> LabelBaselines(size_t lineCount, int pointSize)
{
    std::unique_ptr<CPixMap> hs = RenderLabel(std::vector<std::string>(lineCount, "H"), pointSize);
    std::vector<int32_t> baselines;
    if (!hs)
        return baselines;
    bool inInk = false;
    // Goes one row past the image and counts that row as blank, so ink that reaches the bottom
    // edge still ends and gives a baseline.
    for (int32_t y = 0; y <= hs->Height(); ++y) {
        const bool ink = y < hs->Height() && hs->CountInkPixels(0, hs->Width() - 1, y, true) > 0;
        if (inInk && !ink)
            baselines.push_back(y);
        inInk = ink;
    }
    return baselines;
}

std::vector<PixRect> GlyphInkBounds(const std::string& characters, int pointSize)
{
    std::vector<PixRect> out(characters.size());
    const std::vector<int32_t> base = LabelBaselines(2, pointSize);
    if (base.size() != 2 || characters.empty())
        return out;
    const int32_t step = base[1] - base[0];
    std::vector<std::string> lines;
    // One line for each char, so the characters must be single bytes.
    for (char c : characters)
        lines.push_back(std::string(1, c));
    std::unique_ptr<CPixMap> sheet = RenderLabel(lines, pointSize);
    if (!sheet)
        return out;
    // Line k's ink lies above its baseline by at most the ascent and below
    // it by at most the descent: about three quarters and a quarter of a line.
    for (size_t k = 0; k < characters.size(); ++k) {
        const int32_t baseline = base[0] + int32_t(k) * step;
        // For a step of 40 the band runs from 30 rows above the baseline to 10 below it. That is
        // one full step, so neighbouring bands meet but never overlap. GetContentBounds then
        // narrows the band to its ink, in the sheet's coordinates.
        PixRect band{0, baseline - step * 3 / 4, sheet->Width(), baseline + step / 4};
        if (!sheet->GetContentBounds(band, 0))
            band = PixRect{};
        out[k] = band;
    }
    return out;
}

} // namespace septest
