// database_seeds FOLDER DEMO_FOLDER: the seed corpus of database_files_fuzz,
// from our own writers (the book writer's demo database, the table writer,
// the B-tree file store).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "database/BTree.h"
#include "database/DBase.h"

namespace {
// A file that cannot be opened gives an empty string, not an error, so a missing demo file leaves
// a seed with only its pick byte.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
// The pick goes out as one raw byte, value 0 to 4, not as a digit; the bytes follow unchanged.
void Seed(const std::string& folder, const char* name, char pick, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << pick << bytes;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string out = argv[1], demo = argv[2];
    const std::string dbd = Read(demo + "/tiere.dbd");
    Seed(out, "key_index", 0, Read(demo + "/tiere.dbx"));
    // Skips the 12-byte file header (4 + 2 + 2 + 4), so the seed starts at the first record block.
    Seed(out, "record_blocks", 1, dbd.size() > 12 ? dbd.substr(12) : dbd);
    Seed(out, "bindings", 2, Read(demo + "/tiere.dbi"));
    {
        BT_FBASE store;
        store.Open(out + "/tmp.bt", 2);
        MTREE<TKeyEntry> tree(store);
        for (int i = 0; i < 150; ++i) {
            TKeyEntry k;
            // 7 and 150 share no factor, so each of the 150 names occurs once but out of order:
            // k0, k7, and at i = 22 k4.
            k.SetName("k" + std::to_string(i * 7 % 150));
            k.Id = uint32_t(i);
            tree.Insert(k, kFindLast);
        }
        store.Close();
    }
    Seed(out, "index_file", 3, Read(out + "/tmp.bt"));
    std::remove((out + "/tmp.bt").c_str());
    {
        // The block ends the table's life before its two files are read below.
        TDBASE t(out + "/tmp.dbf", 2, 5);
        t.SetField(0, "NAME", kDbfChar, 10, 0);
        t.SetField(1, "ANZAHL", kDbfNumber, 5, 0);
        t.SetField(2, "DATUM", kDbfDate, 8, 0);
        t.SetField(3, "WILD", kDbfLogical, 1, 0);
        t.SetField(4, "NOTIZ", kDbfMemo, 10, 0);
        t.Create();
        t.PutValue(0, 0, "Reh");
        t.PutValue(0, 1, "3");
        t.PutValue(0, 2, "3.7.1999");
        t.PutValue(0, 3, "1");
        t.PutValue(0, 4, "Lebt im Wald");
        // 600 bytes do not fit one 512-byte memo block, so this text runs into a second.
        t.PutValue(1, 4, std::string(600, 'x'));
    }
    const std::string table = Read(out + "/tmp.dbf");
    const std::string memo = Read(out + "/tmp.DBT");
    // Byte 1 times 8 is the table's length: pad the table to a multiple of 8.
    std::string padded = table;
    // Here 193 header bytes, two records of 35 and the end mark make 264, which needs no padding;
    // the length byte is then 33.
    padded.resize((table.size() + 7) / 8 * 8, '\x1A');
    Seed(out, "table", 4, std::string(1, char(padded.size() / 8)) + padded + memo);
    std::remove((out + "/tmp.dbf").c_str());
    std::remove((out + "/tmp.DBT").c_str());
    return 0;
}
