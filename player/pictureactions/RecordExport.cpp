/*
 * Asks for a file name and saves the current record there as an RTF table or a one-record dBase
 * table. The dialog comes first; the chosen writer then fetches the record through a
 * TRecordSource, so a cancelled dialog reads nothing. Both formats leave out columns with empty
 * values, and every loop over the 30 columns has to skip the same ones, or names, fields and
 * values fall out of step. The RTF text is written in one atomic step, while the dBase table and
 * its memo file are built under temporary names and renamed at the end. The last file name and the
 * record source are statics that outlive each export.
 */
#include "pictureactions/RecordExport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "actions/ActionHost.h"
#include "foundation/FailureText.h"
#include "foundation/Paths.h"
#include "controls/Dialogs.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "fs/StagedFile.h"
#include "database/DBase.h"
#include "sys/MessageBox.h"

namespace fsys = std::filesystem;

namespace {
// Values this long go to the memo file.
constexpr size_t kMemoFromLength = 250;
// The bound is inclusive: a value of 249 bytes stays a character field, one of 250 becomes a memo.
bool IsMemoValue(const std::string& v) { return v.size() >= kMemoFromLength; }

// The literal is split after \xF6 because the following f is a hex digit and would be read as part
// of the escape.
constexpr const char* kCantOpen =
    "Die Datei l\xE4sst sich nicht \xF6" "ffnen, m\xF6glicherweiser wird sie von einem anderen Programm benutzt!";
// Column width in twips, 1440 to the inch, so a cell is a little under 2 cm wide.
constexpr int kCellTwips = 1120;

// The box of a file that could not be written: the text, its native path, the cause.
// shownPath: the file as the box names it.
void CantWriteShown(const std::string& shownPath, int error, QWidget* owner, const std::string& title) {
    // An error of 0 means the cause is unknown, and the box then shows none.
    plat::MessageBox(owner, FailureMessage(kCantOpen, shownPath, error ? CauseText(error) : ""), title,
                     plat::MB_OK | plat::MB_ICONINFORMATION);
}

void CantWrite(const std::string& winPath, int error, QWidget* owner, const std::string& title) {
    CantWriteShown(ShownPath(winPath), error, owner, title);
}

// Works byte by byte, so the backslashes it inserts are not escaped again: Raub{fisch} becomes
// Raub\{fisch\}. The blank after \tab and \par ends the control word and is not printed.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\t': out += "\\tab "; break;
        case '\n': out += "\\par "; break;
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        default: out += c;
        }
    }
    return out;
}

std::string WithoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

std::string Format(const char* fmt, const std::string& a) {
    // The 256 extra bytes are for the text of fmt itself; a longer format would be cut by
    // snprintf. fmt must hold exactly one %s.
    std::vector<char> buf(a.size() + 256);
    std::snprintf(buf.data(), buf.size(), fmt, a.c_str());
    return buf.data();
}
}  // namespace

// Builds two table rows, names above values, each with the same cell definitions in front.
std::string RecordRtf(const TExportRecord* record, const std::string& title) {
    std::string r;
    r += Format("{\\rtf1\\ansi\\deff0\\deflang1024{\\fonttbl{\\f0\\froman %s; }}\r\n", "Courier New");
    r += " \r\n{\\stylesheet{\\fs10 \\lang1031 \\snext0 Normal;}}\r\n";
    r += Format("{\\info{\\author %s }}", Escaped(title));
    r += " \r\n\\margt0\r\n\\margb0\r\n\\margl0\r\n\\margr0\r\n\\deftab240\r\n";
    if (record) {
        std::string cells;
        int k = 0;
        for (int c = 0; c < 30; ++c) {
            if (record->Values[size_t(c)].empty()) continue;
            ++k;
            // \cellx takes the right edge measured from the left margin, not a width. k counts
            // only filled columns, so with values in columns 0 and 2 the edges are 1120 and 2240,
            // without a gap.
            cells += "\\clbrdrt\\brdrs\\brdrw15 \\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15 "
                     "\\clbrdrr\\brdrs\\brdrw15\\cellx" + std::to_string(kCellTwips * k) + "\r\n";
        }
        r += cells + "\\pard\\plain\\intbl\\fs10\\lang31\r\n";
        for (int c = 0; c < 30; ++c) {
            if (record->Values[size_t(c)].empty()) continue;
            r += "\\ql\\b \\f0\\fs20 " + Escaped(WithoutBlanks(record->Names[size_t(c)])) + "\\cell \\pard \\intbl\r\n";
        }
        r += "\r\n\\row \\trowd\r\n";
        // The \trowd before this resets the row's definition, so the cells have to be described
        // again for the values.
        r += cells + "\\pard\\plain\\intbl\\fs10\\lang31\r\n";
        for (int c = 0; c < 30; ++c) {
            if (record->Values[size_t(c)].empty()) continue;
            r += "\\ql\\f0\\fs\\f0\\fs20 " + Escaped(record->Values[size_t(c)]) + "\\cell \\pard \\intbl\r\n";
        }
        r += "\r\n\\row \\trowd\r\n";
    }
    r += "}";
    return r;
}

