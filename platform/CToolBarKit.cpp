/*
 * Manages a frame's user toolbars, keyboard shortcuts and tear-off menu ids, and saves and
 * restores them. The menu bar is flattened into a command list on which the shortcut tables are
 * built, so Bind() has to come before shortcuts are loaded. User toolbars live in reserved slots
 * with consecutive ids: an edit changes the slot's button list, Rebuild() makes the bar's actions
 * from that list, and UpdateButtons() refreshes their states at idle time. LoadState() fills
 * reserved slots, so ReserveUserToolbars() must run first.
 */
#include "platform/CToolBarKit.h"

#include <algorithm>
#include <charconv>
#include <set>

#include <QAction>
#include <QImageReader>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include "platform/CSettingsStore.h"
#include "platform/IdleWork.h"

namespace {
constexpr int kMaxNameLength = 64;
constexpr size_t kMaxButtons = 200;
constexpr size_t kMaxLayoutBytes = 64 * 1024;
constexpr int kImageWidth = 16;
constexpr QRgb kImageBackground = 0xFFC0C0C0;

std::string PlainText(const QString& text)
{
    // "&&" stands for one '&'; a single '&' marks the mnemonic.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // The character after '&' is copied whatever it is: "&File" gives "File" and "R&&D" gives
        // "R&D". A lone '&' at the end is dropped.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            out += text[i];
        } else if (text[i] != '&') {
            out += text[i];
        }
    }
    return out.toStdString();
}

void CollectFrom(QMenu* menu, const std::string& category, std::vector<SMenuCommand>& out, std::set<UINT>& seen,
                 int depth)
{
    // The depth bound ends the walk even if submenus contain each other.
    if (!menu || depth > 16)
        return;
    for (QAction* a : menu->actions()) {
        // Hidden entries (user toolbars that do not exist) are not commands.
        if (a->isSeparator() || !a->isVisible())
            continue;
        // A submenu is not a command itself; its entries keep the category of the top-level menu.
        if (a->menu()) {
            CollectFrom(a->menu(), category, out, seen, depth + 1);
            continue;
        }
        bool ok = false;
        UINT id = a->data().toUInt(&ok);
        // Entries without a numeric id are left out, and a command found in several places is
        // listed once, under the first category that reaches it.
        if (!ok || id == 0 || !seen.insert(id).second)
            continue;
        out.push_back({id, PlainText(a->text()), category});
    }
}

// Searches depth first and returns the first match. Unlike CollectFrom() it also looks at hidden
// entries. An id of 0 would match an entry without data, so callers must pass a real id.
QAction* FindMenuAction(QMenu* menu, UINT id, int depth)
{
    if (!menu || depth > 16)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = FindMenuAction(a->menu(), id, depth + 1))
                return found;
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}

