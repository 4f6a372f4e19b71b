/*
 * Turns a page's flat list of menu items into popups and commands, shows them as a menu bar on the
 * frame window and carries out a chosen command. Build runs the layout first, which writes the
 * command ids into the page's own items; the bar's actions carry the same ids, and PageMenuCommand
 * finds the item again by its id. Check states live in the bar's Checks list, so a change there
 * becomes visible only once Sync has copied it to the actions.
 */
#include "display/PageMenu.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "core/ActionQueue.h"
#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/ObjectElement.h"
#include "core/ObjectManager.h"
#include "core/ObjectKind.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "sys/MenuBarKeys.h"
#include "text/QtText.h"

namespace {

// Overwrites the entry of a known id instead of adding a second one, because IsChecked stops at
// the first match.
void SetCheck(std::vector<std::pair<int, bool>>& checks, int id, bool on) {
    for (auto& c : checks)
        if (c.first == id) {
            c.second = on;
            return;
        }
    checks.push_back({id, on});
}

}  // namespace

// An item whose menu number differs from the one before becomes a popup title, not a command. Menu
// numbers 1, 1, 1, 2, 2 give two popups: the first with commands 100 and 101, the second with 102.
std::vector<TMenuPopup> BuildPageMenuModel(std::vector<std::unique_ptr<TQMVMenuData>>& items) {
    std::vector<TMenuPopup> popups;
    int nextId = kFirstMenuCommand;
    int32_t currentMenu = -2000, currentGroup = -2000;
    for (auto& item : items) {
        // Clears the id of an earlier layout, so that a title item cannot answer to a command.
        item->CommandId = -1;
        int32_t menu = 0, group = 0;
        ParseMenuGroup(*item, menu, group);
        // An item of menu -2000 before any popup would have none to go to: it opens one.
        if (menu != currentMenu || popups.empty()) {
            popups.push_back({item->Title, {}});
            currentMenu = menu;
            continue;
        }
        TMenuCommand c;
        c.Title = item->Title;
        c.Separator = item->Flags & kMenuSeparator;
        c.Menu = menu;
        c.Group = group;
        // Only the item that opens a run of one group number can start checked; radio items later
        // in the run start unchecked.
        if (group != currentGroup) {
            currentGroup = group;
            if (item->Flags & kMenuRadio) c.Checked = true;
        }
        // Separators use up an id too, though they are never connected to a command.
        c.Id = nextId++;
        item->CommandId = c.Id;
        popups.back().Commands.push_back(c);
    }
    return popups;
}

void QueueMenuActions(TBookStruct& book, const TQMVMenuData& item) {
    QueueActionList(ActionKeys(), item.Actions, kBookSenderId, TNextKeyRule::ByLastQueued,
                    [&book](int32_t key, const TActionStruct& action) {
                        book.Post(BookEvent::ActionDue, action.StartDelay, kActionKeyLifeTime, key);
                    });
}

bool PageMenuCommand(TBookStruct& book, TObjectManager& page, int id) {
    TQMVMenuData* picked = nullptr;
    for (auto& item : page.MenuItems)
        if (item->CommandId == id) {
            picked = item.get();
            break;
        }
    if (!picked) return false;
    // A target that is missing or no button makes the command do nothing, yet the id was found and
    // the answer is still true.
    if (picked->Flags & kMenuClicksTarget) {
        TObjectElement* target = page.FindObject(picked->TargetId);
        if (target && target->Kind() == ObjectKind::Button) {
            target->LButtonDown(0, {0, 0});
            const TRect& r = target->Info.Geometry.Rect;
            target->LButtonUp(0, {r.left, r.top});
        }
    } else {
        QueueMenuActions(book, *picked);
    }
    if (picked->Flags & kMenuRadio) {
        int32_t menu = 0, group = 0;
        ParseMenuGroup(*picked, menu, group);
        TPageMenuBar& bar = TPageMenuBar::Instance();
        for (auto& item : page.MenuItems) {
            if (item->Flags & kMenuSeparator || item->CommandId == -1) continue;
            int32_t m = 0, g = 0;
            ParseMenuGroup(*item, m, g);
            // Sets the whole group, not just the picked item, so that the command checked before
            // loses its mark.
            if (m == menu && g == group) SetCheck(bar.Checks, item->CommandId, item->CommandId == id);
        }
        bar.Sync();
    }
    return true;
}

TPageMenuBar& TPageMenuBar::Instance() {
    static TPageMenuBar bar;
    return bar;
}

void TPageMenuBar::Remove() {
    if (bar_) {
        // The layout lets go of the bar first, and only if it still holds this one.
        if (QWidget* frame = bar_->parentWidget())
            if (frame->layout() && frame->layout()->menuBar() == bar_) frame->layout()->setMenuBar(nullptr);
        // Later, not now: the bar may be the sender of the command being handled.
        bar_->hide();
        bar_->deleteLater();
        bar_ = nullptr;
    }
    Checks.clear();
}

void TPageMenuBar::Build(TObjectManager& page, QWidget* frame) {
    if (!frame && page.PageWindow) frame = page.PageWindow->parentWidget();
    Remove();
    std::vector<TMenuPopup> popups = BuildPageMenuModel(page.MenuItems);
    // Comes after the layout on purpose: the items get their command ids even when no bar is
    // shown.
    if (!page.MenuBarOn || !frame) return;
    auto* bar = new QMenuBar(frame);
    bar->setObjectName("PageMenuBar");
    for (const TMenuPopup& p : popups) {
        QMenu* menu = bar->addMenu(plat::FromCp1252(p.Title));
        for (const TMenuCommand& c : p.Commands) {
            SetCheck(Checks, c.Id, c.Checked);
            QAction* a = c.Separator ? menu->addSeparator() : menu->addAction(plat::FromCp1252(c.Title));
            a->setData(c.Id);
            if (c.Separator) continue;
            // The host passes only commands 100 to 160 on to the page.
            if (c.Id > kLastMenuCommand) continue;
            const int id = c.Id;
            // The action is also the connection's context, so the connection ends with it; the id
            // is captured by value because the loop variables are gone by then.
            QObject::connect(a, &QAction::triggered, a, [id] {
                if (PlayerServices().MenuCommand) PlayerServices().MenuCommand(id);
            });
        }
    }
    if (frame->layout())
        frame->layout()->setMenuBar(bar);
    else
        bar->setGeometry(0, 0, frame->width(), bar->sizeHint().height());
    // F10 also reaches the page as a key, as Windows passes it on before it selects the bar.
    plat::GiveMenuBarWindowsKeys(bar);
    bar->show();
    // The frame owns the bar. The guarded pointer turns null if the frame is destroyed first.
    bar_ = bar;
    Sync();
}

void TPageMenuBar::Sync() {
    if (!bar_) return;
    for (QAction* top : bar_->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const bool on = IsChecked(a->data().toInt());
            // Only checked commands show as checkable, so a plain command never toggles itself.
            a->setCheckable(on);
            // Must follow setCheckable, since a QAction that is not checkable ignores
            // setChecked(true).
            a->setChecked(on);
        }
    }
}

bool TPageMenuBar::IsChecked(int id) const {
    for (const auto& c : Checks)
        if (c.first == id) return c.second;
    return false;
}
