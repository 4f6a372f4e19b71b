#pragma once
// The rich-edit child window of the document objects, the loading of RTF into
// it with the scan of the link markup, the link commands with their history,
// the plain text of a document and printing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/WinTypes.h"
#include "richedit/RichEdit.h"

class QWidget;
class TTextDocData;
class TTextDocObject;
class TTranspTextDocObject;
namespace plat { class TRichEditWidget; }

// One link of a document: its command and the positions it is hit at.
struct TFindBookM {
    std::string Command;
    int32_t First = -1;
    int32_t Last = -1;
    bool operator==(const TFindBookM& o) const { return First == o.First; }
};

// The link markup in the displayed text.
inline constexpr const char* kLinkBegin = "\\BEGIN_QMVPARM";
inline constexpr const char* kLinkParam = "\\QMVPARM={";

class THighEditChildWindow {
public:
    // parent: the window it lives in (null while there is none).
    explicit THighEditChildWindow(QWidget* parent);
    ~THighEditChildWindow();
    THighEditChildWindow(const THighEditChildWindow&) = delete;
    THighEditChildWindow& operator=(const THighEditChildWindow&) = delete;

    // Creates the visible window (kind 8); kind 15 keeps the control hidden and has none.
    void CreateWidget(QWidget* parent);
    plat::TRichEditWidget* Widget() const { return widget_.get(); }
    void Show(bool show);
    void MoveTo(const QRect& r);
    void Invalidate();
    // Hides the window and takes it out of its parent, so that it can be
    // deleted later whatever happens to the parent meanwhile.
    void Detach();

    // Data record of the owner (DocOwner, else TranspOwner), or null.
    TTextDocData* OwnerData() const;
    // Link index at a point of the client area, -1 for none; data receives the owner's record.
    int HitTestLink(plat::TPoint p, TTextDocData** data = nullptr) const;

    // Input of the window (client coordinates).
    void ButtonDown(uint32_t keys, plat::TPoint p);
    void ButtonUp(uint32_t keys, plat::TPoint p);
    void DoubleClick(uint32_t keys, plat::TPoint p);
    void MouseMove(uint32_t keys, plat::TPoint p);
    void KeyDown(int key);
    void KeyUp(int key);

    plat::TRichEditControl Control;
    TTextDocObject* DocOwner = nullptr;
    TTranspTextDocObject* TranspOwner = nullptr;
    std::vector<TFindBookM> Links;
    bool HasScrollBars = false;  // WS_HSCROLL or WS_VSCROLL on the window
    bool OverLink = false;       // the pointer shows the link hand

private:
    std::unique_ptr<plat::TRichEditWidget> widget_;
};

// Loads the file into the window (RTF or plain), sets the background and, for
// an owner with active links, cuts out the link markup. False when the
// arguments load nothing (no window, no name, or no ".RTF" where one is required).
bool LoadRichText(const std::string& fileName, THighEditChildWindow* window, plat::COLORREF background,
                  bool rtfNameRequired);
// The same from bytes in memory (the inline RTF source of a record).
bool LoadRichTextBytes(const std::string& bytes, THighEditChildWindow* window, plat::COLORREF background);
// Cuts the link markup out of the control's text and rebuilds Links.
void ScanLinks(THighEditChildWindow& window);

// History and content of a document object, as the link commands use them.
class TDocLinkOwner {
public:
    virtual ~TDocLinkOwner() = default;
    virtual void SetContent(const std::string& content) = 0;
    virtual std::string CurrentFileName() const = 0;
    // Owner of the history messages: the page window, never a child of the object.
    virtual QWidget* MessageOwner() const = 0;

    std::vector<std::string> History;
    int32_t HistoryIndex = -1;
};

// Runs one link command for the object (LOADRTF=, GOTOPAGE=, OPENURL=, NAVIGATE=, GOTODBREC=).
void RunDocLinkCommand(TDocLinkOwner& owner, const TFindBookM& link);

// The plain text of a file-based document: on entry text holds the file name.
bool LoadDocumentText(QWidget* window, const TTextDocData* data, int index, std::string& text, int32_t& from,
                      int32_t& to);
// Prints what the window holds on the default printer; without one, the print
// dialog offers a PDF file. A failure shows a message.
void PrintRichEditContents(const std::string& fileName, THighEditChildWindow* window);

// Texts of this library.
enum : uint32_t {
    IDS_TEXTDOC_NAME = 1029,
    IDS_TRANSPDOC_NAME = 1066,
    IDS_HISTORY_START = 2163,
    IDS_HISTORY_END = 2164,
    IDS_PRINT_FAILED = 29101,
};
void RegisterTextDocStrings();
