// The book database's files: the first byte picks the reader, the rest is the
// file. 0 key index (.dbx, also read as the record file with rows in memory),
// 1 record blocks (.dbd), 2 binding file (.dbi) beside a small database,
// 3 B-tree index file (read, then changed in a copy), 4 dBase table: byte 1
// splits table (.dbf) and memo file (.DBT).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ObjectManager.h"
#include "database/BTree.h"
#include "database/DBase.h"
#include "database/Database.h"
#include "database/DbLog.h"
#include "foundation/File.h"

namespace {
// Writes the input to files, because these readers open paths and not memory, and runs the chosen
// reader over them. The folder is made once per process and the same file names are written again
// on each run. One reader gets a small fixed database to work beside, another has its loaded index
// walked down to the field values. Caps on many of the loops keep counts taken from the input from
// making a run long, and the shared error text is emptied at the end so that it does not grow from
// run to run.
const std::string& Folder() {
    static const std::string folder = [] {
        // mkdtemp writes the final name into this array, so it must be writable, and the result is
        // copied into a string before the array goes away.
        char pattern[] = "/tmp/database_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// Truncating keeps the tail of a longer earlier input out of the file. The path is returned even
// if the open fails, so a reader may meet a missing file.
std::string Write(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/" + name;
    TFile f;
    if (f.OpenNative(path, TFile::WriteOnly | TFile::Create | TFile::Truncate) && size) f.Write(data, size);
    return path;
}

void SmallDatabase() {
    static const uint8_t header[] = {'D', 'B', 'D', 0, 33, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    std::string dbx(reinterpret_cast<const char*>(header), sizeof(header));
    dbx.append(74, '\0');
    // The .dbd gets the first 12 bytes of the header; the .dbx gets all 20 and 74 zero bytes, 94
    // in all.
    Write("s.dbd", header, 12);
    Write("s.dbx", reinterpret_cast<const uint8_t*>(dbx.data()), dbx.size());
}

void ReadIndex(TObjectManager& page) {
    TKeyEntryArrayManager* index = KeyIndexOf(page);
    if (!index) return;
    int visited = 0;
    // The three loops share one count, raised for each entry tried, whether or not GetKey
    // succeeds.
    for (int c = 0; c < index->Count() && visited < 2000; ++c)
        for (int s = 0; s < index->LevelCount(1, c, 0) && visited < 2000; ++s)
            for (int e = 0; e < index->LevelCount(2, c, s) && visited < 2000; ++e, ++visited) {
                TKeyEntry key;
                std::string value;
                if (index->GetKey(2, c, s, e, key)) GetFieldValue(page, key, 3, value);
            }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t pick = data[0] % 5;
    // The size check above keeps this from wrapping around when the input is empty.
    ++data, --size;
    switch (pick) {
    case 0: {
        const std::string path = Write("f.dbd", data, size);
        Write("f.dbx", data, size);
        TObjectManager page;
        page.DBInfo.DbFlags = 0x3;
        LoadDatabase(page, path);
        ReadIndex(page);
        break;
    }
    case 1: {
        const std::string path = Write("b.dbd", data, size);
        TFile f;
        if (!f.OpenNative(path, TFile::ReadOnly)) break;
        TdbfMemoryKey row;
        // The reads happen in the condition, so the body stays empty; a failed read ends the loop.
        for (int i = 0; i < 64 && ReadDbdRecord(row, f, 33); ++i) {
        }
        // Steps of 7 start reads inside records as well: of the offsets up to 252, only 0 and 231
        // are multiples of 33.
        for (size_t at = 0; at < size && at < 256; at += 7) ReadDbdRecordAt(row, f, int64_t(at), 33);
        break;
    }
    case 2: {
        SmallDatabase();
        Write("s.dbi", data, size);
        TObjectManager page;
        page.DBInfo.DbFlags = 0x1;
        LoadDatabase(page, Folder() + "/s.dbd");
        for (const auto& b : page.DBSpecials) FindDBSpecial(page, b->Id, b->Kind);
        break;
    }
    case 3: {
        const std::string path = Write("t.bt", data, size);
        {
            // The inner block ends the first store before the second opens the same file.
            BT_FBASE store(int16_t(sizeof(TKeyNode)), 8 * 5279);
            if (store.Open(path, 3)) {
                MTREE<TKeyEntry> tree(store);
                TKeyEntry k;
                for (uint32_t i = 0; i < tree.Count() && i < 300; ++i) tree.GetKeyEntry(i, k);
                tree.Find("m", kFindLastOrAfter, &k);
                tree.Check();
            }
        }
        BT_FBASE store(int16_t(sizeof(TKeyNode)), 2 * 5279, 2);
        if (store.Open(path, 0)) {
            MTREE<TKeyEntry> tree(store);
            TKeyEntry k;
            k.SetName("neu");
            tree.Insert(k, kFindLast);
            // If "neu" was sorted to the front, this already removes it and the Extract below
            // looks for a missing key.
            tree.RemoveAt(0);
            tree.Extract("neu", kFindFirst);
        }
        break;
    }
    default: {
        if (size < 1) break;
        // With 100 bytes left and a first byte of 3, the table gets 24 bytes and the memo file 75.
        // With 10 bytes left the table takes all 9 and the memo file is empty.
        const size_t split = std::min<size_t>(size - 1, size_t(data[0]) * 8);
        const std::string path = Write("d.dbf", data + 1, split);
        Write("d.DBT", data + 1 + split, size - 1 - split);
        TDBASE table(path);
        std::string v;
        for (uint32_t r = 0; r < table.Header.RecordCount && r < 200; ++r) {
            table.RecordMark(r);
            for (int f = 0; f < table.FieldCount() && f < 64; ++f) table.GetValue(r, f, v);
        }
        break;
    }
    }
    DbErrorStream().str("");
    return 0;
}
