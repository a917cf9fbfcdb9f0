#pragma once
// A log of the operations made on a canvas, for tests of the painters: one
// line per outermost call ("LineTo 10 20"); calls a canvas operation makes
// of other operations are left out. Colours appear as decimal values.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/GDI.h"

struct CanvasRecorder
{
    std::vector<std::string> calls;
    int32_t depth = 0;

    void Add(const char* name, std::initializer_list<long long> args) { Add(name, args.begin(), args.end()); }
    void Add(const char* name, const std::vector<long long>& args) { Add(name, args.data(), args.data() + args.size()); }
    void Add(const char* name, const long long* first, const long long* last)
    {
        std::string line = name;
        for (; first != last; ++first)
            line += " " + std::to_string(*first);
        calls.push_back(std::move(line));
    }
    // The lines that start with the name (followed by a space or the end).
    std::vector<std::string> Only(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, name.size(), name) == 0 && (c.size() == name.size() || c[name.size()] == ' '))
                out.push_back(c);
        return out;
    }
};

// Records the call when no other recorded call encloses it.
class CanvasRecordScope
{
public:
    CanvasRecordScope(CanvasRecorder* recorder, const char* name, std::initializer_list<long long> args)
        : m_recorder(recorder)
    {
        if (!m_recorder)
            return;
        if (m_recorder->depth == 0)
            m_recorder->Add(name, args);
        ++m_recorder->depth;
    }
    ~CanvasRecordScope()
    {
        if (m_recorder)
            --m_recorder->depth;
    }
    // The arguments are built only when the call is recorded.
    template <class MakeArgs>
        requires std::is_invocable_r_v<std::vector<long long>, MakeArgs>
    CanvasRecordScope(CanvasRecorder* recorder, const char* name, MakeArgs&& makeArgs) : m_recorder(recorder)
    {
        if (!m_recorder)
            return;
        if (m_recorder->depth == 0)
            m_recorder->Add(name, makeArgs());
        ++m_recorder->depth;
    }
    CanvasRecordScope(const CanvasRecordScope&) = delete;
    CanvasRecordScope& operator=(const CanvasRecordScope&) = delete;

private:
    CanvasRecorder* m_recorder;
};

// A real number as the log shows it: cut to a whole number, held to the
// range of the log's numbers, NaN as 0.
inline long long RecordedNumber(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<long long>(v);
}

// A pen's style and colour as the log shows them; -1 for no pen.
inline long long PenStyle(HPEN pen)
{
    LOGPEN lp{};
    return pen && GetObject(pen, sizeof lp, &lp) ? (long long)lp.lopnStyle : -1;
}
inline long long PenColour(HPEN pen)
{
    LOGPEN lp{};
    return pen && GetObject(pen, sizeof lp, &lp) ? (long long)lp.lopnColor : -1;
}
