/*
 * Builds the bytes of one page from a PageSpec, so that tests can read pages of different versions
 * and damaged ones. AppendPage writes zeros where positions and lengths belong, appends the parts,
 * and patches in the real values once they are known. Positions in the page header count from the
 * start of the Bytes buffer, so the buffer must match the file from byte 0; those in the extension
 * block count from the block itself. Above decides from the version which parts exist.
 */
#pragma once
// A page record assembled by hand from the page-record tables: header,
// background, hidden list, page properties, database settings, object and
// data tables, extension block.
#include <string>
#include <vector>

#include "RecordBytes.h"
#include "core/Version.h"

struct PageSpec {
    uint8_t major = 3, minor = 9;
    bool goodMagic = true;
    std::vector<InfoSpec> objects;
    std::vector<int64_t> objectOffsetOverride;  // replaces entry offsets when not empty
    std::vector<std::pair<int32_t, std::string>> data;  // object id, data tail
    std::vector<int32_t> hidden;
    int32_t shift = 0;  // stored table positions lie this far before the real ones
    bool extension = true;
    ActionSpec enter0;
    bool menu = true;
    std::vector<int32_t> tabOrder{};
    bool tabOrderPart = true;
    bool pageOptions = true;
    std::string dbName = "REC.DBD";
};

// Strictly later than the given version, compared as major * 10 + minor: 3.1 is not above 3.1 (31
// > 31 fails), 3.2 is.
inline bool Above(const PageSpec& s, uint8_t major, uint8_t minor) {
    return s.major * 10 + s.minor > major * 10 + minor;
}

// Appends the page record at the end of `b`; returns its offset.
inline size_t AppendPage(Bytes& b, const PageSpec& s) {
    const size_t start = b.size();
    b.i32(s.goodMagic ? 0x79EE9540 : 0x12345678).i32(int64_t(start)).i32(0);
    const size_t fields = b.size();
    b.zeros(6 * 4).i32(0).i32(0).i16(int32_t(s.objects.size())).i16(int32_t(s.data.size()));
    // The fields by number: 0 object table, 1 data table, 2 background, 3 hidden list, 4 page
    // properties, 5 extension block, which stays -1 when there is none.
    auto setField = [&](int index, int64_t v) { b.patch32(fields + 4 * size_t(index), v); };
    setField(5, -1);

    const bool tip = Above(s, 3, 1);
    setField(2, int64_t(b.size()));
    AppendBackground(b, 2, 0x00AA00);
    setField(3, int64_t(b.size()));
    b.i16(int32_t(s.hidden.size()));
    for (int32_t id : s.hidden) b.i32(id);
    setField(4, int64_t(b.size()));
    InfoSpec page;
    page.kind = 0x7FFF;
    page.id = 1;
    page.name = "Seite A";
    page.toolTip = tip;
    page.styleFlags = 0x184;
    AppendInfo(b, page);
    if (Above(s, 2, 7)) b.str(s.dbName).u8(0).zeros(33 * 11);

    setField(0, int64_t(b.size()));
    const size_t objTable = b.size();
    // The header field keeps the real position while the table's own first value is moved by
    // shift: a table at 1000 with shift 50 stores 950 here, and its entries are moved equally.
    b.i32(int64_t(objTable) - s.shift);
    const size_t objSlots = b.size();
    b.zeros(4 * s.objects.size());
    for (size_t i = 0; i < s.objects.size(); ++i) {
        b.patch32(objSlots + 4 * i, int64_t(b.size()) - s.shift);
        InfoSpec o = s.objects[i];
        o.toolTip = tip;
        AppendInfo(b, o);
        AppendData(b, "obj");
    }
    // Runs after the real offsets are in, so it wins over them. It may have no more entries than
    // there are objects, or it would overwrite the first object's record.
    for (size_t i = 0; i < s.objectOffsetOverride.size(); ++i) b.patch32(objSlots + 4 * i, s.objectOffsetOverride[i]);

    setField(1, int64_t(b.size()));
    const size_t dataTable = b.size();
    b.i32(int64_t(dataTable) - s.shift);
    const size_t dataSlots = b.size();
    b.zeros(4 * s.data.size());
    for (size_t i = 0; i < s.data.size(); ++i) {
        b.patch32(dataSlots + 4 * i, int64_t(b.size()) - s.shift);
        b.i32(s.data[i].first);
        AppendData(b, s.data[i].second, 0x1234);
    }

    if (s.extension && Above(s, 2, 6)) {
        const size_t block = b.size();
        setField(5, int64_t(block));
        b.zeros(24);
        // Offsets relative to the block; a part that is left out keeps -1.
        std::vector<int64_t> ext(6, -1);
        ActionSpec plain;
        plain.code = 9;
        plain.flags = kActionDefaultFlags | kActionHasPrintInfo | kActionHasExtraText;
        plain.stringList = Above(s, 3, 2);
        ActionSpec first = s.enter0;
        first.stringList = Above(s, 3, 2);
        ext[0] = int64_t(b.size() - block);
        AppendAction(b, first);
        // The four actions of this run have no count in front, and neither have the four after
        // them, so a reader must consume each one exactly to find the next.
        for (int i = 0; i < 3; ++i) AppendAction(b, plain);
        ext[1] = int64_t(b.size() - block);
        for (int i = 0; i < 4; ++i) AppendAction(b, plain);
        if (Above(s, 3, 1)) {
            if (s.menu) {
                ext[2] = int64_t(b.size() - block);
                b.i16(1).i16(1).i16(0).str("Datei").str("1,0").i32(-1).i32(0).zeros(32);
            }
            if (s.tabOrderPart) {
                ext[3] = int64_t(b.size() - block);
                b.i16(int32_t(s.tabOrder.size()));
                for (int32_t id : s.tabOrder) b.i32(id);
            }
            if (s.pageOptions) {
                ext[4] = int64_t(b.size() - block);
                b.i16(1);
                const size_t o = b.size();
                // Page options made by the writer carry its own version.
                b.i32(0).i32(0x100000).u8(32).i16(1).u8(kWriterMajor).u8(kWriterMinor);
                b.fixed("", 80).fixed("Seitentitel", 64);
                b.i16(0).rect(0, 0, 320, 240).i16(1).str("\\DATA\\");
                AppendBackground(b, 0);
                b.i16(0).i32(3).str("").zeros(10);
                // The length counts from its own field, so the 16-bit 1 before it is not included.
                b.patch32(o, int64_t(b.size() - o));
            }
        }
        for (int i = 0; i < 6; ++i) b.patch32(block + 4 * size_t(i), ext[size_t(i)]);
    }
    b.patch32(start + 8, int64_t(b.size() - start));
    return start;
}
