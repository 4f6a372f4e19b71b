// Symbol tables and their memory pool.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "memstack.h"
#include "quex.h"
#include "qx_dbase.h"
#include "qx_expr.h"

namespace {
using E = QX_ErrDefs;

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST(QxPool, SegmentsAndOwnBlocks) {
    MemStack pool(1024);
    // The segment header sits inside the 1024 bytes and takes an aligned share of them, so the
    // room for requests is smaller than the size given to the pool.
    const size_t seg = 1024 - MEM_ALIGN(sizeof(Segment));
    EXPECT_EQ(pool.segmentSize(), seg);
    EXPECT_EQ(pool.blockCount(), 0);

    // Leaves exactly 8 bytes, so that the next request, for 16, cannot fit.
    void* a = pool.Alloc(seg - 8);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(AllZero(a, seg - 8));
    EXPECT_EQ(pool.blockCount(), 1);
    EXPECT_EQ(pool.bytesLeft(), 8u);

    // Too big for what is left: a new segment, the rest of the old one abandoned.
    void* b = pool.Alloc(16);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.bytesLeft(), seg - 16);

    // Bigger than a whole segment: a block of its own; the segment stays current.
    void* c = pool.Alloc(2000);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(AllZero(c, 2000));
    EXPECT_EQ(pool.blockCount(), 3);
    EXPECT_EQ(pool.bytesLeft(), seg - 16);
    // The two segments count in full with their headers; the own block counts its 2000 bytes plus
    // one header on top.
    EXPECT_EQ(pool.usedMem(), 1024u + 1024u + 2000u + sizeof(Segment));

    std::ostringstream dump;
    pool.Dump(dump);
    EXPECT_EQ(dump.str().rfind("segmentlist:\n", 0), 0u);
    EXPECT_NE(dump.str().find("- " + std::to_string(pool.usedMem()) + " bytes in 3 blocks\n"), std::string::npos);

    pool.FreeAll();
    EXPECT_EQ(pool.usedMem(), 0u);
    EXPECT_EQ(pool.blockCount(), 0);
}

TEST(QxPool, RequestsRoundToFourBytes) {
    MemStack pool(1024);
    ASSERT_NE(pool.Alloc(4), nullptr);
    const size_t left = pool.bytesLeft();
    // A name copy is its length plus one: "x" takes 4 bytes, "abcd" 8.
    char* one = static_cast<char*>(pool.Alloc(std::strlen("x") + 1, 1));
    EXPECT_EQ(left - pool.bytesLeft(), 4u);
    char* four = static_cast<char*>(pool.Alloc(std::strlen("abcd") + 1, 1));
    // Both copies are measured from the same mark: 2 bytes round to 4 and 5 bytes round to 8,
    // together 12.
    EXPECT_EQ(left - pool.bytesLeft(), 12u);
    EXPECT_EQ(four - one, 4);
    EXPECT_TRUE(AllZero(one, 12));
}

TEST(QxPool, LargeRequestLimit) {
    MemStack pool(1024, 100);
    const size_t seg = pool.segmentSize();
    ASSERT_NE(pool.Alloc(500), nullptr);
    // More than 100 bytes left: a request that does not fit gets its own block.
    ASSERT_NE(pool.Alloc(600), nullptr);
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.bytesLeft(), seg - 500);
    // Takes the segment's last byte. With 0 bytes left, which is under the limit of 100, the next
    // 600 open a new segment instead of getting their own block, so bytesLeft becomes seg - 600.
    ASSERT_NE(pool.Alloc(seg - 500), nullptr);
    EXPECT_EQ(pool.bytesLeft(), 0u);
    ASSERT_NE(pool.Alloc(600), nullptr);
    EXPECT_EQ(pool.blockCount(), 3);
    EXPECT_EQ(pool.bytesLeft(), seg - 600);
}

TEST(QxSymbols, HashOfSignedBytes) {
    EXPECT_EQ(QX_DataBase::Hash(""), 0);
    EXPECT_EQ(QX_DataBase::Hash("a"), 97 * 21163);
    // Bytes enter the hash as signed char: 0xFF counts as -1, not as 255. A change to unsigned
    // bytes would move each name that has an umlaut to another hash.
    EXPECT_EQ(QX_DataBase::Hash("\xFF"), -21163);
    // ((97 * 21163) + 98) * 21163, wrapped to 32 bits.
    const uint32_t ab = (97u * 21163u + 98u) * 21163u;
    EXPECT_EQ(QX_DataBase::Hash("ab"), static_cast<int32_t>(ab));
}

