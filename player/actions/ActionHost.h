#pragma once
// What the action executor needs of the open book, its page objects and its
// windows. The player implements it over the book; tests over small fakes.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Action.h"
#include "core/MediaCommand.h"
#include "gdi/WinTypes.h"

using plat::TPoint;
using plat::TRect;

class QImage;
class QWidget;
class TObjectElement;

// A page object as the executor reaches it.
class TActionObject {
public:
    virtual ~TActionObject() = default;
    virtual int16_t Kind() const = 0;
    // An action button (kind 6 with a button item behind it).
    virtual bool IsButtonItem() const { return false; }
    // First point of the object's rectangle, in page coordinates.
    virtual TPoint TopLeft() const = 0;
    virtual void LButtonDown(uint32_t keys, TPoint p) = 0;
    virtual void LButtonUp(uint32_t keys, TPoint p) = 0;
    virtual void MediaCommand(TMediaCommand command, int32_t param) = 0;
    virtual void Show(bool update, bool force) = 0;
    virtual void Hide(bool erase, bool update) = 0;
    // The button's page-sequence position; null for other objects.
    virtual int32_t* SequenceIndex() { return nullptr; }
    // The page element behind it (null for fakes), for the narrow queries.
    virtual TObjectElement* Element() { return nullptr; }
};

class TActionHost {
public:
    virtual ~TActionHost() = default;

    // The action-key list and its counter.
    virtual TActionKeyList& Keys() = 0;
    // The sender id that stands for the book (no object has it).
    virtual int32_t BookSenderId() const = 0;
    // A timed message to the book.
    virtual void PostToBook(int32_t kind, int32_t param1, int32_t param2, int32_t delay, int32_t lifeTime) = 0;
    // The object with that id on the current page, or null.
    virtual TActionObject* FindObject(int32_t id) = 0;
    virtual void ResolveMediaPath(std::string& path, int16_t mode, const std::string& folder) = 0;

    // Pages (0-based indexes; previous -1 = none).
    virtual int CurrentPage() const = 0;
    virtual int PreviousPage() const = 0;
    virtual int PageCount() const = 0;
    virtual bool FindPage(int32_t pageId, int& index) const = 0;
    virtual void GoToPage(int index, bool transitions) = 0;

    // Switching the runtime file.
    virtual bool HostIsObjectWindow() const = 0;
    virtual bool FileExists(const std::string& path) const = 0;
    virtual void SetRuntimeFileName(const std::string& path) = 0;
    // Clears the pressed and focus objects and the page's tab position.
    virtual void ResetInputState() = 0;
    virtual bool LoadFile(const std::string& path) = 0;
    // Why the book would refuse the file (German, 1252); empty when it would show it.
    virtual std::string RuntimeFileRefusal(const std::string& path) const { (void)path; return {}; }
    // "Kann Datei nicht laden!" naming the file and the cause.
    virtual void ReportUnloadable(const std::string& path, const std::string& cause) { (void)path; (void)cause; }
    virtual TRect BookPageRect() const = 0;
    virtual bool HostHasFrame() const = 0;
    virtual void MoveFrame(const TRect& r) = 0;
    virtual void MoveHost(const TRect& r) = 0;
    virtual void InvalidateAndPump() = 0;

    // Ending the show.
    virtual bool DeskWindowExists() const = 0;
    // Frame out of the desk window, shown; desk window shut down.
    virtual void DetachFrameFromDesk() = 0;
    virtual bool PostQuit() = 0;

    // Messages.
    virtual std::string InfoText() const = 0;
    virtual std::string AppTitle() const = 0;
    virtual QWidget* MessageOwner() const { return nullptr; }
    // While a timed action runs, when it fell due (plat::timeGetTime's clock).
    virtual std::optional<uint32_t> ActionDueTime() const { return std::nullopt; }

    // Sound.
    virtual void StopSounds() = 0;
    virtual void SetSoundOff(bool off) = 0;

    // Filled by later parts of the player; doing nothing until then.
    virtual void OpenSearchDialog(bool keywordList, const TActionStruct& action) { (void)keywordList; (void)action; }
    virtual void MinimiseMainFrame() {}
    // A path resolved with the book's default path mode and no data folder.
    virtual void ResolveBookPath(std::string& path) { (void)path; }
    // The presentation's main window shown minimised, or normally again.
    virtual void ShowMainFrameMinimised(bool minimised) { (void)minimised; }
    // A copy of the host window's client area as it is drawn now.
    virtual QImage HostImage() const;
    // Gives the keyboard focus back to the host window.
    virtual void FocusHost() {}
};
