#pragma once
// Writes a whole runtime file (and its font file) from an in-memory
// description: the authoring side of the page records and book-wide tables.
// The newest form is the default; older versions get the forms they read.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Action.h"
#include "core/Background.h"
#include "core/BookOptions.h"
#include "core/DBaseInfo.h"
#include "core/Data.h"
#include "core/FontManager.h"
#include "core/MenuData.h"
#include "core/ObjectInfo.h"
#include "fs/StagedFile.h"

struct TWriterObject {
    TObjectInfo Info;
    std::unique_ptr<TData> Data;  // null: a bare base record
};

struct TWriterDataEntry {
    int32_t ObjectId = 0;
    int16_t Kind = 0;             // chooses the record written when Data is null
    std::unique_ptr<TData> Data;
};

struct TWriterPage {
    TWriterPage();
    TWriterPage(const TWriterPage&) = delete;
    TWriterPage& operator=(const TWriterPage&) = delete;
    int32_t PageId = 0;
    TObjectInfo Info;
    TBackground Background;
    TLongArray HiddenObjects;
    TdBaseInfo DBInfo;
    std::vector<TWriterObject> Objects;
    std::vector<TWriterDataEntry> DataEntries;
    bool HasExtension = true;
    std::array<TActionStruct, 4> EnterActions;
    std::array<TActionStruct, 4> LeaveActions;
    bool HasMenu = false;
    int16_t MenuBarOn = 0;
    std::vector<std::unique_ptr<TQMVMenuData>> MenuItems;
    bool HasTabOrder = false;
    TLongArray TabOrder;
    bool HasPageOptions = false;
    int16_t PageOptionsFlag = 1;
    TBookStructOptions PageOptions;
    // An object-table entry of this kind (no object kind) after the objects:
    // the player stops reading the page there.
    std::optional<int16_t> EndKind;
    // False: the page-table entry leads to a header without the runtime magic.
    bool Readable = true;
};

struct TWriterBook {
    TBookHeader Header;           // the offsets are filled by the writer
    TBookStructOptions Options;
    TStartBlock StartBlock;       // ObjectIdCounter kept; table offsets filled
    std::deque<TWriterPage> Pages;
    std::vector<TWriterObject> GlobalObjects;
    std::vector<TObjectInfo> PageDataObjects;
    bool WriteGlobalTables = true;
    // Stored positions of the offset tables lie this far before the real ones
    // (readers correct every entry by the difference).
    int32_t TableShift = 0;
    std::vector<TFontManager::TSaveEntry> Fonts;  // written to NAME.fdt when not empty
};

// Writes the page records and tables of `book` into `file` as a book of the
// given version. Returns false and a message when the file cannot be written.
bool WriteRuntimeFile(TWriterBook& book, TFile& file, uint8_t major, uint8_t minor, std::string* error = nullptr);
// Native path; also writes the font file beside it when the book has fonts.
// Both are written whole or not at all (a failed write leaves the previous files).
bool WriteBookFiles(TWriterBook& book, const std::string& nativePath, uint8_t major, uint8_t minor,
                    std::string* error = nullptr);
// The same, staged in `files`: nothing reaches the targets until the caller
// commits them (with the other files of the book).
bool WriteBookFiles(TWriterBook& book, const std::string& nativePath, uint8_t major, uint8_t minor,
                    plat::StagedFiles& files, std::string* error);
