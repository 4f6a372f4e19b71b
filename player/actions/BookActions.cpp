#include "actions/BookActions.h"

#include <QImage>
#include <QWidget>
#include <cstring>

#include "actions/ActionExecutor.h"
#include "core/BookStruct.h"
#include "core/ModalHold.h"
#include "core/ObjectElement.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "sys/PostedEvent.h"

namespace {
class TElementObject : public TActionObject {
public:
    explicit TElementObject(TObjectElement& o) : o_(o) {}
    int16_t Kind() const override { return o_.Kind(); }
    bool IsButtonItem() const override { return o_.SequenceIndex() != nullptr; }
    TPoint TopLeft() const override { return {o_.Info.Geometry.Rect.left, o_.Info.Geometry.Rect.top}; }
    void LButtonDown(uint32_t keys, TPoint p) override { o_.LButtonDown(keys, p); }
    void LButtonUp(uint32_t keys, TPoint p) override { o_.LButtonUp(keys, p); }
    void MediaCommand(TMediaCommand command, int32_t param) override { o_.MediaCommand(command, param); }
    void Show(bool update, bool force) override { o_.Show(update, force); }
    void Hide(bool erase, bool update) override { o_.Hide(erase, update); }
    int32_t* SequenceIndex() override { return o_.SequenceIndex(); }
    TObjectElement* Element() override { return &o_; }

private:
    TObjectElement& o_;
};
}  // namespace

TBookActionHost::~TBookActionHost() = default;

TActionKeyList& TBookActionHost::Keys() { return ActionKeys(); }
int32_t TBookActionHost::BookSenderId() const { return kBookSenderId; }

void TBookActionHost::PostToBook(int32_t kind, int32_t p1, int32_t p2, int32_t delay, int32_t lifeTime) {
    book_.Post(kind, delay, lifeTime, p1, p2);
}

TActionObject* TBookActionHost::FindObject(int32_t id) {
    if (id == kBookSenderId || !book_.PageManager) return nullptr;
    TObjectElement* o = book_.PageManager->FindObject(id);
    if (!o) return nullptr;
    wrappers_.push_back(std::make_unique<TElementObject>(*o));
    return wrappers_.back().get();
}

void TBookActionHost::ResolveMediaPath(std::string& path, int16_t mode, const std::string& folder) {
    std::string f = folder;
    book_.ResolveMediaPath(path, &mode, &f);
}

int TBookActionHost::CurrentPage() const { return book_.CurrentPage; }
int TBookActionHost::PreviousPage() const { return book_.PreviousPage; }
int TBookActionHost::PageCount() const { return book_.PageCount(); }
bool TBookActionHost::FindPage(int32_t id, int& n) const { return book_.FindPage(id, n); }
void TBookActionHost::GoToPage(int n, bool transitions) { book_.GoToPage(n, transitions); }
bool TBookActionHost::HostIsObjectWindow() const { return book_.OwnerWindow != nullptr; }
bool TBookActionHost::FileExists(const std::string& path) const { return plat::IsFile(path); }
void TBookActionHost::SetRuntimeFileName(const std::string& path) { RuntimePath() = path; }

void TBookActionHost::ResetInputState() {
    PressedObject() = nullptr;
    FocusObject() = nullptr;
    if (book_.PageManager) book_.PageManager->TabIndex = -1;
}

bool TBookActionHost::LoadFile(const std::string& path) { return book_.LoadFile(path); }

std::string TBookActionHost::RuntimeFileRefusal(const std::string& path) const {
    return BookLoadErrorText(::RuntimeFileRefusal(path, false));
}

void TBookActionHost::ReportUnloadable(const std::string& path, const std::string& cause) {
    ReportLoadFailure(MessageOwner(), plat::ToNativePath(path), cause);
}

TRect TBookActionHost::BookPageRect() const { return book_.Options.Geometry.Rect; }

bool TBookActionHost::HostHasFrame() const {
    return book_.OwnerWindow && book_.OwnerWindow->window() != book_.OwnerWindow;
}

void TBookActionHost::MoveFrame(const TRect& r) {
    if (!HostHasFrame()) return;
    QWidget* frame = book_.OwnerWindow->window();
    // A frame of fixed size takes the new size as its fixed one.
    if (frame->minimumSize() == frame->maximumSize()) frame->setFixedSize(r.Width(), r.Height());
    frame->setGeometry(r.left, r.top, r.Width(), r.Height());
}

void TBookActionHost::MoveHost(const TRect&) {
    // The page window fills its frame.
}

void TBookActionHost::InvalidateAndPump() {
    if (!book_.OwnerWindow) return;
    book_.OwnerWindow->UpdateScrollRanges();
    book_.OwnerWindow->InvalidatePage(true);
    book_.OwnerWindow->PumpMessages();
}

bool TBookActionHost::DeskWindowExists() const { return PlayerWindows().Desk != nullptr; }
void TBookActionHost::DetachFrameFromDesk() {
    if (PlayerWindows().CloseDesk) PlayerWindows().CloseDesk();
}
bool TBookActionHost::PostQuit() {
    if (HoldPageRequest([] { plat::PostQuitRequest(0); })) return true;
    plat::PostQuitRequest(0);
    return true;
}

std::string TBookActionHost::InfoText() const {
    return std::string(book_.Options.InfoText, strnlen(book_.Options.InfoText, sizeof(book_.Options.InfoText)));
}

std::string TBookActionHost::AppTitle() const { return ApplicationTitle(); }
QWidget* TBookActionHost::MessageOwner() const { return book_.OwnerWindow; }
std::optional<uint32_t> TBookActionHost::ActionDueTime() const { return book_.ActionDueTime; }

void TBookActionHost::StopSounds() {
    if (book_.PageManager) book_.PageManager->StopSounds();
}

void TBookActionHost::SetSoundOff(bool off) { SoundOff() = off ? 1 : 0; }

void TBookActionHost::MinimiseMainFrame() {
    if (QWidget* main = GetMainFrameWindow()) main->showMinimized();
    if (PlayerServices().CloseToolTip) PlayerServices().CloseToolTip();
}

void TBookActionHost::ResolveBookPath(std::string& path) { book_.ResolveMediaPath(path); }

void TBookActionHost::ShowMainFrameMinimised(bool minimised) {
    QWidget* main = GetMainFrameWindow();
    if (!main) return;
    if (minimised)
        main->showMinimized();
    else
        main->showNormal();
}

void TBookActionHost::OpenSearchDialog(bool keywordList, const TActionStruct& action) {
    if (PlayerServices().OpenSearchDialog) PlayerServices().OpenSearchDialog(book_, keywordList, action);
}

void RegisterBookActions() {
    PlayerServices().ExecuteAction = [](TBookStruct& book, const TActionStruct& action, int32_t key) {
        TBookActionHost host(book);
        ExecuteAction(host, action, key);
    };
}

QImage TBookActionHost::HostImage() const {
    if (!book_.OwnerWindow) return {};
    // The client area with its child windows, as drawn now.
    return book_.OwnerWindow->grab().toImage();
}

void TBookActionHost::FocusHost() {
    if (book_.OwnerWindow) book_.OwnerWindow->setFocus();
}
