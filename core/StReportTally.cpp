/*
 * Gathers a converter's messages by text, with the numbers of the records they came from, and
 * reports each distinct text once. The constructor puts the tally in the converter's place for one
 * and keeps the one before it; the destructor flushes, then puts that one back, so nested tallies
 * must end in reverse order. SetSubject must come before the messages of its record.
 */
#include "core/StReportTally.h"

#include <algorithm>

#include "core/CDocumentStorage.h"

StReportTally::StReportTally(CDocumentStorage& converter, std::string one, std::string many)
    : mConverter(converter), mPrevious(converter.ExchangeTally(this)), mOne(std::move(one)), mMany(std::move(many))
{
}

StReportTally::~StReportTally()
{
    Flush();
    mConverter.ExchangeTally(mPrevious);
}

void StReportTally::SetSubject(int32_t number)
{
    mSubject = number;
    // Records without messages count too: Flush names numbers only when more than one record was
    // seen.
    if (std::find(mSubjectsSeen.begin(), mSubjectsSeen.end(), number) == mSubjectsSeen.end())
        mSubjectsSeen.push_back(number);
}

void StReportTally::Collect(const std::string& text)
{
    // Trailing line ends belong to the line, not to the text.
    std::string trimmed = text;
    // Without this, "x" and "x\n" would be gathered as two texts.
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r' || trimmed.back() == ' '))
        trimmed.pop_back();
    auto it = std::find_if(mTexts.begin(), mTexts.end(), [&](const SText& t) { return t.text == trimmed; });
    if (it == mTexts.end())
        it = mTexts.insert(mTexts.end(), SText{trimmed, {}});
    // A record that repeats a text is listed once for it.
    if (std::find(it->subjects.begin(), it->subjects.end(), mSubject) == it->subjects.end())
        it->subjects.push_back(mSubject);
}

void StReportTally::Flush()
{
    std::vector<SText> texts;
    // The gathered texts are taken out before reporting; the list of records seen stays, so later
    // lines still name their records.
    texts.swap(mTexts);
    // The lines go to the log as the converter's own, not back to this tally.
    StReportTally* self = mConverter.ExchangeTally(mPrevious);
    for (const SText& t : texts)
        mConverter.ReportError(mSubjectsSeen.size() > 1 ? Line(t.text, t.subjects, mOne, mMany) : t.text);
    mConverter.ExchangeTally(self);
}

std::string StReportTally::Line(const std::string& text, const std::vector<int32_t>& subjects, const std::string& one,
                                const std::string& many)
{
    if (subjects.empty())
        return text;
    // The numbers are named in rising order, and runs can only be found in sorted numbers.
    std::vector<int32_t> sorted = subjects;
    std::sort(sorted.begin(), sorted.end());
    // Runs of three or more consecutive numbers as "first to last".
    std::vector<std::string> runs;
    // 0, 1, 2, 5, 6 give the runs "0 to 2", "5" and "6": a pair stays two entries.
    for (size_t i = 0; i < sorted.size();)
    {
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (j >= i + 2)
        {
            runs.push_back(std::to_string(sorted[i]) + " to " + std::to_string(sorted[j]));
            i = j + 1;
        }
        else
            runs.push_back(std::to_string(sorted[i++]));
    }
    // A long list names its first runs and counts the rest.
    constexpr size_t kRunsNamed = 10;
    // Twelve runs give ten names and "and 2 more".
    const size_t named = std::min(runs.size(), kRunsNamed);
    std::string list;
    for (size_t i = 0; i < named; ++i)
        list += (i == 0 ? "" : i + 1 == runs.size() ? " and " : ", ") + runs[i];
    if (named < runs.size())
        list += " and " + std::to_string(runs.size() - named) + " more";
    if (sorted.size() == 1)
        return text + " (" + one + " " + list + ")";
    // The count is of records, not runs: "(5 records: 0 to 2, 5 and 6)".
    return text + " (" + std::to_string(sorted.size()) + " " + many + ": " + list + ")";
}
