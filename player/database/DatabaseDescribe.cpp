/*
 * Builds database files from a JSON description and dumps a loaded page database as JSON.
 * WriteDescribedDatabases hands each database to WriteOne, which stages the files and walks the
 * key tree, appending a key's row to the record file before the key goes to the index file with
 * the row's offset. A TWriteContext carries both files, the column count and the highest
 * identifier through that walk. Errors travel back as a text to which the callers add the place,
 * and a failure discards everything staged. DumpPageDatabase goes the other way, through
 * GetRecord, but its output is not in the form the writer takes.
 */
#include "DatabaseDescribe.h"

#include <QJsonArray>

#include <algorithm>
#include <cctype>
#include <utility>

#include "Database.h"
#include "bookdesc/BookDescription.h"
#include "core/ObjectManager.h"
#include "fs/FileOps.h"
#include "text/QtText.h"

#include <cerrno>

namespace {

// State of one database while its tree is written. MaxId collects the highest identifier seen,
// from which WriteOne derives the identifier counter.
struct TWriteContext {
    TFile* Records = nullptr;
    TFile* Keys = nullptr;
    int16_t Columns = 33;
    uint32_t MaxId = 0;
};

// The three key columns and the data columns of a row (columns 3 on).
bool ReadRow(const QJsonObject& o, const std::array<std::string, 3>& keys, int16_t columns, TdbfMemoryKey& row,
             std::string& error) {
    std::vector<std::string> k, data;
    if (!DescTextList(o, "Keys", k, error) || !DescTextList(o, "Row", data, error)) return false;
    if (o.contains("Keys") && k.size() > 3) {
        error = "Keys: at most three texts";
        return false;
    }
    // Given Keys replace all three names from the tree, not just the ones listed: with Keys of one
    // text, columns 1 and 2 become empty.
    for (size_t i = 0; i < 3; ++i) row.Columns[i] = o.contains("Keys") ? (i < k.size() ? k[i] : std::string()) : keys[i];
    // Rows are written with the file's columns: the first three are the keys.
    const size_t room = size_t(std::max(columns - 3, 0));
    if (data.size() > room) {
        error = "Row: at most " + std::to_string(room) + " data columns (Columns " + std::to_string(columns) + ")";
        return false;
    }
    // The room check above keeps 3 + i within the row: 33 columns leave room for 30 texts, so the
    // last index is 32. With three columns or fewer there is no room and any data text is an
    // error.
    for (size_t i = 0; i < data.size(); ++i) row.Columns[3 + i] = data[i];
    return true;
}

// One key record: name, id, optional row (written to the record file first).
bool WriteKey(const QJsonObject& o, const std::array<std::string, 3>& keys, TWriteContext& ctx, std::string& error) {
    // The nested lists are among the accepted names because the same JSON object describes a key
    // and holds its children. WriteKeyTree reads those.
    if (!DescKeys(o, {"Name", "Id", "Row", "Keys", "Carry", "RecordOffset", "subcategories", "entries", "categories"},
                  "", error))
        return false;
    TKeyEntry key;
    std::string name;
    // Packed fields are filled through aligned locals.
    uint32_t id = 0, offset = 0;
    uint8_t carry = 0;
    // The limit leaves one byte of the fixed Name field for the terminating zero.
    if (!DescTextField(o, "Name", name, error, sizeof key.Name - 1) || !DescIntField(o, "Id", id, error) ||
        !DescIntField(o, "Carry", carry, error) || !DescIntField(o, "RecordOffset", offset, error))
        return false;
    key.SetName(name);
    key.Id = id, key.Carry = carry, key.RecordRef = offset;
    if (o.contains("Row") || o.contains("Keys")) {
        TdbfMemoryKey row;
        if (!ReadRow(o, keys, ctx.Columns, row, error)) return false;
        // The row goes out first because its offset is known only then. It replaces a RecordOffset
        // from the description, which counts only for a key with neither Row nor Keys.
        key.RecordRef = WriteDbdRecord(*ctx.Records, row, ctx.Columns);
    }
    // Must run for every key, the index's own included, or the derived counter could hand out an
    // identifier already in use.
    ctx.MaxId = std::max(ctx.MaxId, uint32_t(key.Id));
    WriteKeyEntry(key, *ctx.Keys);
    return true;
}

void WriteCount(TWriteContext& ctx, size_t n) {
    WriteLong(uint32_t(n), *ctx.Keys);
}

bool ReadBinding(const QJsonObject& o, TDBSpecial& b, const std::string& baseDir, std::string& error) {
    if (!DescKeys(o, {"Id", "Flags", "Kind", "Color1", "Color2", "Text1", "Text2", "actions", "Font", "Picture1",
                      "Picture2"},
                  "", error))
        return false;
    QJsonArray actions;
    if (!DescIntField(o, "Id", b.Id, error) || !DescIntField(o, "Flags", b.Flags, error) ||
        !DescIntField(o, "Kind", b.Kind, error) || !DescIntField(o, "Color1", b.Color1, error) ||
        !DescIntField(o, "Color2", b.Color2, error) || !DescTextField(o, "Text1", b.Text1, error) ||
        !DescTextField(o, "Text2", b.Text2, error) || !DescArrayField(o, "actions", actions, error))
        return false;
    // Checked before the actions are read, since the index of each one is used directly on the
    // array of four.
    if (actions.size() > 4) {
        error = "actions: at most four actions";
        return false;
    }
    if (!DescEachObject(o, "actions", error, [&](const QJsonObject& a, int i, std::string& e) {
            return DescAction(a, b.Actions[size_t(i)], e);
        }))
        return false;
    if (o.contains("Font")) {
        QJsonObject f;
        // These defaults match the font a new TDBSpecial starts with, so a Font that gives just a
        // weight keeps the usual face and height.
        int32_t height = 8;
        std::string face = "MS Sans Serif";
        if (!DescObjectField(o, "Font", f, error)) return false;
        if (!DescKeys(f, {"Face", "Height", "Weight", "Color"}, "", error) ||
            !DescIntField(f, "Height", height, error) || !DescTextField(f, "Face", face, error, 31)) {
            error = DescAt("Font", error);
            return false;
        }
        // Height and face go through InitFontRecord, while Weight and Color are read straight into
        // the record. They must come afterwards, or setting up the font could overwrite them.
        InitFontRecord(b.Font, int(height), false, face.c_str());
        if (!DescIntField(f, "Weight", b.Font.LogFont.lfWeight, error) || !DescIntField(f, "Color", b.Font.Color, error)) {
            error = DescAt("Font", error);
            return false;
        }
    }
    return DescBitmapField(o, "Picture1", baseDir, b.Picture1, error) &&
           DescBitmapField(o, "Picture2", baseDir, b.Picture2, error);
}

// The key index: the index's own record, then categories, subcategories and
// entries, each list preceded by its count.
bool WriteKeyTree(const QJsonObject& d, TWriteContext& ctx, std::string& error) {
    QJsonObject index;
    QJsonArray cats;
    if (!DescObjectField(d, "Index", index, error) || !DescArrayField(d, "categories", cats, error)) return false;
    // The format puts the number of children before the key they belong to, at each level: count,
    // key, then the children. The count is therefore taken from the JSON list before any child is
    // looked at.
    WriteCount(ctx, size_t(cats.size()));
    if (!WriteKey(index, {}, ctx, error)) {
        error = DescAt("Index", error);
        return false;
    }
    return DescEachObject(d, "categories", error, [&](const QJsonObject& c, int, std::string& e) {
        std::string cn;
        QJsonArray subs;
        if (!DescTextField(c, "Name", cn, e) || !DescArrayField(c, "subcategories", subs, e)) return false;
        WriteCount(ctx, size_t(subs.size()));
        // The names on the way down become the row's key columns: category "A" gets "A", "", "";
        // its subcategory "B" gets "A", "B", ""; an entry "C" below gets "A", "B", "C". Keys in
        // the description override them.
        if (!WriteKey(c, {cn, "", ""}, ctx, e)) return false;
        return DescEachObject(c, "subcategories", e, [&](const QJsonObject& s, int, std::string& e2) {
            std::string sn;
            QJsonArray entries;
            // Read here without a length limit, for the key columns; WriteKey reads the same name
            // again and applies the limit.
            if (!DescTextField(s, "Name", sn, e2) || !DescArrayField(s, "entries", entries, e2)) return false;
            WriteCount(ctx, size_t(entries.size()));
            if (!WriteKey(s, {cn, sn, ""}, ctx, e2)) return false;
            return DescEachObject(s, "entries", e2, [&](const QJsonObject& en, int, std::string& e3) {
                std::string name;
                return DescTextField(en, "Name", name, e3) && WriteKey(en, {cn, sn, name}, ctx, e3);
            });
        });
    });
}

// A staged file beside the book, as a record file.
TFile* StageFile(plat::StagedFiles& files, const std::string& path, std::vector<std::unique_ptr<TFile>>& open,
                 std::string& error) {
    std::string message;
    plat::StagedFile* staged = files.Add(path, message);
    if (!staged) {
        error = ": " + message;
        return nullptr;
    }
    // The list owns the TFile and the caller gets a plain pointer. As the list holds unique_ptr,
    // that pointer stays good when more files are added, and ends with the list.
    open.push_back(std::make_unique<TFile>(staged->fd(), false));
    return open.back().get();
}

std::string WriteFailure(const std::string& path) {
    // Depends on the caller setting errno to 0 before writing; otherwise the cause of some earlier
    // failure would be named. With errno still 0 the message is "short write".
    return ": " + plat::ShownName(path) + ": " + (errno != 0 ? plat::ErrorText(errno) : std::string("short write"));
}

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char above 0x7F
    // can be.
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// The files' name without extension from a database's "Name", a plain file name.
bool DatabaseBase(const QJsonValue& nameValue, std::string& base) {
    const std::string name = nameValue.toString().toStdString();
    if (!nameValue.isString() || name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
        return false;
    // Cuts at the last dot: "a.b.dbd" gives "a.b", and a name without a dot is kept whole.
    base = name.substr(0, name.find_last_of('.'));
    return true;
}

// The folder of OUT, "" or ending in '/'.
std::string FolderOf(const std::string& outPath) {
    // "out/book" gives "out/"; a bare file name gives "", which leaves the database names relative
    // as well.
    const size_t slash = outPath.find_last_of('/');
    return slash == std::string::npos ? std::string() : outPath.substr(0, slash + 1);
}

bool WriteOne(const QJsonObject& d, const std::string& folder, const std::string& baseDir, plat::StagedFiles& files,
              std::string& error) {
    if (!DescKeys(d, {"Name", "Magic", "Columns", "Format", "Unused", "IdCounter", "Index", "categories", "bindings"},
                  "", error))
        return false;
    const QJsonValue nameValue = d["Name"];
    std::string base;
    if (!DatabaseBase(nameValue, base)) {
        error = "Name: a plain file name expected, got " + DescShown(nameValue);
        return false;
    }
    const std::string stem = folder + base;
    TWriteContext ctx;
    int16_t format = 1;
    int32_t unused = 0;
    std::string magic = "DBD";
    if (!DescIntField(d, "Columns", ctx.Columns, error) || !DescIntField(d, "Format", format, error) ||
        !DescIntField(d, "Unused", unused, error) || !DescTextField(d, "Magic", magic, error, 4))
        return false;
    if (ctx.Columns < 0 || ctx.Columns > 33) {
        error = "Columns: 0 to 33 expected";
        return false;
    }
    // The text may be shorter than the four bytes written; "DBD" is filled up with a zero, as in
    // the header of WriteDatabaseHeader.
    magic.resize(4, '\0');
    // Two databases (or a database and the book) would share files.
    const std::string rows = Lower(stem + ".dbd");
    // Comparing the record file's name is enough between databases, since one stem names all files
    // of a database and its .dbd file is staged first.
    for (const auto& target : files.Targets())
        if (Lower(target.string()) == rows) {
            error = "Name: " + DescShown(nameValue) +
                    " names the files of an earlier database (names are equal ignoring case)";
            return false;
        }

    std::vector<std::unique_ptr<TFile>> open;
    TFile* records = StageFile(files, stem + ".dbd", open, error);
    TFile* keys = records ? StageFile(files, stem + ".dbx", open, error) : nullptr;
    if (!keys) return false;
    // Cleared so that WriteFailure reports an error from these writes and not an older one.
    errno = 0;
    for (TFile* f : {records, keys}) {
        // Rows and keys are many small fields: they go to the files in blocks.
        f->GatherWrites();
        WriteBytes(magic.data(), 4, *f);
        WriteShort(ctx.Columns, *f);
        WriteShort(format, *f);
        WriteLong(unused, *f);
    }
    ctx.Records = records;
    ctx.Keys = keys;
    // The counter follows the header but depends on the highest identifier in the tree, known only
    // after the walk. A zero holds its place and is overwritten below.
    const int64_t counterAt = keys->Position();
    uint32_t counter = 0;
    WriteLong(counter, *keys);
    if (!WriteKeyTree(d, ctx, error)) return false;
    // With 41 as the highest identifier the counter becomes 42, unless the description gives an
    // IdCounter of its own.
    counter = ctx.MaxId + 1;
    if (!DescIntField(d, "IdCounter", counter, error)) return false;
    // The tree is complete by now, so the position can move back; nothing may be appended to the
    // key file after this without seeking to its end.
    keys->Seek(counterAt);
    WriteLong(counter, *keys);
    // Each file's last block written and judged on its own, so the cause is its own.
    for (auto [file, extension] : {std::pair{records, ".dbd"}, std::pair{keys, ".dbx"}})
        if (!file->Flush() || !file->Good()) {
            error = WriteFailure(stem + extension);
            return false;
        }
    if (!d.contains("bindings")) {
        // The bindings of an earlier book of this name go with it.
        std::string message;
        // ReadBindings looks for a .dbi file by name alone, so a leftover one would be loaded with
        // the new database.
        if (!files.AddRemoval(stem + ".dbi", message, true)) {
            error = ": " + message;
            return false;
        }
    } else {
        // The writer takes plain pointers; owned keeps the records alive until WriteDbiFile is
        // done. Both lists grow in step.
        std::vector<std::unique_ptr<TDBSpecial>> owned;
        std::vector<const TDBSpecial*> list;
        if (!DescEachObject(d, "bindings", error, [&](const QJsonObject& b, int, std::string& e) {
                owned.push_back(std::make_unique<TDBSpecial>());
                list.push_back(owned.back().get());
                return ReadBinding(b, *owned.back(), baseDir, e);
            }))
            return false;
        // WriteDbiFile would drop the surplus without a word, so too long a list is turned into an
        // error first.
        if (list.size() > 0xFFFF) {
            error = "bindings: at most 65535";
            return false;
        }
        // Staged after the bindings have been read, so a mistake in the description is reported
        // before this file is begun.
        TFile* dbi = StageFile(files, stem + ".dbi", open, error);
        if (!dbi) return false;
        errno = 0;
        if (!WriteDbiFile(*dbi, list)) {
            error = WriteFailure(stem + ".dbi");
            return false;
        }
    }
    return true;
}

QString Text(const std::string& s) { return plat::FromCp1252(s); }

QJsonObject KeyJson(const TObjectManager& page, const TKeyEntry& key) {
    // Identifiers are unsigned 32-bit numbers; the wider type keeps those above 2147483647 from
    // turning negative in JSON.
    QJsonObject o{{"Name", Text(std::string(key.GetName()))}, {"Id", qint64(key.Id)}};
    TdbfMemoryKey row;
    // A key without a row has no Keys or Row in the output, which sets it apart from a key whose
    // row is empty.
    if (GetRecord(page, key, row)) {
        QJsonArray keys, data;
        for (int i = 0; i < 3; ++i) keys.append(Text(row.Columns[size_t(i)]));
        int last = 32;
        while (last >= 3 && row.Columns[size_t(last)].empty()) --last;
        // Only trailing empty columns are dropped, as the position in the list is the column: "a",
        // "", "b" in columns 3 to 5 stay three texts.
        for (int i = 3; i <= last; ++i) data.append(Text(row.Columns[size_t(i)]));
        o["Keys"] = keys;
        o["Row"] = data;
    }
    return o;
}

}  // namespace

bool WriteDescribedDatabases(const QJsonValue& list, const std::string& outPath, const std::string& baseDir,
                             plat::StagedFiles& files, std::string& error) {
    const std::string folder = FolderOf(outPath);
    // DescEachObject takes a list as a member of an object, so the bare list is wrapped under an
    // empty name.
    const QJsonObject holder{{"", list}};
    if (!list.isArray()) {
        error = ": a list expected, got " + DescShown(list);
        return false;
    }
    const bool ok = DescEachObject(holder, "", error, [&](const QJsonObject& d, int, std::string& e) {
        return WriteOne(d, folder, baseDir, files, e);
    });
    // The staged files are shared with the caller, and everything in them is discarded, including
    // databases of this list that had already succeeded.
    if (!ok) files.DiscardAll();
    return ok;
}

// Names the files without writing them, so the stems must be built as in WriteOne. Entries with an
// unusable name are skipped, as WriteOne refuses them with an error.
void ListDescribedDatabases(const QJsonValue& list, const std::string& outPath, std::vector<TBookOutput>& files) {
    const QJsonArray entries = list.toArray();
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject d = entries[i].toObject();
        std::string base;
        if (!DatabaseBase(d["Name"], base)) continue;
        const std::string stem = FolderOf(outPath) + base, place = "[" + std::to_string(i) + "].Name";
        const std::string of = " of database " + base;
        files.push_back({stem + ".dbd", "the records" + of, place, ""});
        files.push_back({stem + ".dbx", "the key index" + of, place, ""});
        if (d.contains("bindings")) files.push_back({stem + ".dbi", "the bindings" + of, place, ""});
    }
}