// The names come in column order, so name f belongs to the f-th value that is not empty;
// ExportRecordAsDbf relies on that.
std::vector<std::string> DbfFieldNames(const TExportRecord& record) {
    std::vector<std::string> names;
    for (int c = 0; c < 30; ++c) {
        if (record.Values[size_t(c)].empty()) continue;
        const std::string base = WithoutBlanks(record.Names[size_t(c)]).substr(0, 10);
        std::string name = base;
        // Retries until no earlier name is equal, shortening the base so that the suffix still
        // fits into 10 characters. Two columns "Beschreibung" give "Beschreibu" and "Beschrei_1".
        for (int n = 1;; ++n) {
            bool taken = false;
            for (const std::string& e : names) taken = taken || e == name;
            if (!taken) break;
            const std::string suffix = "_" + std::to_string(n);
            name = base.substr(0, 10 - suffix.size()) + suffix;
        }
        names.push_back(name);
    }
    return names;
}

void ExportRecordAsRtf(const std::string& winPath, const TRecordSource& source, QWidget* owner,
                       const std::string& title) {
    TExportRecord rec;
    // Without a record the RTF file is still written, just without a table; the dBase export
    // writes no file in that case.
    const bool have = source && source(rec);
    // Cleared so that a failure which sets no errno is not explained with an older error.
    errno = 0;
    if (!plat::WriteFileAtomic(winPath, RecordRtf(have ? &rec : nullptr, title))) CantWrite(winPath, errno, owner, title);
}

