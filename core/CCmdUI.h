#pragma once
// The state of one command's menu item or toolbar button, handed to update
// handlers. Plain code (documents) fills it; the platform layer derives from
// it to apply the state to the real menu item or button.
#include <cstdint>
#include <string>

class CCmdUI
{
public:
    explicit CCmdUI(uint32_t id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true)
    {
        m_enabled = on;
        m_enableChanged = true;
    }
    virtual void SetCheck(int check = 1) { m_check = check; }
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const std::string& text) { m_text = text; }

    bool IsEnabled() const { return m_enabled; }
    bool EnableChanged() const { return m_enableChanged; }
    int GetCheck() const { return m_check; }
    const std::string& GetText() const { return m_text; }

    uint32_t m_nID;

private:
    bool m_enabled = true;
    bool m_enableChanged = false;
    int m_check = 0;
    std::string m_text;
};
