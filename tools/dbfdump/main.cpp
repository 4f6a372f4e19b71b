// dbfdump FILE.dbf: reads a dBase table with the player's table reader and
// prints it as one line of compact JSON (README.md).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/DBase.h"
#include "fs/FileOps.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "text/CodePage.h"

namespace {

// Turns the table's language mark into a code page. A mark not listed, 0 among them, reads as
// 1252, so the text conversion gets a page for every table.
int CodePageOf(uint8_t mark) {
    switch (mark) {
    case 0x01: return 437;
    case 0x02: return 850;
    case 0x64: return 852;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    default: return 1252;
    }
}

// Strips blanks (0x20 alone, no tabs). With all set, inner blanks go too and the other two flags
// are not looked at: " 1 2 " gives "12".
std::string Trim(std::string s, bool leading, bool trailing, bool all) {
    if (all) {
        std::string out;
        for (char c : s)
            if (c != ' ') out += c;
        return out;
    }
    if (trailing)
        while (!s.empty() && s.back() == ' ') s.pop_back();
    if (leading) {
        size_t i = 0;
        while (i < s.size() && s[i] == ' ') ++i;
        s.erase(0, i);
    }
    return s;
}

const plat::ToolCall kCall{
    "dbfdump", "FILE.dbf",
    "Reads a dBase table (its memo file .DBT beside it) with the player's table\n"
    "reader and prints it as one line of JSON: fields, records and version.\n",
    {}, 1, 1,
    "Exit status: 0 printed; 1 a table that cannot be read or is refused, or a\n"
    "standard output that cannot be written (one line on standard error); 2 a\n"
    "wrong call.\n"};

int Refuse(const char* file, const std::string& reason) { return plat::ToolFailure("dbfdump", file, reason); }


}  // namespace

// Every check on the table comes before the first output, and the JSON is built whole in memory,
// so a refused table leaves standard output empty.
static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    plat::IgnoreFileSizeSignal();
    const char* name = args.operands[0];
    if (const std::string fault = plat::ReadableFileFault(name); !fault.empty()) return Refuse(name, fault);
    TDBASE table(name);
    if (table.Error == TDBASE::kErrOpen) return Refuse(name, plat::ErrorText(errno ? errno : EIO));
    const int64_t size = table.TableFileSize();
    // Tested before the version, since a file shorter than the header has no full header to judge.
    if (size < int64_t(sizeof(TDBASE_HEADER))) return Refuse(name, "header past the file end");
    if (table.Error == TDBASE::kErrVersion) return Refuse(name, "version not accepted");
    // A memo file that is there but cannot be read gives no empty memos.
    if (table.MemoOpenError) return Refuse(table.MemoName.c_str(), plat::ErrorText(table.MemoOpenError));
    const TDBASE_HEADER& h = table.Header;
    // The 33 are the 32 header bytes and the one byte that ends the descriptors: a HeaderLength of
    // 97 gives (97 - 33) / 32 = 2 fields, whose descriptors end at byte 96. Below 33 the count is
    // 0, not negative.
    const int count = h.HeaderLength >= 33 ? (h.HeaderLength - 33) / 32 : 0;
    if (h.HeaderLength > size || 32 + 32 * int64_t(count) > size || table.FieldCount() != count)
        return Refuse(name, "field descriptors past the file end");
    // Starts at 1 for the deletion mark that leads each record: fields of 10 and 5 bytes need a
    // RecordLength of at least 16. A longer record passes.
    int64_t widths = 1;
    for (const auto& d : table.Fields) widths += d.Width;
    if (h.RecordLength < widths) return Refuse(name, "record length below the field widths");
    // Widened to 64 bits before the product, which could overflow 32. Bytes after the last record
    // are allowed.
    if (h.HeaderLength + int64_t(h.RecordCount) * h.RecordLength > size)
        return Refuse(name, "records past the file end");

    const int codePage = CodePageOf(h.Zero[17]);
    auto text = [codePage](const std::string& bytes) {
        return QString::fromStdString(plat::CodePageToUtf8(bytes, codePage));
    };
    QJsonArray fields;
    // A name that fills its array has no closing zero, hence the bounded length.
    for (const auto& d : table.Fields)
        fields.append(QJsonObject{{"name", text(std::string(d.Name, strnlen(d.Name, sizeof(d.Name))))},
                                  {"type", QString(QChar(uint8_t(d.Type)))},
                                  {"length", d.Width},
                                  {"decimals", d.Decimals}});
    QJsonArray records;
    for (uint32_t r = 0; r < h.RecordCount; ++r) {
        QJsonArray values;
        for (int f = 0; f < table.FieldCount(); ++f) {
            std::string v;
            table.GetValue(r, f, v);
            // Cuts at the first zero byte before trimming; otherwise blanks in front of the zero
            // would not count as trailing.
            v.resize(strnlen(v.c_str(), v.size()));
            // Text keeps its leading blanks. Numbers stay strings in the JSON, with their digits
            // as stored.
            switch (table.Fields[size_t(f)].Type) {
            case 'N': v = Trim(v, true, true, false); break;
            case 'D':
            case 'L': v = Trim(v, false, false, true); break;
            default: v = Trim(v, false, true, false); break;
            }
            values.append(text(v));
        }
        // Deleted records are flagged, not dropped, so an index in the array is the record's
        // number in the table.
        records.append(QJsonObject{{"deleted", table.RecordMark(r) == '*'}, {"values", values}});
    }
    // QJsonObject sorts its keys, so the order written here does not set the order printed.
    const QJsonObject out{{"version", h.Version}, {"fields", fields}, {"records", records}};
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    plat::PutStandardOutput(std::string_view(json.constData(), size_t(json.size())));
    plat::PutStandardOutput("\n");
    return plat::FinishStandardOutput("dbfdump") ? 0 : 1;
}

int main(int argc, char** argv) {
    return plat::RunTool("dbfdump", [&] { return ToolMain(argc, argv); });
}
