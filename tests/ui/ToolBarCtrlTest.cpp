#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <QAction>
#include <QImage>
#include <QToolBar>

#include "tests/common/WindowTestSupport.h"
#include "platform/CToolTipCtrl.h"
#include "ui/controls/CMyToolBarCtrl.h"

namespace {

std::vector<uint8_t> Resource(int width, int height, std::vector<uint16_t> ids)
{
    std::vector<uint8_t> bytes;
    auto word = [&](uint16_t w) {
        bytes.push_back(uint8_t(w & 0xFF));
        bytes.push_back(uint8_t(w >> 8));
    };
    word(1);
    word(uint16_t(width));
    word(uint16_t(height));
    word(uint16_t(ids.size()));
    for (uint16_t id : ids)
        word(id);
    return bytes;
}

// Images side by side: red, blue, green, ...
QImage Strip(int count, int width, int height)
{
    QImage image(count * width, height, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(9, 9, 9)};
    for (int k = 0; k < count; ++k)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(k * width + x, y, colours[k % 4]);
    return image;
}

class RecordingWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(UINT(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
};

// Command 100 has only a command handler, 101 nothing, 102 an update
// handler that enables and checks, 103 one that disables.
class Target : public CCmdTarget
{
public:
    void OnA() {}
    void OnUpdateC(CCmdUI* ui)
    {
        ui->Enable(true);
        ui->SetCheck(1);
    }
    void OnUpdateD(CCmdUI* ui) { ui->Enable(false); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Target, CCmdTarget)
ON_COMMAND(100, OnA)
ON_UPDATE_COMMAND_UI(102, OnUpdateC)
ON_UPDATE_COMMAND_UI(103, OnUpdateD)
END_MESSAGE_MAP()

struct ToolBarFixture : ::testing::Test
{
    void SetUp() override
    {
        TestApp();
        parent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 100), nullptr, 0);
    }
    RecordingWnd parent;
};

using ToolBarCtrl = ToolBarFixture;

} // namespace

TEST_F(ToolBarCtrl, LoadsButtonsImagesAndSizes)
{
    RegisterToolBarResource(500, Resource(16, 15, {100, 0, 101}));
    RegisterToolBarBitmap(500, Strip(2, 16, 15));
    CMyToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 300, 30), &parent, 1));
    EXPECT_EQ(bar.LoadToolBar(500), TRUE);
    ASSERT_EQ(bar.GetButtonCount(), 3);
    TBBUTTON b{};
    ASSERT_TRUE(bar.GetButton(0, &b));
    EXPECT_EQ(b.idCommand, 100);
    EXPECT_EQ(b.iBitmap, 0);
    EXPECT_EQ(b.fsStyle, TBSTYLE_BUTTON);
    EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
    EXPECT_EQ(b.iString, -1);
    ASSERT_TRUE(bar.GetButton(1, &b));
    EXPECT_EQ(b.fsStyle, TBSTYLE_SEP);
    EXPECT_EQ(bar.GetSeparatorWidth(1), 8);
    ASSERT_TRUE(bar.GetButton(2, &b));
    EXPECT_EQ(b.idCommand, 101);
    EXPECT_EQ(b.iBitmap, 1);
    EXPECT_EQ(bar.GetButtonSize(), CSize(23, 22));
    EXPECT_EQ(bar.GetBitmapSize(), CSize(16, 15));
    ASSERT_EQ(bar.GetImageCount(), 2);
    EXPECT_EQ(bar.GetImage(1).size(), QSize(16, 15));
    EXPECT_EQ(bar.GetImage(1).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(bar.CommandToIndex(101), 2);

    CMyToolBarCtrl flat;
    flat.Create(WS_VISIBLE | TBSTYLE_FLAT, CRect(0, 30, 300, 60), &parent, 2);
    ASSERT_TRUE(flat.LoadToolBar(500));
    EXPECT_EQ(flat.GetSeparatorWidth(1), 6);

    // Pressing a button sends its command to the parent.
    auto* widget = qobject_cast<QToolBar*>(bar.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(widget->actions().size(), 3);
    widget->actions()[2]->trigger();
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], 101u);
}

TEST_F(ToolBarCtrl, MissingOrShortResourceAddsNothing)
{
    CMyToolBarCtrl bar;
    bar.Create(WS_VISIBLE, CRect(0, 0, 300, 30), &parent, 1);
    EXPECT_EQ(bar.LoadToolBar(501), FALSE);
    EXPECT_EQ(bar.GetButtonCount(), 0);
    std::vector<uint8_t> shortIds = Resource(16, 15, {100, 101});
    shortIds[6] = 40; // claims 40 ids
    RegisterToolBarResource(502, shortIds);
    EXPECT_EQ(bar.LoadToolBar(502), FALSE);
    RegisterToolBarResource(503, {1, 0, 16});
    EXPECT_EQ(bar.LoadToolBar(503), FALSE);
    EXPECT_EQ(bar.GetButtonCount(), 0);
    // Without its bitmap the buttons come without images.
    RegisterToolBarResource(504, Resource(16, 15, {7}));
    EXPECT_EQ(bar.LoadToolBar(504), TRUE);
    EXPECT_EQ(bar.GetButtonCount(), 1);
    EXPECT_EQ(bar.GetImageCount(), 0);
    // A zero image width adds no images.
    RegisterToolBarResource(505, Resource(0, 15, {8}));
    RegisterToolBarBitmap(505, Strip(1, 16, 15));
    EXPECT_EQ(bar.LoadToolBar(505), TRUE);
    EXPECT_EQ(bar.GetImageCount(), 0);
}

