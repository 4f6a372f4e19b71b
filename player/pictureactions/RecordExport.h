#pragma once
// Saving the page database's current record as a one-record dBase table or a
// small RTF table (column names, values).
#include <array>
#include <functional>
#include <string>

class QWidget;
class TActionHost;

// The current record: 30 column names (blanks removed) and their values.
struct TExportRecord {
    std::array<std::string, 30> Names;
    std::array<std::string, 30> Values;
};

// Gives the current record; false when there is none.
using TRecordSource = std::function<bool(TExportRecord& out)>;

// The RTF bytes; record null: header, margins and the closing brace only.
std::string RecordRtf(const TExportRecord* record, const std::string& title);
// Field names of the taking-part columns (values not empty), at most 10
// characters, a name equal to an earlier one made unique with "_1", "_2" ...
std::vector<std::string> DbfFieldNames(const TExportRecord& record);

// The decimal count of the exported table's memo fields (character fields: 0).
constexpr int kExportMemoDecimals = 2;

// winPath: the chosen file. Messages go to owner with title as caption.
void ExportRecordAsRtf(const std::string& winPath, const TRecordSource& source, QWidget* owner,
                       const std::string& title);
void ExportRecordAsDbf(const std::string& winPath, const TRecordSource& source, QWidget* owner,
                       const std::string& title);

// The save dialog (starting with the name chosen last), then the writers.
void ExportKeyEntryRecord(TActionHost& host);
// The current book's record (installed by the player; tests put their own).
TRecordSource& BookRecordSource();
// The name the next dialog starts with.
std::string& ExportFileName();
