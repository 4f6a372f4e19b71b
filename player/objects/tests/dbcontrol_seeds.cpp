// Seeds of objects_records_fuzz for the list, combo-box, quick-search and tree
// records, described as zqvmake describes them and written by their writers,
// each after its kind's number (core/ObjectKind.h).
// Usage: dbcontrol_seeds <folder>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bookdesc/RecordJson.h"
#include "core/ObjectKind.h"
#include "foundation/File.h"
#include "objects/DbControlsDescribe.h"
#include "objects/FastSearch.h"
#include "objects/ListCombo.h"
#include "objects/TreeListData.h"

namespace {
// Lets the record write itself through TFile into a scratch file, reads those bytes back, deletes
// the scratch file and writes the seed as the kind followed by the record. Returns false when the
// scratch file cannot be opened or the output stream ends in a failed state.
bool WriteSeed(const std::string& folder, const std::string& name, int kind, TData& record) {
    const std::string tmp = folder + "/" + name + ".rec";
    {
        // The inner scope ends f's lifetime before the ifstream below opens the same path.
        TFile f;
        if (!f.OpenNative(tmp, TFile::ReadWrite | TFile::Create)) return false;
        record.Write(f);
    }
    std::ifstream in(tmp, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(tmp.c_str());
    std::ofstream out(folder + "/" + name, std::ios::binary);
    // The cast makes the kind exactly one byte; streaming the int itself would put decimal digits
    // in front of the record.
    out << char(kind) << bytes;
    return bool(out);
}

// Text that does not parse gives an empty object, not an error, so a typo in a seed's JSON looks
// like a description without keys.
QJsonObject Json(const char* text) { return QJsonDocument::fromJson(text).object(); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dbcontrol_seeds <folder>\n");
        return 2;
    }
    // Must come before the QGuiApplication, which picks its platform plugin while being
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string folder = argv[1];
    std::string error;
    bool ok = true;
    struct ListSeed {
        const char* name;
        int kind;
        const char* json;
        int32_t flags;
    } lists[] = {
        {"list_pages", ObjectKind::ListBox, R"({"PageIds": [100, 101, 5], "BackColor": 16777215})", 0xD},
        {"list_sections", ObjectKind::ListBox, R"({"Font": {"Face": "Arial", "Height": 18, "Color": 128}})", 0x31},
        {"combo_entries", ObjectKind::ComboBox, R"({"BackColor": 12632256})", 0x40},
    };
    for (const ListSeed& s : lists) {
        // Both kinds are held and described through the list record's type; only the object
        // created here differs.
        std::unique_ptr<TListItemData> d(s.kind == ObjectKind::ComboBox ? new TComboItemData() : new TListItemData());
        d->Flags = s.flags;
        // The old ok stands last so that one failed seed does not stop the later ones from being
        // written, yet still makes the exit code 1.
        ok = fields::DescribeAs<TListItemData>(Json(s.json), *d, error) && WriteSeed(folder, s.name, s.kind, *d) && ok;
    }
    TFastSearchData search;
    ok = fields::DescribeAs<TFastSearchData>(Json(R"({"ColumnName": "Feld01", "Text": "Reh"})"), search, error) &&
         WriteSeed(folder, "fastsearch", ObjectKind::FastSearch, search) && ok;
    struct TreeSeed {
        const char* name;
        int32_t flags;
        const char* json;
        bool stored;
    } trees[] = {
        {"tree_builtin", 0x1FF, R"({"TransparentBack": 1})", false},
        {"tree_presence", 0x0FF | kTreePresenceBytes | kTreeStoredTextGap, R"({"TextGap": 7})", true},
        {"tree_peek", 0x0DD, R"({"ExtraIndent": 4, "ExtraHeight": 3})", true},
        {"tree_files", 0x10FF, R"({"ClosedBitmapFile": "zu.bmp", "OpenBitmapFile": "auf.bmp"})", false},
    };
    for (const TreeSeed& s : trees) {
        TTreeListItemData d;
        d.Flags = s.flags;
        // Only seeds marked stored get folder bitmaps in the record, set before the JSON is
        // applied.
        if (s.stored) {
            d.ClosedBitmap = MakeTreeFolderBitmap(false);
            d.OpenBitmap = MakeTreeFolderBitmap(true);
        }
        ok = DescribeTreeList(Json(s.json), d, error) && WriteSeed(folder, s.name, ObjectKind::NaviTree, d) && ok;
    }
    if (!ok) std::fprintf(stderr, "dbcontrol_seeds: %s\n", error.c_str());
    return ok ? 0 : 1;
}
