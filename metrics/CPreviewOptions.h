#pragma once
// The "Load Text" dialog: the list of preview texts that the Metrics
// window's preview combo offers, one a line, edited as text or loaded from a
// text file.
#include <filesystem>
#include <istream>
#include <string>

#include "platform/CDialog.h"

class CPreviewOptions : public CDialog
{
public:
    static constexpr UINT kTemplate = 402;
    static constexpr UINT kTextId = 1806;
    static constexpr UINT kOpenId = 1232;
    static constexpr UINT kOpenPicture = 481;
    // Lines read from a file at most, and the longest line read.
    static constexpr int kMaxLines = 10000;
    static constexpr size_t kMaxLineLength = 1023;

    explicit CPreviewOptions(CWnd* parent = nullptr);

    // The non-empty lines of a text file, each followed by CR LF; reading
    // stops at the end, at a read error, after kMaxLines lines or at a line
    // longer than kMaxLineLength.
    static std::string ReadTextFile(const std::filesystem::path& path);
    // The same; false when the file cannot be opened or read.
    static bool ReadTextFile(const std::filesystem::path& path, std::string& text);
    // One line of a stream without its line end (LF, CR LF), at most
    // maxLength characters kept: the rest of a longer line is skipped and
    // tooLong set. False at the end of the stream.
    static bool ReadBoundedLine(std::istream& in, std::string& line, size_t maxLength, bool& tooLong);
    // Button 1232: a text file chosen by the user replaces the text.
    void LoadFile();
    // The open-file dialog of button 1232, in the folder last used for
    // preview texts; empty when cancelled.
    std::filesystem::path ChooseTextFile();

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(UINT id) override;

    std::string m_text;
};
