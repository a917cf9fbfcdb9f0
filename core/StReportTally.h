#pragma once
// Gathers a converter's messages over the records of one file (the fonts of
// a set, the faces of a collection, the records of a database) so that a
// text that comes from several records is reported once, counted and naming
// them: "Font record skipped: it is shorter than its header. (15 records:
// 0 to 14)". A file of one record gets its texts as they are.
//
//   StReportTally tally(converter, "record", "records");
//   for (k ...) { tally.SetSubject(k); ... converter.ReportError(...); }
//   // the lines are reported when the tally ends
#include <cstdint>
#include <string>
#include <vector>

class CDocumentStorage;

class StReportTally
{
public:
    StReportTally(CDocumentStorage& converter, std::string one, std::string many);
    ~StReportTally();
    StReportTally(const StReportTally&) = delete;
    StReportTally& operator=(const StReportTally&) = delete;

    // The record whose messages follow.
    void SetSubject(int32_t number);
    // Takes one message of the current record.
    void Collect(const std::string& text);
    // Reports the lines gathered so far and starts afresh.
    void Flush();

    // The line of a text and the records it came from, in the order given.
    static std::string Line(const std::string& text, const std::vector<int32_t>& subjects, const std::string& one,
                            const std::string& many);

private:
    struct SText
    {
        std::string text;
        std::vector<int32_t> subjects;
    };
    CDocumentStorage& mConverter;
    StReportTally* mPrevious;
    std::string mOne, mMany;
    int32_t mSubject = 0;
    std::vector<int32_t> mSubjectsSeen;
    std::vector<SText> mTexts;
};
