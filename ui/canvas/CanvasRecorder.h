#pragma once
// A log of the operations made on a canvas, for tests of the painters: one
// line per outermost call ("LineTo 10 20"); calls a canvas operation makes
// of other operations are left out. Colours appear as decimal values.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/GDI.h"

struct CanvasRecorder
{
    std::vector<std::string> calls;
    int32_t depth = 0;

    void Add(const char* name, std::initializer_list<long long> args)
    {
        std::string line = name;
        for (long long a : args)
            line += " " + std::to_string(a);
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
    CanvasRecordScope(const CanvasRecordScope&) = delete;
    CanvasRecordScope& operator=(const CanvasRecordScope&) = delete;

private:
    CanvasRecorder* m_recorder;
};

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