TEST(QxSymbols, RedefiningAVariableKeepsOneEntry) {
    QueryExpr host;  // enters the keywords
    QX_DataBase db(512, 1024);
    QX_VarDesc* first = nullptr;
    QX_VarDesc* second = nullptr;
    ASSERT_EQ(db.DefineVariable("zahl", 0, new QX_NumExpr(1), &first), nullptr);
    // The second definition finds the entry by its name and swaps the value in place, even for one
    // of another type. Holders of the old descriptor therefore see the new value, and both counts
    // stay at 1.
    ASSERT_EQ(db.DefineVariable("zahl", 0, new QX_StrExpr("zwei", true), &second), nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(db.variableCount(), 1);
    EXPECT_EQ(db.symbolCount(), 1);
    EXPECT_EQ(second->value->type(), STR_EXP);
    EXPECT_STREQ(second->name, "zahl");

    ASSERT_EQ(db.DefineField("feld", 0, 0), nullptr);
    auto* num = new QX_NumExpr(3);
    EXPECT_EQ(db.DefineVariable("feld", 0, num), E::errVarName);
    // A refused definition does not take the value over, so it is still the caller's to delete.
    QX_Delete(num);
    EXPECT_EQ(db.fieldCount(), 1);
    EXPECT_EQ(db.symbolCount(), 2);
}

TEST(QxSymbols, GlobalNamesAndShadows) {
    QueryExpr host;
    auto fn = [](const char** r, int32_t, const char*, const char*, const char*, const char*) -> QX_Error {
        *r = nullptr;
        return nullptr;
    };
    for (const char* name : {"sin", "UND", "Feld", "global", "var"}) {
        // Functions, operators, the field word and the declaration words share one name space; a
        // host can redefine none of them as a function or a field, although a variable may hide a
        // keyword, as shown below.
        EXPECT_EQ(host.DefineFunction(name, 0, fn, 0, 0), E::errDefined) << name;
        EXPECT_EQ(host.DefineField(name, 0, 0), E::errDefined) << name;
    }
    QX_Symbol* und = globalDB->Lookup("UND");
    ASSERT_NE(und, nullptr);
    EXPECT_EQ(und->type, 12);
    EXPECT_EQ(und->pntr, nullptr);
    // Lookup is case-sensitive: the keyword exists in capitals alone.
    EXPECT_EQ(globalDB->Lookup("und"), nullptr);

    // An own variable named UND hides the keyword from this host only.
    ASSERT_EQ(host.DefineNumber("UND", 0, 5), nullptr);
    ASSERT_EQ(host.Parse("UND + 1;"), nullptr);
    char* s = nullptr;
    ASSERT_EQ(host.EvalString(&s), nullptr);
    EXPECT_STREQ(s, "6");
    delete[] s;
    // UND is now a variable here, so after the complete expression "1" the parser meets a name
    // where it wants a semicolon.
    EXPECT_EQ(host.Parse("1 UND 1;"), E::errSemicolonExpected);
    QueryExpr other;
    ASSERT_EQ(other.Parse("1 UND 1;"), nullptr);
}

TEST(QxSymbols, FieldIndexMustExist) {
    QueryExpr host;
    EXPECT_EQ(host.DefineField("minus", 0, -1), E::errFieldIndex);
    EXPECT_EQ(host.DefineField("zuviel", 0, QX_FIELDS), E::errFieldIndex);
    // The index is checked before anything is entered: a refused field leaves neither a field nor
    // a symbol behind.
    EXPECT_EQ(host.dataBase->fieldCount(), 0);
    EXPECT_EQ(host.dataBase->symbolCount(), 0);
    ASSERT_EQ(host.DefineField("da", 0, 0), nullptr);
    // Unlike a variable, a field cannot be defined twice, not even with the same index.
    EXPECT_EQ(host.DefineField("da", 0, 0), E::errDefined);
    EXPECT_EQ(host.dataBase->fields()->index, 0);
}

TEST(QxSymbols, LongNamesTakeOwnBlocks) {
    QX_DataBase db(256, 1024);
    // With its terminator the name needs 1501 bytes, more than a 1024-byte segment can hold.
    const std::string longName(1500, 'n');
    ASSERT_EQ(db.DefineVariable(longName.c_str(), 0, new QX_NumExpr(1)), nullptr);
    EXPECT_EQ(db.blockCount(), 2);  // the segment with the entries, the name's own block
    QX_Symbol* s = db.Lookup(longName.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, QX_SYM_VARIABLE);
}

}  // namespace
