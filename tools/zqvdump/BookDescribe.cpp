// zqvdump --description: the book as the player's loader reads it, in the
// form zqvmake writes again. The loader hands over every record it reads
// (TLoadObserver); nothing here reads the page layout itself.
#include "BookDump.h"

#include <QJsonArray>

#include <set>

#include "bookdesc/RecordJson.h"
#include "core/BookStruct.h"
#include "core/ObjectKind.h"
#include "core/ObjectManager.h"
#include "text/QtText.h"

namespace {

// The book's texts are Windows-1252 bytes, while the JSON objects take QString, so they are
// converted here.
QString StoredText(const std::string& s) { return plat::FromCp1252(s); }

// A background with its stored picture.
QJsonObject BackgroundJson(TBackground& bg) {
    QJsonObject o = fields::DumpFields(bg);
    // A linked background gets no PictureHex, nor does one whose picture was not loaded. The
    // pointer is tested before HasBlock is asked of it.
    if (bg.HasPictureKind() && !(bg.Flags & kBackgroundLinked) && bg.Picture && bg.Picture->HasBlock())
        o["PictureHex"] = fields::DumpDib(bg.Picture.get());
    return o;
}

// Serves the options of the book and those of a page. The background goes through BackgroundJson
// so that its stored picture comes along.
QJsonObject OptionsJson(TBookStructOptions& options) {
    QJsonObject o = fields::DumpFields(options);
    o["Background"] = BackgroundJson(options.Background);
    return o;
}

// Keeps the order of the list and any id that stands in it twice.
QJsonArray IdsJson(const TLongArray& list) {
    QJsonArray a;
    for (int32_t id : list.Items) a.append(id);
    return a;
}

const char* TableName(TLoadTable table) {
    switch (table) {
    case TLoadTable::PageObjects: return "object table";
    case TLoadTable::PageData: return "data table";
    case TLoadTable::GlobalObjects: return "global object table";
    case TLoadTable::PageDataObjects: return "page-data object table";
    }
    // Reached only by a value that has no case above.
    return "";
}

// What a load hands over, gathered as zqvmake's description: the entries the
// player holds, in table order, and notes with the place of what it passes
// over or where it stops.
class TDescriber : public TLoadObserver {
public:
    void TableRead(TLoadTable table, int32_t shift) override {
        // A set keeps each different shift once, 0 included. Book writes tableShift only when one
        // value other than 0 remains: {12} gives 12, while {0, 12} gives none.
        shifts_.insert(shift);
        if (table == TLoadTable::GlobalObjects || table == TLoadTable::PageDataObjects) globalTableRead_ = true;
    }
    void ObjectRead(TLoadTable table, int, const TObjectInfo& info, TData* data) override {
        // A named local, so that it lives until the function returns and covers both dumps below;
        // an unnamed temporary would be gone at the end of its own statement.
        const fields::TDumpedVersion forms = Forms();
        TObjectInfo stored = info;
        QJsonObject o = fields::DumpFields(stored);
        // data can be null; the entry is then described without a "data" member.
        if (data) o["data"] = fields::DumpData(info.Header.Kind, *data);
        List(table).append(o);
    }
    void DataRead(int, int32_t id, int16_t kind, TData& data) override {
        const fields::TDumpedVersion forms = Forms();
        pageData_.append(QJsonObject{{"Id", id}, {"Kind", kind}, {"data", fields::DumpData(kind, data)}});
    }
    // A skipped entry leaves just a note; it gets no place in the lists, so the later entries move
    // up.
    void EntrySkipped(TLoadTable table, int index, int64_t offset, const std::string& why) override {
        Note(Entry(table, index, offset) + why + "; the player passes it over");
    }
    void TableStopped(TLoadTable table, int index, int64_t offset, int16_t kind) override {
        // A kind inside the range means that the entry was read but gave no object; a kind outside
        // it is what ended the table.
        const bool objectKind = kind >= 0 && kind < kObjectKindCount;
        // An entry handed over already: no object was made of it.
        if (objectKind) List(table).removeLast();
        // Page writes this as endKind. A kind outside the range is kept as stored, so -5 stays -5;
        // an entry taken back above gives -1.
        stopKind_ = objectKind ? int16_t(-1) : kind;
        Note(Entry(table, index, offset) + (objectKind ? "no object is made of it (kind " : "(kind ") +
             std::to_string(kind) + "): the player stops reading the table there");
    }

