#pragma once
// Base class of every page object: its stored properties, its data record and
// the operations the page manager reaches every kind through. Loading needs
// the part here; drawing, input and media operations join in this class.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/MediaCommand.h"
#include "core/ObjectInfo.h"

class TObjectWindow;
class QWidget;
struct TObjectDrawInfo;
namespace plat { class TDC; }

class TObjectElement {
public:
    // data may be null: the kind's default data record is made then.
    TObjectElement(TObjectWindow* pageWindow, const TObjectInfo& info, TData* data);
    TObjectElement(const TObjectElement&) = delete;
    TObjectElement& operator=(const TObjectElement&) = delete;
    QMV_CACHED_OBJECT_STORAGE

    // The object's own child window of the page window, or null.
    virtual QWidget* ChildWidget() const { return nullptr; }
    // The child window's height for an object rectangle of height h.
    virtual int ChildHeight(int h) const { return h; }
    virtual uintptr_t GetHandle() const { return reinterpret_cast<uintptr_t>(ChildWidget()); }
    virtual const char* GetName() const { return Name.c_str(); }
    // Takes d over; null resets the current record in place.
    virtual void SetData(TData* d);
    virtual void CopyData(const TData* d);
    virtual ~TObjectElement();
    virtual void Show(bool update, bool force);
    virtual void Hide(bool erase, bool update);
    virtual void Redraw(bool erase);
    virtual uintptr_t CtlColor(int controlType) { (void)controlType; return 0; }
    virtual void LButtonDown(uint32_t keys, TPoint p) { (void)keys; (void)p; }
    virtual void LButtonUp(uint32_t keys, TPoint p) { (void)keys; (void)p; }
    virtual void LButtonDblClk(uint32_t keys, TPoint p) { (void)keys; (void)p; }
    virtual void MouseMove(uint32_t keys, TPoint p);
    virtual void MouseLeave(uint32_t keys, TPoint p) { (void)keys; (void)p; }
    // While true, the object on which the button went down gets every mouse
    // move, wherever the pointer is (a scroll bar's thumb or arrow held).
    virtual bool HoldsMouse() const { return false; }
    virtual void KeyDown(int key, int repeat, uint32_t flags) { (void)key; (void)repeat; (void)flags; }
    virtual bool SysKeyDown(int key, int repeat, uint32_t flags) { (void)key; (void)repeat; (void)flags; return false; }
    virtual void KeyUp(int key, int repeat, uint32_t flags) { (void)key; (void)repeat; (void)flags; }
    virtual void Char(int ch, int repeat, uint32_t flags) { (void)ch; (void)repeat; (void)flags; }
    virtual void Paint(const TObjectDrawInfo& info);
    virtual void Timer(int id) { (void)id; }
    virtual void KillFocus(QWidget* next) { (void)next; }
    virtual void MediaCommand(TMediaCommand command, int32_t param) { (void)command; (void)param; }
    virtual int32_t GetLength() { return 0; }
    virtual int32_t GetPosition() { return 0; }
    virtual void NextFrame() {}
    virtual void SetContent(const std::string& text);
    virtual int GetFileCount() { return 0; }
    virtual bool GetFile(int index, bool& flag, std::string& path) { (void)index; (void)flag; (void)path; return false; }
    virtual bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) {
        (void)index; (void)path; (void)first; (void)last; return false;
    }
    virtual bool IsTransparent() { return false; }
    // An audio-only media object (sounds keep playing across pages).
    virtual bool IsAudioOnly() const { return false; }
    // As the focus object, Enter is its own (a button) rather than an exit key.
    virtual bool TakesEnter() const { return false; }
    // The page-sequence position of an action button; null for other objects.
    virtual int32_t* SequenceIndex() { return nullptr; }

    TPoint GetScrollOrigin() const;
    TRect GetBorderRect() const;
    bool ContainsPoint(TPoint p) const;
    bool IntersectsRect(const TRect& r) const;
    TPoint ToPageCoords(TPoint p) const;
    // Border frame into dc around r (the object rectangle in dc's coordinates).
    void DrawFrame(plat::TDC& dc, const TRect& r) const;
    // Inverting focus frame; origin: the page point of dc's (0, 0).
    void DrawFocusFrame(plat::TDC& dc, TPoint origin, bool onlyIfFocus) const;

    int16_t Kind() const { return Info.Header.Kind; }
    int32_t Id() const { return Info.Header.Id; }
    int16_t Group() const { return Info.Geometry.Group; }
    int32_t StyleFlags() const { return Info.Style.Flags; }
    TData* GetData() const { return Data.get(); }
    // Clears the program-wide pointers to this object and deletes its data.
    void Detach();

    TObjectWindow* PageWindow = nullptr;
    std::unique_ptr<TData> Data;
    bool Visible = true;
    bool Selected = false;
    TObjectInfo Info;
    uint8_t Mark = 0;
    bool HiddenByList = false;
    bool MediaStarted = false;
    int32_t Spare = 0;
    std::string Name;
    TRect StoredRect{};
    int32_t DataPosition = -1;
};

// Program-wide pressed and focus objects (one each for the whole program).
TObjectElement*& PressedObject();
TObjectElement*& FocusObject();
// The focus object whose frame a TAB over hidden objects took away: it keeps
// the focus without a frame until a frame is drawn for the focus again.
TObjectElement*& FrameRemovedFrom();
