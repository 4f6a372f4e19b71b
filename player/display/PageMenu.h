#pragma once
// The page's own menu bar: which popups and commands the items of a page
// make, what a chosen command does, and the Qt menu bar of the frame window.
#include <QMenuBar>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "core/MenuData.h"


class QWidget;
class TBookStruct;
class TObjectManager;

constexpr int kFirstMenuCommand = 100;
constexpr int kLastMenuCommand = 160;

struct TMenuCommand {
    int Id = -1;
    std::string Title;  // 1252
    bool Separator = false;
    bool Checked = false;
    int Menu = 0, Group = 0;
};

struct TMenuPopup {
    std::string Title;  // 1252
    std::vector<TMenuCommand> Commands;
};

// Lays out the items as popups and commands and gives every command item its
// CommandId (from 100 on); popup title items keep -1. The first radio item of
// each group starts checked.
std::vector<TMenuPopup> BuildPageMenuModel(std::vector<std::unique_ptr<TQMVMenuData>>& items);

// Queues the enabled actions of an item on the book as a chain of action keys.
void QueueMenuActions(TBookStruct& book, const TQMVMenuData& item);

// What choosing a command does: clicks the item's target button (flag 0x1) or
// queues its actions, then checks it within its radio group (flag 0x2).
// False when no item carries the id.
bool PageMenuCommand(TBookStruct& book, TObjectManager& page, int id);

// The menu bar of the frame window. Rebuilt for every page: a bar of the
// previous page is removed; a page with MenuBarOn 0 leaves none.
class TPageMenuBar {
public:
    static TPageMenuBar& Instance();
    // Builds the bar for the page on its page window's parent (or on frame).
    void Build(TObjectManager& page, QWidget* frame = nullptr);
    void Remove();
    QMenuBar* Bar() const { return bar_; }
    // Shows the checks of the items on the bar.
    void Sync();
    // Check state of a command of the bar.
    bool IsChecked(int id) const;

    // Check state of the commands, by id.
    std::vector<std::pair<int, bool>> Checks;

private:
    QPointer<QMenuBar> bar_;
};