    // Before a page is loaded.
    void BeginPage(int n) {
        // Must run before the page is loaded, since the loader's calls fill these lists during the
        // load. The global and page-data object lists are left alone, because they gather for the
        // whole book.
        place_ = "pages[" + std::to_string(n) + "]";
        objects_ = {};
        pageData_ = {};
        stopKind_ = -1;
    }
    QJsonObject Page(TBookStruct& book, int n);
    QJsonObject Book(TBookStruct& book);
    // While a page is in hand the note starts with its place, as in "pages[3]: ..."; otherwise the
    // text stands alone.
    void Note(const std::string& text) { notes_.push_back(place_.empty() ? text : place_ + ": " + text); }

    std::vector<std::string> notes_;
    const TBookStruct* book_ = nullptr;  // the book described, its records dumped in its forms

private:
    // Reads the version at each call instead of storing it, because the describer is set up before
    // the book is opened. book_ must be set before the first record is handed over.
    fields::TDumpedVersion Forms() const { return fields::TDumpedVersion(book_->Options.Major, book_->Options.Minor); }
    QJsonArray& List(TLoadTable table) {
        switch (table) {
        case TLoadTable::GlobalObjects: return global_;
        case TLoadTable::PageDataObjects: return pageDataObjects_;
        case TLoadTable::PageData: return pageData_;
        // Leaves the switch for the return below, which also serves a value without a case.
        case TLoadTable::PageObjects: break;
        }
        return objects_;
    }
    static std::string Entry(TLoadTable table, int index, int64_t offset) {
        return std::string(TableName(table)) + " entry " + std::to_string(index) + " (offset " + std::to_string(offset) +
               "): ";
    }
    void Extension(TObjectManager& m, QJsonObject& page, bool laterParts);

