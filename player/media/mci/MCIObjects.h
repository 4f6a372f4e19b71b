#pragma once
// The media page objects: video (kind 2), sound (kind 4) and CD audio (kind 5).
// Each owns one MCI device chosen by its record and a child window that
// receives the device's notifications; the video plays in that window, the
// sound and CD objects draw a symbol into the page instead.
#include <QWidget>
#include <cstdint>
#include <memory>

#include "MCIData.h"
#include "TMCI.h"
#include "core/ObjectElement.h"

enum : uint32_t {
    IDS_VIDEO_OBJECT = 1023,
    IDS_SOUND_OBJECT = 1024,
    IDS_CDAUDIO_OBJECT = 1026,
};
// Symbols drawn for sound and CD objects (33 x 34, 16 colours).
enum : int { IDB_WAVE_SYMBOL = 35, IDB_MIDI_SYMBOL = 36, IDB_CD_SYMBOL = 37 };
inline constexpr int kMediaSymbolWidth = 33, kMediaSymbolHeight = 34;
// The book event a media object posts when its play has ended or cannot start.
inline constexpr int32_t kMediaEndedEvent = 13;
// Posted to the child window: show the error boxes kept while the page was built.
inline constexpr uint32_t kShowHeldMciErrors = 0x0401;  // WM_USER + 1

class TMCIObject;

// The object's child window: no background, no cursor, transparent to the
// mouse; notifications and keys go to the object.
class TMCIWindow : public QWidget {
public:
    TMCIWindow(QWidget* parent, TMCIObject* owner);

protected:
    void customEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TMCIObject* owner_;
};

class TMCIObject : public TObjectElement {
public:
    TMCIObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TMCIObject() override;

    uintptr_t GetHandle() const override { return 0; }
    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    void LButtonDblClk(uint32_t, TPoint) override {}
    void MediaCommand(TMediaCommand command, int32_t param) override;
    int32_t GetLength() override;
    int32_t GetPosition() override;
    void SetContent(const std::string& text) override;
    int GetFileCount() override;
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;

    virtual bool CreateDevice();
    virtual void SetupWindow();
    // The child window's paint.
    virtual void PaintWindow(QPainter& p);
    virtual void MoveWindow(int x, int y, int w, int h, bool repaint);
    virtual void SetWindowRect(const TRect& r, bool repaint);
    virtual void EvKeyDown(int key, int repeat, uint32_t flags);
    virtual void EvKeyUp(int key, int repeat, uint32_t flags);

    void OpenDevice();
    int EvMciNotify(uint32_t flags, uint32_t device);
    TMCIData* GetMCIData() const { return dynamic_cast<TMCIData*>(Data.get()); }
    // Event 13 to the book for this object.
    void PostMediaEnded();
    // The error boxes the device kept while the page was built.
    void ShowHeldErrors();

    QWidget* Window() const { return window_.get(); }
    std::unique_ptr<TMCI> Device;

protected:
    std::unique_ptr<TMCIWindow> window_;
};

class TMCIVideoObject : public TMCIObject {
public:
    TMCIVideoObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    QWidget* ChildWidget() const override { return window_.get(); }
    uintptr_t GetHandle() const override { return reinterpret_cast<uintptr_t>(window_.get()); }
    void PaintWindow(QPainter& p) override;
};

class TMCISoundObject : public TMCIObject {
public:
    TMCISoundObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    void Paint(const TObjectDrawInfo& info) override;
    const QImage& Symbol() const { return symbol_; }

private:
    QImage symbol_;
};

class TMCICDAudioObject : public TMCIObject {
public:
    TMCICDAudioObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    bool CreateDevice() override;
    void Paint(const TObjectDrawInfo& info) override;

private:
    QImage symbol_;
};

TObjectElement* CreateMCIObject(TObjectWindow* page, TObjectInfo& info, TData* data);
TObjectElement* CreateMCIVideoObject(TObjectWindow* page, TObjectInfo& info, TData* data);
TObjectElement* CreateMCISoundObject(TObjectWindow* page, TObjectInfo& info, TData* data);
TObjectElement* CreateMCICDAudioObject(TObjectWindow* page, TObjectInfo& info, TData* data);
