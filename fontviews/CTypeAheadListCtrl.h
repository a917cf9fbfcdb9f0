#pragma once
// A list whose rows are found by typing the start of a column's text, case
// ignored: characters typed within a second of each other extend the text,
// a first character steps on to the next row that begins with it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/CListCtrl.h"

class CTypeAheadListCtrl : public CListCtrl
{
public:
    static constexpr uint32_t kTypeAheadMs = 1000;

    // The column whose text is searched.
    int m_typeAheadColumn = 0;
    // Told the row that the typed text found.
    std::function<void(int row)> onTypeAhead;

    // The row found for a character typed at the tick (milliseconds); -1
    // when no row begins with the text.
    int TypeAhead(uint32_t character, uint32_t tick);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int FindFrom(const std::string& text, int start) const;

    std::string m_typed;
    uint32_t m_lastTick = 0;
};