void ExportRecordAsDbf(const std::string& winPath, const TRecordSource& source, QWidget* owner,
                       const std::string& title) {
    TExportRecord rec;
    if (!source || !source(rec)) return;
    const std::vector<std::string> names = DbfFieldNames(rec);
    // With every value empty there is no field to define, so no table is made and an existing file
    // stays untouched.
    if (names.empty()) return;
    // Written beside the target under names of their own, renamed when whole.
    const fsys::path target = plat::ToNativePath(winPath);
    // An earlier memo file whose name differs only in case is the one replaced.
    const fsys::path memoTarget = plat::CompanionFile(target.string(), ".DBT");
    const bool needMemo = std::any_of(rec.Values.begin(), rec.Values.end(), IsMemoValue);
    std::string temp, tempMemo;
    if (!plat::ReserveTempBeside(target, temp)) {
        CantWrite(winPath, errno, owner, title);
        return;
    }
    if (needMemo && !plat::ReserveTempBeside(memoTarget, tempMemo)) {
        // Saved first, because removing the temporary table may change errno.
        const int e = errno;
        plat::RemoveFileNative(temp);
        CantWrite(winPath, e, owner, title);
        return;
    }
    TDBASE table(temp, 1, int(names.size()));
    // Has to be set before Create, so that memo text goes to the reserved name and not to the
    // final one.
    if (needMemo) table.MemoName = tempMemo;
    // The box names the file that failed: the table or its memo file.
    auto fail = [&](int error, bool inMemo = false) {
        // The error arrives by value, so the clean-up here cannot change the errno that a caller
        // passed in.
        table.Finish();
        plat::RemoveFileNative(temp);
        if (needMemo) plat::RemoveFileNative(tempMemo);
        CantWriteShown(inMemo ? ShownNativePath(plat::NormalPath(memoTarget)) : ShownPath(winPath), error, owner, title);
    };
    // f counts fields and c counts columns: with values in columns 0 and 2, column 2 becomes field
    // 1.
    int f = 0;
    for (int c = 0; c < 30; ++c) {
        const std::string& v = rec.Values[size_t(c)];
        if (v.empty()) continue;
        // A dBase memo field has width 10 whatever the text's length, since the record holds only
        // a block number; a character field is exactly as wide as its value.
        const bool memo = IsMemoValue(v);
        // A character field's decimal count is the high byte of its width to
        // most readers, so only memo fields carry the export's count.
        table.SetField(f, names[size_t(f)], memo ? kDbfMemo : kDbfChar, memo ? 10 : int(v.size()),
                       memo ? kExportMemoDecimals : 0);
        ++f;
    }
    errno = 0;
    if (!table.Create()) {
        fail(errno);
        return;
    }
    f = 0;
    for (int c = 0; c < 30; ++c) {
        const std::string& v = rec.Values[size_t(c)];
        if (v.empty()) continue;
        table.PutValue(0, f++, v);
    }
    if (!table.Finish()) {
        fail(table.WriteError, table.WriteErrorInMemo);
        return;
    }
    // On the disk before they replace the previous files.
    if (!plat::SyncFileSystems({temp})) {
        fail(errno);
        return;
    }
    // The two files go together: an earlier memo file waits under a name of
    // its own until the table is in place, and comes back if it cannot be.
    std::error_code error;
    std::string oldMemo;
    if (needMemo && plat::QueryPathNative(memoTarget, false).kind == plat::EntryKind::File) {
        if (!plat::ReserveTempBeside(memoTarget, oldMemo)) {
            fail(errno, true);
            return;
        }
        fsys::rename(memoTarget, oldMemo, error);
        if (error) {
            // The reserved name was never filled, so it is given back before the failure is
            // reported.
            plat::RemoveFileNative(oldMemo);
            fail(error.value(), true);
            return;
        }
    }
    // The memo goes first, so the new table never appears under its final name without the memo it
    // refers to.
    if (needMemo) fsys::rename(tempMemo, memoTarget, error);
    // Noted now, because the next rename reuses error, and the box must name the file that really
    // failed.
    const bool memoFailed = bool(error);
    if (!error) fsys::rename(temp, target, error);
    if (error) {
        // A second error code keeps the undo from overwriting the cause still to be shown.
        std::error_code back;
        // Three cases: an earlier memo goes back, replacing the new one if that was already in
        // place; with no earlier memo, a new one already in place is removed; if the memo's own
        // rename failed with none before it, there is nothing to undo.
        if (!oldMemo.empty()) fsys::rename(oldMemo, memoTarget, back);
        else if (needMemo && !memoFailed) fsys::remove(memoTarget, back);
        fail(error.value(), memoFailed);
        return;
    }
    if (!oldMemo.empty()) plat::RemoveFileNative(oldMemo);
}

std::string& ExportFileName() {
    static std::string name;
    return name;
}

// Returned by reference so that the caller can install a source; until then it is empty, which
// both writers treat as no record.
TRecordSource& BookRecordSource() {
    static TRecordSource source;
    return source;
}

void ExportKeyEntryRecord(TActionHost& host) {
    // The dialog works on a copy, so cancelling leaves the remembered name as it was.
    std::string name = ExportFileName();
    if (!RunFileDialog(host.MessageOwner(), name, false, "dBase (*.dbf)|*.dbf|Rich-Text (*.rtf)|*.rtf|", nullptr,
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_CREATEPROMPT))
        return;
    ExportFileName() = name;
    // The name decides the format, not the filter picked in the dialog; a name with neither ending
    // writes nothing.
    if (ContainsNoCase(name, ".rtf")) ExportRecordAsRtf(name, BookRecordSource(), host.MessageOwner(), host.AppTitle());
    if (ContainsNoCase(name, ".dbf")) ExportRecordAsDbf(name, BookRecordSource(), host.MessageOwner(), host.AppTitle());
}
