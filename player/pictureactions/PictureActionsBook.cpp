// The picture codes over the real player: the page kinds answer through
// adapters, the picture window, overviews and rich-text printing are the
// kinds' own, records come from the page database.
#include "pictureactions/PictureActionsBook.h"

#include "actions/ObjectQueries.h"
#include "core/ObjectKind.h"
#include "pictureactions/PictureActions.h"
#include "pictureactions/RecordExport.h"
#include <cstring>

#include "core/BookStruct.h"
#include "controls/DialogSupport.h"
#include "core/ObjectManager.h"
#include "foundation/Paths.h"
#include "fs/FileOps.h"
#include "pictures/PicDlg.h"
#include "pictures/PictureObject.h"
#include "pictures/SlideOverview.h"
#include "objects/RichText.h"
#include "objects/TextDoc.h"
#include "objects/TextObject.h"
#include "database/Database.h"
#include "database/KeyIndex.h"

namespace {

// Holds only a reference, so the object must outlive the target view that keeps this adapter.
class TPicAdapter : public TPictureQuery {
public:
    explicit TPicAdapter(TPicObject& o) : o_(o) {}
    const plat::TDib* Picture() override {
        TPictureData* d = o_.GetData();
        // A missing record, a missing picture and an invalid one all end as nullptr, so callers
        // have one case to test. The picture stays owned by the object's data.
        return d && d->Picture && d->Picture->Valid() ? d->Picture.get() : nullptr;
    }
    std::string PictureFileName() override {
        TPictureData* d = o_.GetData();
        return d ? d->FileName : std::string();
    }

private:
    TPicObject& o_;
};

class TTextAdapter : public TTextQuery {
public:
    explicit TTextAdapter(TTextObject& o) : o_(o) {}
    std::string Text() override { return o_.GetData() ? o_.GetData()->Text : std::string(); }

private:
    TTextObject& o_;
};

// One template serves both document kinds; where they differ, the answer is chosen at compile time
// from Doc.
template <class Doc>
class TDocAdapter : public TDocumentQuery {
public:
    explicit TDocAdapter(Doc& o) : o_(o) {}
    bool IsTransparent() const override { return std::is_same_v<Doc, TTranspTextDocObject>; }
    bool IsRichText() override {
        // The if constexpr drops this call for the transparent kind, which therefore needs no
        // IsRichText of its own and always counts as rich text.
        if constexpr (std::is_same_v<Doc, TTextDocObject>) return o_.IsRichText();
        return true;
    }
    bool ShowsFile() override { return o_.GetData() && (o_.GetData()->Flags & kDocFileBased); }
    // An old record that the reader marks file-based shows the text it
    // stores too, unless its file is rich text.
    bool ShowsStoredText() override {
        const TTextDocData* d = o_.GetData();
        // Without data the answer is true, and StoredText then gives an empty string. A file-based
        // record needs both Converted and a file that is not rich text.
        return !d || !(d->Flags & kDocFileBased) || (d->Converted && !IsRichText());
    }
    std::string DataFileName() override { return o_.GetData() ? o_.GetData()->FileName : std::string(); }
    // The data's file name through the book's path resolver (the object's
    // file 0); the file range would give the text, not the path.
    std::string FullFilePath() override {
        bool fileBased = false;
        std::string path;
        // When the object cannot resolve its file, the unresolved name from the data is the
        // fallback. The fileBased result is needed only for the call.
        if (!o_.GetFile(0, fileBased, path)) path = DataFileName();
        return path;
    }
    std::string StoredText() override { return o_.GetData() ? o_.GetData()->Text : std::string(); }
    void PrintRichText() override { PrintRichEditContents(DataFileName(), o_.RichChild.get()); }
    void RunLinkCommand(const std::string& command) override {
        TFindBookM link;
        link.Command = command;
        o_.RunLinkCommand(link);
    }

private:
    Doc& o_;
};

class TOverviewAdapter : public TSlideOverviewQuery {
public:
    explicit TOverviewAdapter(TBmpContObject& o) : o_(o) {}
    void OpenSlideOverview() override { o_.OpenSlideOverview(); }

private:
    TBmpContObject& o_;
};

// Fills one slot of the view if the object is of the wanted kind. The slot is a bare pointer; Keep
// holds the shared pointer that keeps the adapter alive behind it.
template <class Adapter, class Q, class Obj>
void Adapt(TTargetView& v, Q*& slot, Obj* o) {
    // The first match wins: a filled slot is left alone, and a null o means the dynamic_cast of
    // the caller did not fit.
    if (slot || !o) return;
    auto a = std::make_shared<Adapter>(*o);
    slot = a.get();
    v.Keep.push_back(a);
}

// Tries each kind in turn on the same object. The Document slot is tried for both document kinds,
// and whichever cast succeeds fills it.
void AdaptKinds(TObjectElement& e, TTargetView& v) {
    Adapt<TPicAdapter>(v, v.Picture, dynamic_cast<TPicObject*>(&e));
    Adapt<TTextAdapter>(v, v.Text, dynamic_cast<TTextObject*>(&e));
    Adapt<TDocAdapter<TTextDocObject>>(v, v.Document, dynamic_cast<TTextDocObject*>(&e));
    Adapt<TDocAdapter<TTranspTextDocObject>>(v, v.Document, dynamic_cast<TTranspTextDocObject*>(&e));
    Adapt<TOverviewAdapter>(v, v.Overview, dynamic_cast<TBmpContObject*>(&e));
}

TObjectWindow* PageWindow() {
    TBookStruct* book = CurrentBook();
    return book ? book->OwnerWindow : nullptr;
}

// Goes from the current book to its page, the page's key index, the key at the current position
// and finally the database row. Any missing link gives false, and out is written only after the
// row has been read.
bool CurrentRecord(TExportRecord& out) {
    TBookStruct* book = CurrentBook();
    if (!book || !book->PageManager) return false;
    const TObjectManager& page = *book->PageManager;
    TKeyEntryArrayManager* index = KeyIndexOf(page);
    if (!index) return false;
    const int32_t c = index->CurrentCategory, s = index->CurrentSubcategory, e = index->CurrentEntry;
    // The order matters: the category is checked before subcategories are counted under it, and
    // both before the entries. With a single entry, position 1 fails because 1 >= 1.
    if (c < 0 || c >= index->LevelCount(0, c, s) || s < 0 || s >= index->LevelCount(1, c, s) || e < 0 ||
        e >= index->LevelCount(2, c, s))
        return false;
    TKeyEntry key;
    if (!index->GetKey(2, c, s, e, key)) return false;
    TdbfMemoryKey row;
    if (!GetRecord(page, key, row)) return false;
    // The first three columns are skipped: i = 0 reads column 3 and i = 29 reads column 32, for
    // the name and the value alike.
    for (size_t i = 0; i < 30; ++i) {
        const char* col = page.DBInfo.Columns[3 + i];
        // The length is bounded by the array's size, so a name that fills its array without a
        // terminating zero is still read correctly.
        out.Names[i].assign(col, strnlen(col, sizeof(page.DBInfo.Columns[0])));
        out.Values[i] = row.Columns[3 + i];
    }
    return true;
}

void PrintRichFile(TActionHost&, const std::string& path) {
    // A rich-edit window that is never shown, only loaded and printed.
    THighEditChildWindow window(nullptr);
    // A file that does not load prints nothing, and no message is given here.
    if (LoadRichText(path, &window, plat::RGB(255, 255, 255), true)) PrintRichEditContents(path, &window);
}

// Builds a temporary overview object on the current page around the file name. It is destroyed
// when this function returns; without a page window nothing happens.
void OpenOverviewOfFile(TActionHost&, const std::string& path) {
    TObjectWindow* page = PageWindow();
    if (!page) return;
    TObjectInfo info{};
    info.Header.Kind = ObjectKind::SlideOverview;
    TData* data = CreateBmpContData();
    static_cast<TBmpContData*>(data)->FileName = path;
    std::unique_ptr<TObjectElement> o(CreateBmpContObject(page, info, data));
    if (auto* c = dynamic_cast<TBmpContObject*>(o.get())) c->OpenSlideOverview();
}

}  // namespace

// Installs the real services over whatever the slots held before, so a test that wants its
// recorders must put them in after this call.
void RegisterBookPictureActions() {
    RegisterPictureActions();
    RegisterQueryAdapter(AdaptKinds);
    TPictureActionServices& s = PictureActionServices();
    s.ShowPicture = [](TActionHost& host, const plat::TDib& picture, bool full, plat::COLORREF colour) {
        // The dialog gets the address of the caller's picture, not a copy, so the picture has to
        // stay alive until ExecDialog returns.
        TPicDlg dialog(host.MessageOwner(), &picture, full, colour);
        ExecDialog(dialog);
    };
    s.OpenContainerOverview = OpenOverviewOfFile;
    s.PrintRichTextFile = PrintRichFile;
    BookRecordSource() = CurrentRecord;
}