    std::string place_;
    // The first two belong to the page being loaded, the last two to the whole book.
    QJsonArray objects_, pageData_, global_, pageDataObjects_;
    int16_t stopKind_ = -1;
    std::set<int32_t> shifts_;
    bool globalTableRead_ = false;
};

// The extension block as the player holds it: the actions always, the later
// parts that were present.
void TDescriber::Extension(TObjectManager& m, QJsonObject& page, bool laterParts) {
    QJsonArray enter, leave;
    for (const TActionStruct& a : m.EnterActions) enter.append(fields::DumpAction(a));
    for (const TActionStruct& a : m.LeaveActions) leave.append(fields::DumpAction(a));
    page["enter"] = enter;
    page["leave"] = leave;
    // Older books have just the two action lists.
    if (!laterParts) return;
    // An offset of -1 marks a part that is absent. A part that is present but empty is still
    // written, so a menu without items differs from no menu.
    if (m.Extension[2] != -1) {
        QJsonArray items;
        for (const auto& item : m.MenuItems) items.append(fields::DumpFields(*item));
        page["menu"] = QJsonObject{{"MenuBarOn", m.MenuBarOn}, {"items", items}};
    }
    if (m.Extension[3] != -1) page["tabOrder"] = IdsJson(m.TabOrder);
    if (m.Extension[4] != -1) {
        // Without the flag the record after it means nothing to the player.
        QJsonObject options{{"Flag", m.HasPageOptions}};
        if (m.HasPageOptions) {
            // This replaces the whole object, so the flag has to be set again afterwards.
            options = OptionsJson(m.PageOptions);
            options["Flag"] = m.HasPageOptions;
        }
        page["options"] = options;
    }
}

// Describes the page that was loaded last, so BeginPage and LoadPageRecord must have run for the
// same n. LastStop tells how far the player came, and the members after that point are left out.
QJsonObject TDescriber::Page(TBookStruct& book, int n) {
    const fields::TDumpedVersion forms = Forms();
    TObjectManager& m = *book.PageManager;
    const TPagePointer& entry = book.PageTable[size_t(n)];
    // The id comes from the book's page table and not from the page record, so an unreadable page
    // still has it.
    QJsonObject page{{"PageId", entry.PageId}};
    if (m.LastStop == TPageStop::Header || m.LastStop == TPageStop::Parts) {
        Note("the page record at offset " + std::to_string(entry.Offset) +
             (m.LastStop == TPageStop::Header ? " has no header with the runtime magic"
                                              : ": its background, hidden list or properties cannot be reached") +
             "; described as a page the player cannot read");
        page["readable"] = false;
        return page;
    }
    QJsonObject info = fields::DumpFields(m.PageInfo);
    info.remove("Kind");
    page["info"] = info;
    page["background"] = BackgroundJson(m.Background);
    page["hidden"] = IdsJson(m.HiddenObjects);
    if (book.VersionAbove(2, 7)) page["database"] = fields::DumpFields(m.DBInfo);
    page["objects"] = objects_;
    switch (m.LastStop) {
    case TPageStop::ObjectTable:
    case TPageStop::DataTable:
        Note(std::string("the ") + (m.LastStop == TPageStop::ObjectTable ? "object" : "data") +
             " table's head cannot be read: the player stops reading the page there; described as endKind -1");
        page["endKind"] = -1;
        return page;
    // TableStopped has set stopKind_ and noted the place during the load.
    case TPageStop::ObjectEntry:
        page["endKind"] = stopKind_;
        return page;
    default: break;
    }
    page["data"] = pageData_;
    // For these versions the "extension" member is missing altogether, which is not the same as
    // the false written below.
    if (!book.VersionAbove(2, 6)) return page;
    // After a stop inside the extension block, it counts as reached only if at least one of the
    // first two offsets was read. After any other outcome this is true, and the header's offset
    // alone decides.
    const bool reached = m.Extension[0] != -1 || m.Extension[1] != -1 || m.LastStop != TPageStop::Extension;
    if (m.LastStop == TPageStop::Extension)
        Note("the extension block at offset " + std::to_string(m.Header.ExtensionOffset) +
             " cannot be read in full: the player stops reading the page there; described with what it holds, "
             "which zqvmake writes whole");
    if (m.Header.ExtensionOffset == -1 || !reached) {
        page["extension"] = false;
        return page;
    }
    Extension(m, page, book.VersionAbove(3, 1));
    return page;
}

QJsonObject TDescriber::Book(TBookStruct& book) {
    const fields::TDumpedVersion forms = Forms();
    TBookStructOptions& o = book.Options;
    QJsonObject out;
    out["version"] = QString("%1.%2").arg(o.Major).arg(o.Minor);
    out["header"] = QJsonObject{{"PageIdCounter", book.Header.PageIdCounter},
                                {"HeaderReserved", book.Header.HeaderReserved}};
    out["options"] = OptionsJson(o);
    out["start"] = QJsonObject{{"ObjectIdCounter", book.StartBlock.ObjectIdCounter}};
    QJsonArray pages;
    for (int n = 0; n < book.PageCount(); ++n) {
        // The order matters: clear, load, describe. The pages share one PageManager, so each must
        // be described before the next load replaces it.
        BeginPage(n);
        book.LoadPageRecord(n);
        pages.append(Page(book, n));
    }
    // Notes made from here on no longer carry the last page's place.
    place_.clear();
    out["pages"] = pages;
    out["global"] = global_;
    out["pageData"] = pageDataObjects_;
    // Written only when neither of the two global tables was read; two empty arrays alone would
    // look like tables without entries.
    if (!globalTableRead_) out["globalTables"] = false;
    // One correction for every table is kept; tables corrected each their
    // own way are written in zqvmake's layout.
    if (shifts_.size() == 1 && *shifts_.begin() != 0) out["tableShift"] = *shifts_.begin();
    return out;
}

}  // namespace

// On failure ok is false, the result holds just "error", and notes is left untouched. notes may be
// null.
QJsonObject DescribeStoredBook(const std::string& nativePath, bool& ok, std::vector<std::string>* notes) {
    // Declared before the book, which keeps a pointer to it, so it is destroyed after the book.
    TDescriber describer;
    TBookStruct book;
    book.KeepStoredPaths = true;
    book.LoadObserver = &describer;
    describer.book_ = &book;
    // The fonts as the player's loader takes them from the font file it finds.
    QJsonArray fonts;
    // Has to be set before the book is opened. The font's bytes are written as hex, since a JSON
    // text cannot hold arbitrary bytes.
    book.FontManager.EntryRead = [&fonts](const TFontEntry& entry, const std::string& data) {
        fonts.append(QJsonObject{{"Face", StoredText(entry.FaceName)},
                                 {"Text", StoredText(entry.FirstText)},
                                 {"DataHex", fields::HexText(reinterpret_cast<const uint8_t*>(data.data()), data.size())}});
    };
    ok = book.OpenRuntimeFile(nativePath, true);
    if (!ok) return {{"error", LoadRefusal(book.LoadError)}};
    // Loads the pages too, so the notes are complete only after this call and are copied below.
    QJsonObject out = describer.Book(book);
    if (!fonts.isEmpty()) out["fonts"] = fonts;
    if (notes) *notes = describer.notes_;
    return out;
}
