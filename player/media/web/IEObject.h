#pragma once
// The HTML window (kind 18): a host window on the page holding one element of
// the browser window library. Without the library it is an empty child window
// that passes mouse and keys on to the page, and every command fails.
#include <QWidget>
#include <memory>
#include <vector>

#include "IEData.h"
#include "core/ObjectElement.h"
#include "media/dxshow/PageInputWindow.h"

enum : uint32_t { IDS_IE_OBJECT = 1069 };
inline constexpr uint32_t kIEHostStyle = 0x56000000;

class TIEObject;

class TIEHostWindow : public TPageInputWindow {
public:
    TIEHostWindow(QWidget* parent, TIEObject* owner);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    TIEObject* owner_;
};

class TIEObject : public TObjectElement, public TPageInputForwarder {
public:
    TIEObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TIEObject() override;

    QWidget* ChildWidget() const override { return host_.get(); }
    void SetData(TData* d) override;
    void LButtonDblClk(uint32_t, TPoint) override {}
    void SetContent(const std::string& text) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;

    void SetupWindow();
    void CleanupWindow();
    void EvSize();
    // Navigates to the data's address when it has one.
    bool NavigateToAddress();

    bool GoForward();
    bool Stop();
    bool Refresh();
    bool GoHome();
    // Null: the library's choice (reload).
    bool Navigate(const char* url);
    bool ViewFontsLargest();
    bool ViewFontsLarge();
    bool ViewFontsMedium();
    bool ViewFontsSmall();
    bool ViewFontsSmallest();
    bool Print();
    bool GoBack();

    TIEData* GetIEData() const { return dynamic_cast<TIEData*>(Data.get()); }
    int32_t ElementId() const { return elementId_; }
    // The element's rectangle for a host window of that size (scroll bars pushed out by the data flags).
    TRect ElementRect(int w, int h) const;

private:
    bool Call(const char* entry);

    std::unique_ptr<TIEHostWindow> host_;
    int32_t elementId_ = -1;
};

// A short wait of the player (keys and closes kept) while one of the elements
// prints, with a notice over the frame that the page prints; false when it gave
// up. The waits of one page rebuild share one deadline; a print given up is
// not waited for again.
bool WaitForWebPrints(std::vector<int32_t> ids);
// Waits for the prints of every HTML window (before the player ends).
bool FinishWebPrints();

// The address as the library takes it: a path with a drive becomes a file URL.
std::string IEAddressForLibrary(const std::string& address);

TObjectElement* CreateIEObject(TObjectWindow* page, TObjectInfo& info, TData* data);