void RegisterDatabaseDescriber() {
    // The member "databases" of a description is tied to both functions, the one that writes and
    // the one that lists.
    RegisterBookFilesWriter("databases", WriteDescribedDatabases, ListDescribedDatabases);
}

QJsonObject DumpPageDatabase(TObjectManager& page) {
    const TdBaseInfo& info = page.DBInfo;
    QJsonArray columns;
    // A column name may fill its 11 bytes with no terminating zero, so the length is bounded by
    // strnlen.
    for (const auto& c : info.Columns) columns.append(Text(std::string(c, strnlen(c, 11))));
    QJsonObject out{{"Name", Text(info.Name)}, {"Flags", info.DbFlags}, {"Columns", columns}};
    QJsonArray cats;
    // A page without a key index still gives an empty "categories" list, so the member is there in
    // either case.
    if (const TKeyEntryArrayManager* index = KeyIndexOf(page)) {
        for (const auto& c : index->Categories) {
            QJsonObject co = KeyJson(page, c->Key);
            QJsonArray subs;
            for (const auto& s : c->Subcategories) {
                QJsonObject so = KeyJson(page, s->Key);
                QJsonArray entries;
                for (uint32_t e = 0; e < s->Count(); ++e) {
                    TKeyEntry key;
                    if (s->Entries->GetKeyEntry(e, key)) entries.append(KeyJson(page, key));
                }
                so["entries"] = entries;
                subs.append(so);
            }
            co["subcategories"] = subs;
            cats.append(co);
        }
    }
    out["categories"] = cats;
    QJsonArray bindings;
    // The order is that of the page's sorted list, Kind and then Id, not that of the binding file.
    // Pictures appear as true or false, without their image data.
    for (const auto& b : page.DBSpecials) {
        QJsonArray actions;
        for (const TActionStruct& a : b->Actions)
            actions.append(QJsonObject{{"Code", a.Code},
                                       {"Flags", a.Flags},
                                       {"Param", a.Param},
                                       {"TargetId", a.TargetId},
                                       {"StartDelay", a.StartDelay}});
        bindings.append(QJsonObject{{"Id", b->Id},
                                    {"Kind", b->Kind},
                                    {"Flags", b->Flags},
                                    {"Color1", qint64(b->Color1)},
                                    {"Color2", qint64(b->Color2)},
                                    {"Text1", Text(b->Text1)},
                                    {"Text2", Text(b->Text2)},
                                    {"Picture1", b->Picture1 != nullptr},
                                    {"Picture2", b->Picture2 != nullptr},
                                    {"actions", actions}});
    }
    out["bindings"] = bindings;
    return out;
}