// A user-given name: control characters become blanks, the ends are
// trimmed, the length is bounded.
std::string CleanName(const std::string& name)
{
    std::string out;
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // turn into blanks. Replacing line feeds also keeps a name on one line of the saved toolbar
    // text.
    for (unsigned char c : name)
        out += (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    size_t b = out.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    size_t e = out.find_last_not_of(' ');
    out = out.substr(b, e - b + 1);
    if (out.size() > size_t(kMaxNameLength)) {
        // Never cut inside a UTF-8 sequence: the cut goes before the
        // sequence's lead byte.
        size_t cut = size_t(kMaxNameLength);
        // The limit counts bytes, not characters. If a two-byte letter occupies bytes 63 and 64,
        // byte 64 is a continuation byte, so the cut moves back to 63 and the whole letter goes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

bool ParseInt(std::string_view text, long long lo, long long hi, long long& value)
{
    if (text.empty())
        return false;
    // The whole text must be a number: "12a" fails because parsing stops at the 'a', and an
    // overflow is an error. A number outside lo to hi is still written to value, so use it only
    // when the answer is true.
    auto [p, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    return err == std::errc() && p == text.data() + text.size() && value >= lo && value <= hi;
}

std::vector<std::string_view> Split(std::string_view text, char sep)
{
    // There is at least one part, and empty parts are kept: "" gives one and "a,,b" gives three.
    // The parts are views into the text, which has to outlive them.
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (true) {
        size_t end = text.find(sep, pos);
        parts.push_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return parts;
}

// One key combination, or an empty sequence when the text names none.
QKeySequence FirstChord(const QKeySequence& key)
{
    // Emptiness is tested before key[0] is read. A sequence of several chords keeps only its
    // first.
    if (key.isEmpty() || key[0].key() == Qt::Key_unknown || key[0].toCombined() == 0)
        return {};
    return QKeySequence(key[0]);
}
} // namespace

std::vector<SMenuCommand> CollectMenuCommands(QMenuBar* bar)
{
    std::vector<SMenuCommand> out;
    if (!bar)
        return out;
    // One set serves the whole bar, so ids stay unique across the top-level menus too.
    std::set<UINT> seen;
    for (QAction* top : bar->actions())
        if (top->menu())
            CollectFrom(top->menu(), PlainText(top->text()), out, seen, 0);
    return out;
}

// ---- keyboard shortcuts

void CKeyboardShortcuts::Bind(QMenuBar* bar)
{
    mCommands = CollectMenuCommands(bar);
    mActions.clear();
    mDefaults.clear();
    mCurrent.clear();
    if (!bar)
        return;
    for (const SMenuCommand& c : mCommands) {
        QAction* action = nullptr;
        for (QAction* top : bar->actions())
            if (!action && top->menu())
                action = FindMenuAction(top->menu(), c.id, 0);
        if (!action)
            continue;
        mActions[c.id] = action;
        // The action's present shortcut counts as the default, so bind before user keys are
        // applied; binding again afterwards would take those keys for defaults.
        mDefaults[c.id] = FirstChord(action->shortcut());
        mCurrent[c.id] = mDefaults[c.id];
    }
}

QKeySequence CKeyboardShortcuts::Get(UINT id) const
{
    auto it = mCurrent.find(id);
    return it == mCurrent.end() ? QKeySequence() : it->second;
}

QKeySequence CKeyboardShortcuts::Default(UINT id) const
{
    auto it = mDefaults.find(id);
    return it == mDefaults.end() ? QKeySequence() : it->second;
}

UINT CKeyboardShortcuts::FindOwner(const QKeySequence& key) const
{
    QKeySequence k = FirstChord(key);
    if (k.isEmpty())
        return 0;
    // Answering 0 for a free key is unambiguous, because commands with id 0 are never collected.
    for (const auto& [id, current] : mCurrent)
        if (current == k)
            return id;
    return 0;
}

void CKeyboardShortcuts::Apply(UINT id)
{
    auto it = mActions.find(id);
    if (it != mActions.end() && it->second)
        it->second->setShortcut(Get(id));
}

CKeyboardShortcuts::Result CKeyboardShortcuts::Assign(UINT id, const QKeySequence& key, UINT* owner)
{
    if (owner)
        *owner = 0;
    if (!HasCommand(id))
        return Result::Unknown;
    QKeySequence k = FirstChord(key);
    if (k.isEmpty())
        return Result::Invalid;
    UINT current = FindOwner(k);
    if (current == id)
        return Result::Ok;
    // A key in use is not taken over. The caller learns the owner and can Remove() its key before
    // trying again.
    if (current != 0) {
        if (owner)
            *owner = current;
        return Result::Used;
    }
    mCurrent[id] = k;
    Apply(id);
    return Result::Ok;
}

void CKeyboardShortcuts::Remove(UINT id)
{
    if (!HasCommand(id))
        return;
    // The command stays in the table with an empty key, so that Serialize() can save the removal
    // as "id=" if the default was not empty.
    mCurrent[id] = QKeySequence();
    Apply(id);
}

void CKeyboardShortcuts::ResetAll()
{
    for (auto& [id, key] : mCurrent) {
        key = mDefaults[id];
        Apply(id);
    }
}

std::string CKeyboardShortcuts::Serialize() const
{
    std::string out;
    for (const SMenuCommand& c : mCommands) {
        // Only differences from the defaults are saved, so an untouched command follows its
        // default if that changes later.
        if (!HasCommand(c.id) || Get(c.id) == Default(c.id))
            continue;
        // The portable form does not depend on the user's language, for example "100=Ctrl+K".
        out += std::to_string(c.id) + "=" + Get(c.id).toString(QKeySequence::PortableText).toStdString() + "\n";
    }
    return out;
}

int CKeyboardShortcuts::Parse(const std::string& text)
{
    // Work on a copy, so that a refused text changes nothing. Commands the text does not name keep
    // their present keys.
    std::map<UINT, QKeySequence> table = mCurrent;
    int read = 0;
    for (std::string_view line : Split(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only the first '=' separates, so "100=Ctrl+=" still reads as command 100 with the key
        // Ctrl+=.
        size_t eq = line.find('=');
        long long id = 0;
        if (eq == std::string_view::npos || !ParseInt(line.substr(0, eq), 1, 0xFFFF, id) || !HasCommand(UINT(id)))
            continue;
        std::string_view keyText = line.substr(eq + 1);
        QKeySequence key;
        // Nothing after the '=' means the command has no key; a text that names no key skips the
        // line instead.
        if (!keyText.empty()) {
            key = FirstChord(QKeySequence::fromString(QString::fromUtf8(keyText.data(), qsizetype(keyText.size())),
                                                      QKeySequence::PortableText));
            if (key.isEmpty())
                continue;
        }
        table[UINT(id)] = key;
        ++read;
    }
    // A table that gives one key to two commands is not used at all.
    std::set<int> keys;
    // The test runs after all lines are read, so two commands may swap keys. It also covers
    // commands the text did not mention.
    for (const auto& [id, key] : table)
        if (!key.isEmpty() && !keys.insert(key[0].toCombined()).second)
            return -1;
    mCurrent = std::move(table);
    for (const auto& [id, key] : mCurrent)
        Apply(id);
    return read;
}

// ---- the kit

CToolBarKit::CToolBarKit(CMDIFrameWnd* frame) : mFrame(frame) { CContextMenuManager::SetCurrent(&mContextMenus); }

CToolBarKit::~CToolBarKit()
{
    // Another kit may have installed its own manager since, and that one must stay.
    if (CContextMenuManager::Current() == &mContextMenus)
        CContextMenuManager::SetCurrent(nullptr);
    Shutdown();
}

// The idle callback registered with this object captures the kit, so the object must go before the
// kit does.
void CToolBarKit::Shutdown() { delete mIdle.data(); }

void CToolBarKit::AddToolbar(const std::string& name, UINT barId)
{
    int area = int(Qt::TopToolBarArea);
    QToolBar* bar = mFrame->GetToolBar(barId);
    // The area at this moment becomes the home that ResetToolbar() returns to, so list a bar after
    // docking it and before LoadState() moves it.
    if (bar && mFrame->MainWindow())
        area = int(mFrame->MainWindow()->toolBarArea(bar));
    mListed.push_back({name, barId, area});
}

void CToolBarKit::ReserveUserToolbars(UINT firstId, int count)
{
    // The main window owns the bars, so refilling the slots alone would leave the old ones on
    // screen.
    for (int i = 0; i < int(mUser.size()); ++i)
        delete mUser[size_t(i)].bar.data();
    mFirstUserId = firstId;
    mUser.assign(size_t(std::max(count, 0)), SUserBar{});
    // The idle object is made once, however often slots are reserved.
    if (!mIdle && mFrame->MainWindow()) {
        // The user toolbars' buttons take their states at idle time.
        mIdle = new QObject(mFrame->MainWindow());
        IdleWork::Add(mIdle, [this]() { UpdateButtons(); });
    }
}

UINT CToolBarKit::UserToolbarId(int number) const
{
    return number >= 0 && number < int(mUser.size()) ? mFirstUserId + UINT(number) : 0;
}

int CToolBarKit::UserToolbarNumber(UINT id) const
{
    // The lower bound is tested before subtracting, since an unsigned difference would wrap. With
    // a first id of 500 and 10 slots, 503 is number 3 and 510 is refused.
    if (mUser.empty() || id < mFirstUserId || id - mFirstUserId >= mUser.size())
        return -1;
    return int(id - mFirstUserId);
}

QToolBar* CToolBarKit::GetUserToolbar(int number) const
{
    if (number < 0 || number >= int(mUser.size()))
        return nullptr;
    return mUser[size_t(number)].bar.data();
}

QToolBar* CToolBarKit::GetBar(UINT id) const
{
    // An id in the reserved block is not looked up in the frame, so an empty slot gives null.
    int n = UserToolbarNumber(id);
    return n >= 0 ? GetUserToolbar(n) : mFrame->GetToolBar(id);
}

std::vector<UINT> CToolBarKit::ExistingUserToolbars() const
{
    std::vector<UINT> ids;
    for (int i = 0; i < int(mUser.size()); ++i)
        if (mUser[size_t(i)].bar)
            ids.push_back(UserToolbarId(i));
    return ids;
}

CToolBarKit::SUserBar* CToolBarKit::FindUser(UINT id)
{
    int n = UserToolbarNumber(id);
    // Null means either a foreign id or an empty slot. The pointer goes into mUser and is invalid
    // once slots are reserved again.
    return n >= 0 && mUser[size_t(n)].bar ? &mUser[size_t(n)] : nullptr;
}

const CToolBarKit::SUserBar* CToolBarKit::FindUser(UINT id) const
{
    int n = UserToolbarNumber(id);
    return n >= 0 && mUser[size_t(n)].bar ? &mUser[size_t(n)] : nullptr;
}

QToolBar* CToolBarKit::MakeBar(UINT id, const std::string& name)
{
    QMainWindow* window = mFrame->MainWindow();
    if (!window)
        return nullptr;
    auto* bar = new QToolBar(QString::fromStdString(name), window);
    // QMainWindow matches saved layouts by object name, so this name must stay the same for a
    // given id between runs.
    bar->setObjectName(QStringLiteral("UserToolbar-%1").arg(id));
    bar->setIconSize(QSize(16, 16));
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

UINT CToolBarKit::CreateUserToolbar(const std::string& name)
{
    std::string clean = CleanName(name);
    if (clean.empty())
        return 0;
    // The first empty slot is taken, so a deleted toolbar's id is used again. With no slot free
    // the answer is 0.
    for (int i = 0; i < int(mUser.size()); ++i) {
        SUserBar& u = mUser[size_t(i)];
        if (u.bar)
            continue;
        UINT id = UserToolbarId(i);
        QToolBar* bar = MakeBar(id, clean);
        if (!bar)
            return 0;
        u.bar = bar;
        u.name = clean;
        u.buttons.clear();
        bar->setVisible(true);
        return id;
    }
    return 0;
}

bool CToolBarKit::DeleteUserToolbar(UINT id)
{
    SUserBar* u = FindUser(id);
    if (!u)
        return false;
    if (QMainWindow* window = mFrame->MainWindow())
        window->removeToolBar(u->bar);
    delete u->bar.data();
    *u = SUserBar{};
    return true;
}

bool CToolBarKit::RenameUserToolbar(UINT id, const std::string& name)
{
    SUserBar* u = FindUser(id);
    std::string clean = CleanName(name);
    if (!u || clean.empty())
        return false;
    u->name = clean;
    // Only the title changes; the object name stays tied to the id, so saved layouts still fit.
    u->bar->setWindowTitle(QString::fromStdString(clean));
    return true;
}

std::string CToolBarKit::GetToolbarName(UINT id) const
{
    if (const SUserBar* u = FindUser(id))
        return u->name;
    for (const SListedBar& b : mListed)
        if (b.id == id)
            return b.name;
    return {};
}

bool CToolBarKit::ToggleUserToolbar(int number)
{
    QToolBar* bar = GetUserToolbar(number);
    if (!bar)
        return false;
    // isHidden() reads the bar's own flag, whereas isVisible() would also be false while the main
    // window is not shown.
    bar->setVisible(bar->isHidden());
    return true;
}

std::vector<CToolBarKit::SButton> CToolBarKit::GetButtons(UINT barId) const
{
    if (const SUserBar* u = FindUser(barId))
        return u->buttons;
    // A built-in toolbar: its buttons as the bar holds them.
    std::vector<SButton> buttons;
    // A reserved id without a toolbar ends here with an empty list.
    if (UserToolbarNumber(barId) >= 0)
        return buttons;
    if (QToolBar* bar = mFrame ? mFrame->GetToolBar(barId) : nullptr)
        for (QAction* a : bar->actions())
            buttons.push_back(SButton{a->isSeparator() ? 0u : a->data().toUInt(), -1});
    return buttons;
}

bool CToolBarKit::InsertButton(UINT barId, UINT command, int index, int image)
{
    SUserBar* u = FindUser(barId);
    if (!u || u->buttons.size() >= kMaxButtons)
        return false;
    // An index out of range, negative ones included, appends.
    if (index < 0 || size_t(index) > u->buttons.size())
        index = int(u->buttons.size());
    // Command 0 is a separator and carries no image. A bad image number falls back to -1 here,
    // while SetButtonImage() refuses it.
    if (command == 0 || image < -1 || image >= kMaxUserImages)
        image = -1;
    u->buttons.insert(u->buttons.begin() + index, SButton{command, image});
    Rebuild(barId);
    return true;
}

bool CToolBarKit::RemoveButton(UINT barId, int index)
{
    SUserBar* u = FindUser(barId);
    if (!u || index < 0 || size_t(index) >= u->buttons.size())
        return false;
    u->buttons.erase(u->buttons.begin() + index);
    Rebuild(barId);
    return true;
}

bool CToolBarKit::SetButtonImage(UINT barId, int index, int image)
{
    SUserBar* u = FindUser(barId);
    if (!u || index < 0 || size_t(index) >= u->buttons.size() || u->buttons[size_t(index)].command == 0)
        return false;
    if (image < -1 || image >= kMaxUserImages)
        return false;
    u->buttons[size_t(index)].image = image;
    Rebuild(barId);
    return true;
}

bool CToolBarKit::ResetToolbar(UINT barId)
{
    if (SUserBar* u = FindUser(barId)) {
        u->buttons.clear();
        Rebuild(barId);
        return true;
    }
    for (const SListedBar& b : mListed) {
        if (b.id != barId)
            continue;
        QToolBar* bar = mFrame->GetToolBar(barId);
        QMainWindow* window = mFrame->MainWindow();
        if (!bar || !window)
            return false;
        // For a bar the window already manages, addToolBar() only moves it. The buttons of a
        // listed bar are left as they are.
        window->addToolBar(Qt::ToolBarArea(b.homeArea), bar);
        bar->setVisible(true);
        return true;
    }
    return false;
}

void CToolBarKit::Rebuild(UINT id)
{
    SUserBar* u = FindUser(id);
    if (!u)
        return;
    QToolBar* bar = u->bar;
    // actions() returns a copy of the list, so removing during the loop is fine. Only actions the
    // bar owns are deleted; others are just taken off.
    for (QAction* a : bar->actions()) {
        bar->removeAction(a);
        if (a->parent() == bar)
            delete a;
    }
    for (const SButton& b : u->buttons) {
        if (b.command == 0) {
            bar->addSeparator();
            continue;
        }
        // Each button gets an action of its own, so a user image on it leaves the menu entry's
        // icon alone.
        auto* a = new QAction(bar);
        a->setData(b.command);
        QAction* model = mFrame->FindAction(b.command);
        // A command without a menu action shows its number as text.
        QString text = model ? QString::fromStdString(PlainText(model->text())) : QString::number(b.command);
        a->setText(text);
        a->setToolTip(text);
        // A saved image number may lie beyond the strip that was loaded; such a button uses the
        // menu's icon, if there is one.
        if (b.image >= 0 && size_t(b.image) < mImages.size())
            a->setIcon(mImages[size_t(b.image)]);
        else if (model)
            a->setIcon(model->icon());
        // Copied for the lambda, because b refers to a list element that later edits may move or
        // erase.
        UINT cmd = b.command;
        QObject::connect(a, &QAction::triggered, mFrame->Context(), [this, cmd]() { mFrame->OnCommand(cmd); });
        bar->addAction(a);
    }
    UpdateButtons();
}

void CToolBarKit::UpdateButtons()
{
    for (SUserBar& u : mUser) {
        if (!u.bar)
            continue;
        for (QAction* a : u.bar->actions()) {
            if (a->isSeparator())
                continue;
            UINT id = a->data().toUInt();
            CActionCmdUI ui(a, id);
            // An update handler sets the state itself. Without one, the button is enabled exactly
            // when a probe finds someone who handles the command.
            if (!mFrame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui))
                a->setEnabled(mFrame->OnCmdMsg(id, CN_PROBE, nullptr));
        }
    }
}

int CToolBarKit::LoadUserImages(const std::filesystem::path& file)
{
    // The old images go even if loading then fails. Existing buttons keep their icons until the
    // next Rebuild(), so load the strip before LoadState().
    mImages.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return 0;
    QImageReader reader(QString::fromStdString(file.string()));
    // The size is checked from the header, so an oversized picture is refused before it is
    // decoded.
    QSize size = reader.size();
    if (!size.isValid() || size.width() < kImageWidth || size.height() < 1 || size.height() > 256 ||
        size.width() > kImageWidth * kMaxUserImages)
        return 0;
    QImage strip = reader.read();
    if (strip.isNull() || strip.size() != size)
        return 0;
    // In this format a pixel is one QRgb value with alpha, so it can be compared with the
    // background colour and set to 0, fully transparent.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if (row[x] == kImageBackground)
                row[x] = 0;
    }
    // Only whole images count: a strip 40 wide gives those at 0 and 16, and the last 8 columns are
    // ignored.
    for (int x = 0; x + kImageWidth <= strip.width(); x += kImageWidth)
        mImages.emplace_back(QPixmap::fromImage(strip.copy(x, 0, kImageWidth, strip.height())));
    return int(mImages.size());
}

void CToolBarKit::FillUserToolbarEntries(QMenu* menu, UINT firstCommand) const
{
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        UINT cmd = a->data().toUInt();
        // Ten consecutive commands stand for slots 0 to 9; the lower bound is tested first because
        // the difference is unsigned.
        if (a->isSeparator() || cmd < firstCommand || cmd - firstCommand >= 10)
            continue;
        int n = int(cmd - firstCommand);
        const SUserBar* u = n < int(mUser.size()) && mUser[size_t(n)].bar ? &mUser[size_t(n)] : nullptr;
        // Hiding the entry of an empty slot also keeps it out of CollectMenuCommands(). In a shown
        // name '&' is doubled, or it would mark a mnemonic.
        a->setVisible(u != nullptr);
        if (u)
            a->setText(QString::fromStdString(u->name).replace('&', QStringLiteral("&&")));
    }
}

// ---- saving and restoring

void CToolBarKit::SaveState(CSettingsStore& store, const std::string& section) const
{
    for (int i = 0; i < int(mUser.size()); ++i) {
        const SUserBar& u = mUser[size_t(i)];
        std::string name = "UserToolbar-" + std::to_string(UserToolbarId(i));
        if (!u.bar) {
            // Otherwise a deleted toolbar would come back at the next load.
            store.DeleteValue(section, name);
            continue;
        }
        // Three lines: name, visibility, buttons. A third line of "100:2,0,200" means command 100
        // with image 2, a separator, and command 200 without an image.
        std::string value = u.name + "\n" + (u.bar->isHidden() ? "0" : "1") + "\n";
        for (size_t b = 0; b < u.buttons.size(); ++b) {
            if (b)
                value += ",";
            value += std::to_string(u.buttons[b].command);
            if (u.buttons[b].image >= 0)
                value += ":" + std::to_string(u.buttons[b].image);
        }
        store.WriteString(section, name, value);
    }
    std::vector<UINT> bars;
    for (const SListedBar& b : mListed)
        bars.push_back(b.id);
    if (mStatusBarId)
        bars.push_back(mStatusBarId);
    for (UINT id : bars)
        if (id == mStatusBarId || mFrame->GetToolBar(id))
            store.WriteInt(section, "BarVisible-" + std::to_string(id), mFrame->IsControlBarVisible(id) ? 1 : 0);
    if (QMainWindow* window = mFrame->MainWindow()) {
        // The version number must equal the one given to restoreState(), or Qt rejects the layout.
        QByteArray layout = window->saveState(1);
        store.WriteBinary(section, "BarLayout", layout.constData(), size_t(layout.size()));
    }
    mTools.SaveState(store, section);
    std::string keys = mShortcuts.Serialize();
    // No differences from the defaults: an old entry must go, or it would bring back keys the user
    // has reset.
    if (keys.empty())
        store.DeleteValue(section, "Shortcuts");
    else
        store.WriteString(section, "Shortcuts", keys);
}

void CToolBarKit::LoadState(const CSettingsStore& store, const std::string& section)
{
    // Visibility is collected here and applied after the layout is restored, because
    // restoreState() sets it as well.
    std::vector<bool> userVisible(mUser.size(), true);
    for (int i = 0; i < int(mUser.size()); ++i) {
        UINT id = UserToolbarId(i);
        auto value = store.GetString(section, "UserToolbar-" + std::to_string(id));
        if (!value)
            continue;
        std::vector<std::string_view> lines = Split(*value, '\n');
        // Any malformed part rejects the whole entry, and the slot stays as it was. An empty
        // button line still counts as the third part.
        if (lines.size() != 3)
            continue;
        std::string name = CleanName(std::string(lines[0]));
        long long visible = 0;
        if (name.empty() || !ParseInt(lines[1], 0, 1, visible))
            continue;
        std::vector<SButton> buttons;
        bool ok = true;
        if (!lines[2].empty()) {
            std::vector<std::string_view> items = Split(lines[2], ',');
            ok = items.size() <= kMaxButtons;
            for (size_t k = 0; ok && k < items.size(); ++k) {
                std::string_view item = items[k];
                size_t colon = item.find(':');
                long long cmd = 0, image = -1;
                // Without a colon the whole item is the command. "0:3" is refused, since a
                // separator has no image.
                ok = ParseInt(item.substr(0, colon), 0, 0xFFFF, cmd) &&
                     (colon == std::string_view::npos ||
                      (cmd != 0 && ParseInt(item.substr(colon + 1), 0, kMaxUserImages - 1, image)));
                if (ok)
                    buttons.push_back({UINT(cmd), int(image)});
            }
        }
        if (!ok)
            continue;
        // The slot's present toolbar is deleted only once the entry has parsed completely.
        DeleteUserToolbar(id);
        QToolBar* bar = MakeBar(id, name);
        if (!bar)
            continue;
        SUserBar& u = mUser[size_t(i)];
        u.bar = bar;
        u.name = name;
        u.buttons = std::move(buttons);
        userVisible[size_t(i)] = visible != 0;
        Rebuild(id);
    }
    // Comes after the user bars are made, because the layout can only place bars that already
    // exist.
    if (auto layout = store.GetBinary(section, "BarLayout"); layout && layout->size() <= kMaxLayoutBytes)
        if (QMainWindow* window = mFrame->MainWindow())
            window->restoreState(QByteArray(reinterpret_cast<const char*>(layout->data()), qsizetype(layout->size())),
                                 1);
    for (int i = 0; i < int(mUser.size()); ++i)
        if (QToolBar* bar = GetUserToolbar(i))
            bar->setVisible(userVisible[size_t(i)]);
    std::vector<UINT> bars;
    for (const SListedBar& b : mListed)
        bars.push_back(b.id);
    if (mStatusBarId)
        bars.push_back(mStatusBarId);
    for (UINT id : bars) {
        auto visible = store.GetInt(section, "BarVisible-" + std::to_string(id));
        // Other numbers are ignored and leave the bar as the layout put it.
        if (visible && (*visible == 0 || *visible == 1))
            mFrame->ShowControlBar(id, *visible == 1);
    }
    if (auto keys = store.GetString(section, "Shortcuts"))
        mShortcuts.Parse(*keys);
    mTools.LoadState(store, section);
    UserToolsChanged();
}

// ---- tear-off menus

namespace {
constexpr const char* kTearOffProperty = "pmTearOffId";
}

void CToolBarKit::EnableTearOffMenus(UINT firstId, UINT lastId)
{
    // An id of 0 or a reversed range clears both ends.
    if (firstId == 0 || lastId < firstId)
        firstId = lastId = 0;
    mTearOffFirst = firstId;
    mTearOffLast = lastId;
}

bool CToolBarKit::SetMenuTearOffId(QMenu* menu, UINT id)
{
    // Ids are accepted only inside the range given to EnableTearOffMenus(), so that call comes
    // first.
    if (!menu || !TearOffEnabled() || id < mTearOffFirst || id > mTearOffLast)
        return false;
    menu->setProperty(kTearOffProperty, id);
    menu->setTearOffEnabled(true);
    return true;
}

void CToolBarKit::UserToolsChanged()
{
    // Buttons copy text and icon from their commands' actions in Rebuild(), so changed tools show
    // only after building again.
    for (UINT id : ExistingUserToolbars())
        Rebuild(id);
    if (mToolsChanged)
        mToolsChanged();
}

UINT CToolBarKit::MenuTearOffId(const QMenu* menu)
{
    // A menu that was given no id has no such property, which reads as 0.
    return menu ? menu->property(kTearOffProperty).toUInt() : 0;
}
