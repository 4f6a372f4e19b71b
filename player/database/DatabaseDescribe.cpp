#include "DatabaseDescribe.h"

#include <QJsonArray>

#include <algorithm>

#include "Database.h"
#include "bookdesc/BookDescription.h"
#include "core/ObjectManager.h"
#include "fs/FileOps.h"
#include "text/QtText.h"

namespace {

struct TWriteContext {
    TFile* Records = nullptr;
    TFile* Keys = nullptr;
    int16_t Columns = 33;
    uint32_t MaxId = 0;
    std::string BaseDir;
};

bool ReadRow(const QJsonObject& o, const std::array<std::string, 3>& keys, TdbfMemoryKey& row, std::string& error) {
    if (o.contains("Keys")) {
        const QJsonArray k = o["Keys"].toArray();
        for (int i = 0; i < 3; ++i) row.Columns[size_t(i)] = i < k.size() ? DescText(k[i]) : std::string();
    } else {
        for (int i = 0; i < 3; ++i) row.Columns[size_t(i)] = keys[size_t(i)];
    }
    const QJsonArray data = o["Row"].toArray();
    if (data.size() > 30) {
        error = "Row: more than 30 data columns";
        return false;
    }
    for (int i = 0; i < data.size(); ++i) row.Columns[size_t(3 + i)] = DescText(data[i]);
    return true;
}

// One key record: name, id, optional row (written to the record file first).
bool WriteKey(const QJsonObject& o, const std::array<std::string, 3>& keys, TWriteContext& ctx, std::string& error) {
    if (!DescKeys(o, {"Name", "Id", "Row", "Keys", "Carry", "RecordOffset", "subcategories", "entries", "categories"},
                  "key record", error))
        return false;
    TKeyEntry key;
    key.SetName(DescText(o["Name"]));
    // Packed fields are filled through aligned locals.
    uint32_t id = 0, offset = 0;
    uint8_t carry = 0;
    if (!DescIntField(o, "Id", id, error) || !DescIntField(o, "Carry", carry, error) ||
        !DescIntField(o, "RecordOffset", offset, error))
        return false;
    key.Id = id, key.Carry = carry, key.RecordRef = offset;
    if (o.contains("Row") || o.contains("Keys")) {
        TdbfMemoryKey row;
        if (!ReadRow(o, keys, row, error)) return false;
        key.RecordRef = WriteDbdRecord(*ctx.Records, row, ctx.Columns);
    }
    ctx.MaxId = std::max(ctx.MaxId, uint32_t(key.Id));
    WriteKeyEntry(key, *ctx.Keys);
    return true;
}

void WriteCount(TWriteContext& ctx, const QJsonArray& a) {
    const uint32_t n = uint32_t(a.size());
    WriteLong(n, *ctx.Keys);
}

bool ReadBinding(const QJsonObject& o, TDBSpecial& b, const std::string& baseDir, std::string& error) {
    if (!DescKeys(o, {"Id", "Flags", "Kind", "Color1", "Color2", "Text1", "Text2", "actions", "Font", "Picture1",
                      "Picture2"},
                  "binding", error))
        return false;
    if (!DescIntField(o, "Id", b.Id, error) || !DescIntField(o, "Flags", b.Flags, error) ||
        !DescIntField(o, "Kind", b.Kind, error) || !DescIntField(o, "Color1", b.Color1, error) ||
        !DescIntField(o, "Color2", b.Color2, error))
        return false;
    b.Text1 = DescText(o["Text1"]);
    b.Text2 = DescText(o["Text2"]);
    const QJsonArray actions = o["actions"].toArray();
    for (int i = 0; i < actions.size() && i < 4; ++i)
        if (!DescAction(actions[i].toObject(), b.Actions[size_t(i)], error)) return false;
    if (o.contains("Font")) {
        const QJsonObject f = o["Font"].toObject();
        if (!DescKeys(f, {"Face", "Height", "Weight", "Color"}, "Font", error)) return false;
        int64_t height = 8;
        if (!DescInt(f, "Height", height, error)) return false;
        const std::string face = f.contains("Face") ? DescText(f["Face"]) : std::string("MS Sans Serif");
        InitFontRecord(b.Font, int(height), false, face.c_str());
        if (!DescIntField(f, "Weight", b.Font.LogFont.lfWeight, error) || !DescIntField(f, "Color", b.Font.Color, error))
            return false;
    }
    for (int k = 1; k <= 2; ++k) {
        const char* key = k == 1 ? "Picture1" : "Picture2";
        if (!o.contains(key)) continue;
        std::string path = o[key].toString().toStdString();
        if (!path.empty() && path[0] != '/') path = baseDir + "/" + path;
        std::string cause;
        const std::optional<std::string> read = plat::ReadWholeFileNative(path, &cause);
        if (!read) {
            error = std::string(key) + ": no bitmap file " + path + ": " + cause;
            return false;
        }
        const std::string& bytes = *read;
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
            error = std::string(key) + ": no bitmap file " + path;
            return false;
        }
        auto block = std::make_unique<plat::GlobalBlock>();
        block->bytes.assign(bytes.begin() + 14, bytes.end());
        (k == 1 ? b.Picture1 : b.Picture2) = std::make_unique<plat::TDib>(std::move(block));
    }
    return true;
}

