#pragma once
// The splash window shown while the program starts and by Help > About, the
// picture window of the maker's products, and the About dialog.
#include <string>

#include "platform/CDialog.h"
#include "platform/CWnd.h"

class CSplashWnd : public CWnd
{
public:
    using CWnd::Create;
    CSplashWnd();
    ~CSplashWnd() override;

    static void EnableSplashScreen(bool enable);
    static bool IsSplashEnabled();
    // Nothing when disabled or when a splash exists already.
    static void ShowSplashScreen(CWnd* parent, bool autoClose);
    static CSplashWnd* Current();
    // Input while a splash is up closes it; consumed only when addressed to it.
    static bool PreTranslateAppMessage(QObject* target, QEvent* event);
    static void HideSplashScreen();

    bool Create(CWnd* parent, bool autoClose);
    void SetStatusText(const std::string& text);
    const std::string& GetStatusText() const { return m_statusText; }
    void OnTimer(UINT id);

private:
    std::string m_statusText;
    DECLARE_MESSAGE_MAP()
};

class CProductsWnd : public CWnd
{
public:
    // Opens the picture over the frame; the first key or click closes it.
    static void Open(CWnd* parent);
};

class CAboutDlg : public CDialog
{
public:
    CAboutDlg();
    bool OnInitDialog() override;
};
