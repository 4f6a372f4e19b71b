#include "IEObject.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>

#include "IELoader.h"
#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "fs/Path.h"
#include "objects/DocumentHost.h"
#include "sys/StringTable.h"
#include "web/IExp.h"

namespace {

template <class F>
F Entry(const char* name) {
    return reinterpret_cast<F>(ResolveIExpEntry(name));
}

TObjectManager* PageManager() {
    TBookStruct* book = CurrentBook();
    return book && DocumentHost().BookOpen() ? book->PageManager.get() : nullptr;
}

uint32_t KeysOf(const QMouseEvent* e) {
    uint32_t k = 0;
    if (e->buttons() & Qt::LeftButton) k |= 0x0001;
    if (e->buttons() & Qt::RightButton) k |= 0x0002;
    if (e->modifiers() & Qt::ShiftModifier) k |= 0x0004;
    if (e->modifiers() & Qt::ControlModifier) k |= 0x0008;
    return k;
}

TPoint PointOf(const QMouseEvent* e) { return {e->position().toPoint().x(), e->position().toPoint().y()}; }

}  // namespace

std::string IEAddressForLibrary(const std::string& address) {
    if (address.find(":\\") != std::string::npos && address.find("://") == std::string::npos)
        return QUrl::fromLocalFile(QString::fromStdString(plat::ToNativePath(address).string())).toString().toStdString();
    return address;
}

// ---- host window ----

TIEHostWindow::TIEHostWindow(QWidget* parent, TIEObject* owner) : QWidget(parent), owner_(owner) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void TIEHostWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    owner_->EvSize();
}

void TIEHostWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->EvLButtonDown(KeysOf(e), PointOf(e));
}

void TIEHostWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->EvLButtonUp(KeysOf(e), PointOf(e));
}

void TIEHostWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->EvLButtonDblClk(KeysOf(e), PointOf(e));
}

void TIEHostWindow::mouseMoveEvent(QMouseEvent* e) { owner_->EvMouseMove(KeysOf(e), PointOf(e)); }

void TIEHostWindow::keyPressEvent(QKeyEvent* e) {
    const int vk = VirtualKeyOf(e->key(), e->modifiers());
    const int repeat = e->isAutoRepeat() ? 2 : 1;
    if (e->modifiers() & Qt::AltModifier) owner_->EvSysKeyDown(vk, repeat, 0x20000000u);
    else owner_->EvKeyDown(vk, repeat, 0);
}

void TIEHostWindow::keyReleaseEvent(QKeyEvent* e) {
    owner_->EvKeyUp(VirtualKeyOf(e->key(), e->modifiers()), 1, 0xC0000000u);
}

// ---- object ----

TIEObject::TIEObject(TObjectWindow* page, const TObjectInfo& info, TData* data) : TObjectElement(page, info, data) {
    host_ = std::make_unique<TIEHostWindow>(DocumentHost().PageWidget(page), this);
    host_->hide();  // shown by the page
    elementId_ = -1;
    if (!GetIEData()) Data = std::make_unique<TIEData>();
    Name = plat::LoadResString(IDS_IE_OBJECT);
    if (auto add = Entry<IExpAddEle>("IEXP_AddEle")) elementId_ = add();
    if (auto create = Entry<IExpCreate>("IEXP_Create")) {
        const int32_t zero[4] = {0, 0, 0, 0};
        create(elementId_, kIEHostStyle, zero, host_.get(), Id());
    }
    NavigateToAddress();
    host_->setEnabled(true);
    SetupWindow();
}

TIEObject::~TIEObject() { CleanupWindow(); }

void TIEObject::SetupWindow() {
    const TPoint so = GetScrollOrigin();
    const TRect& r = Info.Geometry.Rect;
    const QSize before = host_->size();
    host_->setGeometry(r.left - so.x, r.top - so.y, r.Width(), r.Height());
    // A hidden widget hears of its size only when shown: the element follows now.
    if (!host_->isVisible() || before == host_->size()) EvSize();
}

void TIEObject::CleanupWindow() {
    if (!host_) return;
    host_->hide();
    if (elementId_ != -1) {
        if (auto show = Entry<IExpShowEle>("IEXP_ShowEle")) show(elementId_, 0);
        if (auto del = Entry<IExpElementCall>("IEXP_DeleteEle")) del(elementId_);
    }
    elementId_ = -1;
    host_.reset();
}

