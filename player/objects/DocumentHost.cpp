#include "DocumentHost.h"

#include <QCoreApplication>

#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "foundation/controls/BitmapScrollBar.h"
#include "gdi/Gdi.h"
#include "text/QtText.h"

bool TDocumentHost::BookOpen() { return CurrentBook() && CurrentBook()->Loaded; }

void TDocumentHost::ResolveMediaPath(std::string& path) {
    if (TBookStruct* book = CurrentBook()) book->ResolveMediaPath(path);
}

std::vector<std::string>& TDocumentHost::PageNames() { return pageNames_; }

std::vector<std::string> TDocumentHost::ReadPageNames() {
    std::vector<std::string> names;
    TBookStruct* book = CurrentBook();
    if (!book || !book->PageManager) return names;
    for (int n = 0; n < book->PageCount(); ++n) {
        int32_t offset = -1;
        TPageHeader header;
        TObjectInfo info;
        if (book->GetPageOffset(n, offset) && book->PageManager->ReadPageHeader(offset, header) &&
            book->PageManager->ReadObjectInfo(header.PageInfoOffset, info))
            names.emplace_back(info.Header.Name);
        else
            names.emplace_back();
    }
    return names;
}

void TDocumentHost::PostToBook(TSysTimeManagerMsg&) {}

void TDocumentHost::GoToDBRecord(int, int, int, bool) {}

std::string TDocumentHost::AppTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::string("QMVRUN") : plat::ToCp1252(name);
}

QWidget* TDocumentHost::PageWidget(TObjectWindow* page) { return page; }

plat::TPoint TDocumentHost::ScrollOrigin(TObjectWindow* page) { return page ? page->ScrollOrigin() : plat::TPoint{}; }

std::unique_ptr<plat::TDC> TDocumentHost::PageClientDC(TObjectWindow* page) {
    if (!page) return nullptr;
    return std::make_unique<plat::TDC>(page->Buffer());
}

std::unique_ptr<TScrollOwner> TDocumentHost::MakeScrollOwner(TObjectWindow* page, std::function<void(uint32_t)> onTimer) {
    if (!page) return nullptr;
    auto owner = std::make_unique<TWidgetScrollOwner>(page);
    owner->SetTimerHandler(std::move(onTimer));
    return owner;
}
void TDocumentHost::PageLButtonDown(uint32_t, plat::TPoint) {}
void TDocumentHost::PageLButtonUp(uint32_t, plat::TPoint) {}
void TDocumentHost::PageMouseMove(uint32_t, plat::TPoint) {}
void TDocumentHost::PageKeyDown(uint32_t) {}
void TDocumentHost::PageKeyUp(uint32_t) {}

namespace {
TDocumentHost*& Installed() {
    static TDocumentHost* host = nullptr;
    return host;
}
}  // namespace

TDocumentHost& DocumentHost() {
    static TDocumentHost fallback;
    return Installed() ? *Installed() : fallback;
}

void SetDocumentHost(TDocumentHost* host) { Installed() = host; }
