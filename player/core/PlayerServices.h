#pragma once
// Process-wide player state beside the current book, and the services that
// other libraries of the player fill in (the action executor, tool tips,
// transitions, page menu, search dialogs, database). Each does nothing until
// its library sets it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Action.h"
#include "gdi/WinTypes.h"

class TBookStruct;
class TObjectElement;
class TObjectManager;
class QWidget;

// The sender id that stands for the book in queued actions; no object can have it.
constexpr int32_t kBookSenderId = INT32_MIN;

// The queued actions of the book (one list for the program).
TActionKeyList& ActionKeys();

// Set while the current page has been built; objects paint only then.
bool& PagePainted();
// Sound switched off by the sound-off action.
uint8_t& SoundOff();
// Posts message (a PostedEvent) to receiver once the window it lies in has
// first been shown, at once when it has (or when receiver is a window of its
// own): the first page is built before its frame shows, and what the page
// shows over itself (its error boxes) follows the frame.
void PostOnceShown(QWidget* receiver, uint32_t message);

struct TPlayerServices {
    // Runs one action (key -1 when nothing was queued).
    std::function<void(TBookStruct& book, const TActionStruct& action, int32_t key)> ExecuteAction;

    // Tool tips over a resting mouse.
    std::function<bool()> ToolTipOpen;
    std::function<void(TBookStruct& book, TObjectElement& object, plat::TPoint screenPoint)> OpenToolTip;
    std::function<void()> CloseToolTip;

    // Page transitions: Start answers the step interval in ms (negative: none),
    // Step answers whether the transition still runs.
    std::function<int32_t(QWidget* window, uint8_t effect, int32_t durationMs)> StartTransition;
    std::function<bool()> StepTransition;
    std::function<void()> EndTransition;

    // Search dialogs around a page change.
    std::function<void()> HideSearchDialogs;
    std::function<void()> ShowSearchDialogs;
    // Code 32: the full-text search, or the keyword list.
    std::function<void(TBookStruct& book, bool keywordList, const TActionStruct& action)> OpenSearchDialog;
    // Another runtime file is being loaded, or the book closes.
    std::function<void()> BookFileChanged;

    // Page menu commands 100..160, and the frame's menu bar of a page just loaded.
    std::function<void(int id)> MenuCommand;
    std::function<void(TObjectManager& page)> BuildMenuBar;

    // Media control bars take their linked objects' lengths as range.
    std::function<void(TBookStruct& book)> UpdateMediaBars;
};
TPlayerServices& PlayerServices();
// The names of the slots still empty, in declaration order.
std::vector<std::string> EmptySlots(const TPlayerServices& services);

// The window the presentation lives in (the frame around the page window),
// and the full-screen desk window when there is one.
struct TPlayerWindows {
    QWidget* Frame = nullptr;
    QWidget* Desk = nullptr;
    // Detaches the frame from the desk window and shuts the desk window down.
    std::function<void()> CloseDesk;
};
TPlayerWindows& PlayerWindows();

// Ends the presentation: out of the desk window, then a quit request.
bool QuitPresentation(TBookStruct* book);
// The desk window when there is one, else the frame.
QWidget* GetMainFrameWindow();

// The program's title ("KAVEL FÜR WINDOWS V4.21" until an ini names another).
std::string& ApplicationTitle();
// The title the frame shows: the current book's own, else the program's.
std::string BookTitle();
// The runtime file being shown, as given (Windows form).
std::string& RuntimePath();