TRect TIEObject::ElementRect(int w, int h) const {
    TRect r{0, 0, w, h};
    const TIEData* d = GetIEData();
    QStyle* style = QApplication::style();
    if (d && (d->Flags & kIEHideVScroll)) r.right += style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    if (d && (d->Flags & kIEHideHScroll)) r.bottom += style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    return r;
}

void TIEObject::EvSize() {
    if (!host_ || elementId_ == -1) return;
    const TRect r = ElementRect(host_->width(), host_->height());
    const int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
    if (auto set = Entry<IExpSetEleRect>("IEXP_SetEleRect")) set(elementId_, rect);
}

bool TIEObject::NavigateToAddress() {
    const TIEData* d = GetIEData();
    if (!d || d->Address.empty()) return false;
    return Navigate(IEAddressForLibrary(d->Address).c_str());
}

void TIEObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    if (!GetIEData()) Data = std::make_unique<TIEData>();
    NavigateToAddress();
}

void TIEObject::SetContent(const std::string& text) {
    TObjectElement::SetContent(text);
    TIEData* d = GetIEData();
    if (!d) return;
    d->Address = text;
    ResolveIEAddress(d->Address);
    NavigateToAddress();
}

bool TIEObject::GetFile(int, bool& flag, std::string& path) {
    const TIEData* d = GetIEData();
    if (!d) return false;
    flag = (d->Flags & kIEFileFlag) != 0;
    path = d->Address;
    ResolveIEAddress(path);
    return true;
}

bool TIEObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    first = last = -1;
    ResolveIEAddress(path);
    return true;
}

bool TIEObject::Call(const char* entry) {
    if (elementId_ == -1) return false;
    auto f = Entry<IExpElementCall>(entry);
    return f && f(elementId_) != 0;
}

bool TIEObject::Navigate(const char* url) {
    if (elementId_ == -1) return false;
    auto f = Entry<IExpNavigate2>("IEXP_Navigate2");
    return f && f(elementId_, url) != 0;
}

bool TIEObject::GoForward() { return Call("IEXP_GoForward"); }
bool TIEObject::Stop() { return Call("IEXP_Stop"); }
bool TIEObject::Refresh() { return Call("IEXP_Refresh"); }
bool TIEObject::GoHome() { return Call("IEXP_GoHome"); }
bool TIEObject::ViewFontsLargest() { return Call("IEXP_ViewFontsLargest"); }
bool TIEObject::ViewFontsLarge() { return Call("IEXP_ViewFontsLarge"); }
bool TIEObject::ViewFontsMedium() { return Call("IEXP_ViewFontsMedium"); }
bool TIEObject::ViewFontsSmall() { return Call("IEXP_ViewFontsSmall"); }
bool TIEObject::ViewFontsSmallest() { return Call("IEXP_ViewFontsSmallest"); }
bool TIEObject::Print() { return Call("IEXP_Print"); }
bool TIEObject::GoBack() { return Call("IEXP_GoBack"); }

void TIEObject::EvLButtonDown(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->LButtonDown(keys, ToPageCoords(p));
}
void TIEObject::EvLButtonUp(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->LButtonUp(keys, ToPageCoords(p));
}
void TIEObject::EvLButtonDblClk(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->LButtonDblClk(keys, ToPageCoords(p));
}
void TIEObject::EvMouseMove(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->MouseMove(keys, ToPageCoords(p));
}
void TIEObject::EvSysKeyDown(int key, int repeat, uint32_t flags) {
    if (TObjectManager* m = PageManager()) m->SysKeyDown(key, repeat, flags);
}
void TIEObject::EvKeyDown(int key, int repeat, uint32_t flags) {
    if (TObjectManager* m = PageManager()) m->KeyDown(key, repeat, flags);
}
void TIEObject::EvKeyUp(int key, int repeat, uint32_t flags) {
    if (TObjectManager* m = PageManager()) m->KeyUp(key, repeat, flags);
}

TObjectElement* CreateIEObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TIEObject(page, info, data);
}