TEST_F(ToolBarCtrl, CommandUpdateEnablesAndChecksButtons)
{
    RegisterToolBarResource(510, Resource(16, 15, {100, 0, 101, 102, 103}));
    RegisterToolBarBitmap(510, Strip(4, 16, 15));
    CMyToolBarCtrl bar;
    bar.Create(WS_VISIBLE, CRect(0, 0, 300, 30), &parent, 1);
    ASSERT_TRUE(bar.LoadToolBar(510));
    bar.CheckButton(103, TRUE);
    Target target;
    bar.UpdateToolBarCmdUI(&target);
    EXPECT_TRUE(bar.IsButtonEnabled(100)); // a command handler and no update handler
    EXPECT_FALSE(bar.IsButtonEnabled(101)); // neither
    EXPECT_TRUE(bar.IsButtonEnabled(102));
    EXPECT_TRUE(bar.IsButtonChecked(102));
    EXPECT_FALSE(bar.IsButtonEnabled(103));
    EXPECT_TRUE(bar.IsButtonChecked(103)); // left as it was
    auto* widget = qobject_cast<QToolBar*>(bar.GetSafeHwnd());
    EXPECT_FALSE(widget->actions()[2]->isEnabled());
    EXPECT_TRUE(widget->actions()[3]->isChecked());
    bar.UpdateToolBarCmdUI(nullptr); // nothing to ask
    CMyToolBarCtrl empty;
    empty.Create(WS_VISIBLE, CRect(0, 30, 300, 60), &parent, 2);
    empty.UpdateToolBarCmdUI(&target);
}

TEST_F(ToolBarCtrl, CommandUiObject)
{
    RegisterToolBarResource(520, Resource(16, 15, {300}));
    CMyToolBarCtrl bar;
    bar.Create(WS_VISIBLE, CRect(0, 0, 300, 30), &parent, 1);
    ASSERT_TRUE(bar.LoadToolBar(520));
    CToolCtrlCmdUI ui(300);
    ui.m_pOther = &bar;
    ui.SetCheck(2);
    EXPECT_TRUE(bar.IsButtonChecked(300));
    EXPECT_EQ(ui.m_bStateChanged, TRUE);
    ui.SetCheck(0);
    EXPECT_FALSE(bar.IsButtonChecked(300));
    ui.SetRadio(true);
    EXPECT_TRUE(bar.IsButtonChecked(300));
    ui.Enable(false);
    EXPECT_FALSE(bar.IsButtonEnabled(300));
    EXPECT_TRUE(ui.EnableChanged());
    ui.SetText("ignored");
    EXPECT_EQ(ui.GetText(), "");
}

namespace {
// Answers every tooltip request with "tip <command id>".
class TippingWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(lParam);
            if (ttt->hdr.code == TTN_NEEDTEXTA) {
                std::snprintf(ttt->szText, sizeof ttt->szText, "tip %u", unsigned(ttt->hdr.idFrom));
                ttt->lpszText = ttt->szText;
                return 0;
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST_F(ToolBarCtrl, TooltipStyleAsksTheOwnerForEachButtonsText)
{
    TippingWnd owner;
    owner.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 100), nullptr, 0);
    RegisterToolBarResource(503, Resource(16, 15, {100, 0, 101}));
    CMyToolBarCtrl tips;
    ASSERT_TRUE(tips.Create(WS_VISIBLE | TBSTYLE_TOOLTIPS, CRect(0, 0, 300, 30), &owner, 1));
    ASSERT_TRUE(tips.LoadToolBar(503));
    auto* widget = qobject_cast<QToolBar*>(tips.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(widget->actions().size(), 3);
    EXPECT_EQ(widget->actions()[0]->toolTip().toStdString(), "tip 100");
    EXPECT_EQ(widget->actions()[2]->toolTip().toStdString(), "tip 101");

    // Without the style the owner is not asked.
    CMyToolBarCtrl plain;
    ASSERT_TRUE(plain.Create(WS_VISIBLE, CRect(0, 30, 300, 60), &owner, 2));
    ASSERT_TRUE(plain.LoadToolBar(503));
    widget = qobject_cast<QToolBar*>(plain.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    EXPECT_NE(widget->actions()[0]->toolTip().toStdString(), "tip 100");
}