bool WriteOne(const QJsonObject& d, const std::string& folder, const std::string& baseDir, std::string& error) {
    if (!DescKeys(d, {"Name", "Magic", "Columns", "Format", "Unused", "IdCounter", "Index", "categories", "bindings"},
                  "database", error))
        return false;
    const std::string name = d["Name"].toString().toStdString();
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        error = "database: Name must be a plain file name";
        return false;
    }
    const size_t dot = name.find_last_of('.');
    const std::string stem = folder + (dot == std::string::npos ? name : name.substr(0, dot));
    TWriteContext ctx;
    ctx.BaseDir = baseDir;
    int16_t format = 1;
    int32_t unused = 0;
    if (!DescIntField(d, "Columns", ctx.Columns, error) || !DescIntField(d, "Format", format, error) ||
        !DescIntField(d, "Unused", unused, error))
        return false;
    std::string magic = d.contains("Magic") ? d["Magic"].toString().toStdString() : std::string("DBD");
    magic.resize(4, '\0');

    TFile records, keys;
    if (!records.OpenNative(stem + ".dbd", TFile::ReadWrite | TFile::Create | TFile::Truncate) ||
        !keys.OpenNative(stem + ".dbx", TFile::ReadWrite | TFile::Create | TFile::Truncate)) {
        error = "database: cannot write " + stem + ".dbd/.dbx";
        return false;
    }
    for (TFile* f : {&records, &keys}) {
        WriteBytes(magic.data(), 4, *f);
        WriteShort(ctx.Columns, *f);
        WriteShort(format, *f);
        WriteLong(unused, *f);
    }
    ctx.Records = &records;
    ctx.Keys = &keys;
    const int64_t counterAt = keys.Position();
    uint32_t counter = 0;
    WriteLong(counter, keys);

    const QJsonArray cats = d["categories"].toArray();
    WriteCount(ctx, cats);
    if (!WriteKey(d["Index"].toObject(), {}, ctx, error)) return false;
    for (const QJsonValue& cv : cats) {
        const QJsonObject c = cv.toObject();
        const std::string cn = DescText(c["Name"]);
        const QJsonArray subs = c["subcategories"].toArray();
        WriteCount(ctx, subs);
        if (!WriteKey(c, {cn, "", ""}, ctx, error)) return false;
        for (const QJsonValue& sv : subs) {
            const QJsonObject s = sv.toObject();
            const std::string sn = DescText(s["Name"]);
            const QJsonArray entries = s["entries"].toArray();
            WriteCount(ctx, entries);
            if (!WriteKey(s, {cn, sn, ""}, ctx, error)) return false;
            for (const QJsonValue& ev : entries)
                if (!WriteKey(ev.toObject(), {cn, sn, DescText(ev.toObject()["Name"])}, ctx, error)) return false;
        }
    }
    counter = ctx.MaxId + 1;
    if (!DescIntField(d, "IdCounter", counter, error)) return false;
    keys.Seek(counterAt);
    WriteLong(counter, keys);
    if (!records.Good() || !keys.Good()) {
        error = "database: writing " + stem + " failed";
        return false;
    }
    if (d.contains("bindings")) {
        std::vector<std::unique_ptr<TDBSpecial>> owned;
        std::vector<const TDBSpecial*> list;
        for (const QJsonValue& bv : d["bindings"].toArray()) {
            owned.push_back(std::make_unique<TDBSpecial>());
            if (!ReadBinding(bv.toObject(), *owned.back(), baseDir, error)) return false;
            list.push_back(owned.back().get());
        }
        if (!WriteDbiFile(stem + ".dbi", list)) {
            error = "database: cannot write " + stem + ".dbi";
            return false;
        }
    }
    return true;
}

QString Text(const std::string& s) { return plat::FromCp1252(s); }

QJsonObject KeyJson(const TObjectManager& page, const TKeyEntry& key) {
    QJsonObject o{{"Name", Text(std::string(key.GetName()))}, {"Id", qint64(key.Id)}};
    TdbfMemoryKey row;
    if (GetRecord(page, key, row)) {
        QJsonArray keys, data;
        for (int i = 0; i < 3; ++i) keys.append(Text(row.Columns[size_t(i)]));
        int last = 32;
        while (last >= 3 && row.Columns[size_t(last)].empty()) --last;
        for (int i = 3; i <= last; ++i) data.append(Text(row.Columns[size_t(i)]));
        o["Keys"] = keys;
        o["Row"] = data;
    }
    return o;
}

bool WriteAll(const QJsonValue& list, const std::string& outPath, const std::string& baseDir, std::string& error) {
    return WriteDescribedDatabases(list, outPath, baseDir, error);
}

}  // namespace

bool WriteDescribedDatabases(const QJsonValue& list, const std::string& outPath, const std::string& baseDir,
                             std::string& error) {
    const size_t slash = outPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : outPath.substr(0, slash + 1);
    for (const QJsonValue& v : list.toArray())
        if (!WriteOne(v.toObject(), folder, baseDir, error)) return false;
    return true;
}

void RegisterDatabaseDescriber() { RegisterBookFilesWriter("databases", WriteAll); }

QJsonObject DumpPageDatabase(TObjectManager& page) {
    const TdBaseInfo& info = page.DBInfo;
    QJsonArray columns;
    for (const auto& c : info.Columns) columns.append(Text(std::string(c, strnlen(c, 11))));
    QJsonObject out{{"Name", Text(info.Name)}, {"Flags", info.DbFlags}, {"Columns", columns}};
    QJsonArray cats;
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
