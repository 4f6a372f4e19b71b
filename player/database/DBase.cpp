/*
 * Reads and writes dBase tables (.DBF) with their memo text in a companion .DBT file, and keeps a
 * lookup from field names to numbers. An object works in one mode for life, fixed by the
 * constructor used. Writing goes in a set order: construct with the record and field counts,
 * describe the fields with SetField, let Create lay out the whole file with blank records,
 * overwrite single values through PutValue, then call Finish. Reading parses header and field
 * descriptors in the constructor, after which GetValue fetches values by record and field. Both
 * directions find a value through ValuePosition, and failed writes gather in WriteError until
 * Finish reports them.
 */
#include "DBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "foundation/Dates.h"
#include "foundation/File.h"
#include "fs/Path.h"
#include "text/CaseMap.h"

namespace {
// Indexed by the kDbf type number in SetField, so the order must match those constants.
constexpr char kTypeLetters[] = {'C', 'D', 'N', 'L', 'M', 'B'};
}  // namespace

// Touches no file; Create does that later. The header length is 32 bytes of header, 32 per field
// and one end byte, so 3 fields give 129. The record length starts at 1 for the mark byte that
// precedes the fields of each record.
TDBASE::TDBASE(const std::string& tableName, uint32_t recordCount, int fieldCount)
    : Mode(kModeWrite), TableName(tableName), MemoName(plat::CompanionFile(tableName, ".DBT").string()) {
    Reset();
    Header.RecordCount = recordCount;
    Fields.resize(size_t(std::max(0, fieldCount)));
    Header.HeaderLength = uint16_t(32 * Fields.size() + 33);
    Header.RecordLength = 1;
}

// Failure to open the table or to accept its header shows only in Error, so callers must look
// there before using the object. A memo file that can't be opened leaves Error alone: the other
// fields stay readable.
TDBASE::TDBASE(const std::string& tableName)
    : Mode(kModeRead), TableName(tableName), MemoName(plat::CompanionFile(tableName, ".DBT").string()) {
    Reset();
    table_ = std::make_unique<TFile>();
    if (!table_->OpenNative(TableName, TFile::ReadOnly)) {
        table_.reset();
        Error = kErrOpen;
        return;
    }
    uint8_t head[32];
    if (table_->ReadAt(0, head, sizeof(head)) != int64_t(sizeof(head))) {
        Header = TDBASE_HEADER{};
        Error = kErrVersion;
        return;
    }
    plat::ByteReader h(head, sizeof(head));
    Header.Version = h.U8();
    h.Read(Header.Date, sizeof(Header.Date));
    Header.RecordCount = h.U32();
    Header.HeaderLength = h.U16();
    Header.RecordLength = h.U16();
    h.Read(Header.Zero, sizeof(Header.Zero));
    if (Header.Version != kDbfVersion3 && Header.Version != kDbfVersion3Memo && Header.Version != kDbfVersion4Memo) {
        Error = kErrVersion;
        return;
    }
    DBase4 = Header.Version == kDbfVersion4Memo;
    // The inverse of the writer's formula: 129 gives (129 - 33) / 32 = 3 fields. A length below 33
    // has no room for any descriptor.
    const int count = Header.HeaderLength >= 33 ? (Header.HeaderLength - 33) / 32 : 0;
    for (int i = 0; i < count; ++i) {
        uint8_t raw[32];
        // A file cut off inside the descriptors keeps the fields read so far.
        if (table_->ReadAt(32 + 32 * int64_t(i), raw, sizeof(raw)) != int64_t(sizeof(raw))) break;
        plat::ByteReader r(raw, sizeof(raw));
        TDBASE_FELD_DESCR d;
        r.Read(d.Name, sizeof(d.Name));
        d.Type = char(r.U8());
        r.Read(d.Zero1, sizeof(d.Zero1));
        d.Width = r.U8();
        d.Decimals = r.U8();
        r.Read(d.Zero2, sizeof(d.Zero2));
        // Forces a terminator, since the file may fill all eleven bytes of the name.
        d.Name[10] = '\0';
        // Float fields are treated as numeric from here on, so later code needs no case for 'F'.
        if (d.Type == 'F') d.Type = 'N';
        Fields.push_back(d);
    }
    ComputeOffsets();
    if (!HasMemo()) return;
    memo_ = std::make_unique<TFile>();
    if (!memo_->OpenNative(MemoName, TFile::ReadOnly)) {
        // A memo file that simply doesn't exist is not recorded as an error. Any other cause is
        // kept, with EIO standing in when errno says nothing.
        if (errno != ENOENT) MemoOpenError = errno ? errno : EIO;
        memo_.reset();
        return;
    }
    unsigned char mark[4] = {};
    // The version byte alone doesn't settle the memo format. A first block at 512 that begins with
    // the dBase IV block mark FF FF 08 00 switches to that format even under a dBase III version.
    if (!DBase4 && memo_->Length() > 512 && memo_->ReadAt(512, mark, 4) == 4 && mark[0] == 0xFF && mark[1] == 0xFF &&
        mark[2] == 0x08 && mark[3] == 0x00)
        DBase4 = true;
    // Only dBase IV memo files carry their own block size, at byte 20; otherwise the 512 from
    // Reset stays.
    if (DBase4) {
        uint8_t size[2];
        if (memo_->ReadAt(20, size, 2) == 2) BlockSize = plat::ByteReader(size, 2).U16();
    }
}

TDBASE::~TDBASE() = default;

void TDBASE::Reset() {
    Error = kErrNone;
    table_.reset();
    memo_.reset();
    MemoOpenError = 0;
    Offsets.clear();
    DBase4 = false;
    BlockSize = 512;
}

bool TDBASE::HasMemo() const {
    return std::any_of(Fields.begin(), Fields.end(), [](const auto& d) { return d.Type == 'M' || d.Type == 'B'; });
}

// The header has one byte for the year, so tm_year 124 (2024) is stored as 24. Months count from 1
// in the file but from 0 in tm.
void TDBASE::SetDate() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    Header.Date[0] = uint8_t(t.tm_year % 100);
    Header.Date[1] = uint8_t(t.tm_mon + 1);
    Header.Date[2] = uint8_t(t.tm_mday);
}

// Offsets count from the byte after the record mark: widths 10, 8 and 5 give 0, 10 and 18. Must
// run again whenever widths change, as ValuePosition relies on it.
void TDBASE::ComputeOffsets() {
    Offsets.assign(Fields.size(), 0);
    uint32_t at = 0;
    for (size_t i = 0; i < Fields.size(); ++i) {
        Offsets[i] = uint16_t(at);
        at += Fields[i].Width;
    }
}

// File position of a value, or -1 for a field or record out of range, or before ComputeOffsets has
// run. With a header of 129, records of 24 and a field offset of 10, record 2 gives 48 + 129 + 10
// + 1 = 188; the 1 skips the record mark.
int64_t TDBASE::ValuePosition(uint32_t record, int field) const {
    if (field < 0 || size_t(field) >= Fields.size() || size_t(field) >= Offsets.size() || record >= Header.RecordCount)
        return -1;
    return int64_t(record) * Header.RecordLength + Header.HeaderLength + Offsets[size_t(field)] + 1;
}

// Call before Create, which writes the descriptors and fixes the offsets. Widths above 255 don't
// fit the descriptor's byte, so such a field becomes a memo; an unknown type becomes character.
// Logical, date and memo fields ignore the given width and take 1, 8 and 10. The record length is
// summed afresh over all fields, so describing a field twice does no harm.
bool TDBASE::SetField(int i, const std::string& name, int type, int width, int decimals) {
    if (i < 0 || size_t(i) >= Fields.size()) return false;
    if (width < 1) width = 1;
    if (width > 255) type = kDbfMemo;
    if (type < 0 || type > kDbfBinary) type = kDbfChar;
    TDBASE_FELD_DESCR& d = Fields[size_t(i)];
    d = TDBASE_FELD_DESCR{};
    std::memcpy(d.Name, name.data(), std::min<size_t>(name.size(), 10));
    d.Type = kTypeLetters[type];
    d.Width = uint8_t(type == kDbfLogical ? 1 : type == kDbfDate ? 8 : type == kDbfMemo ? 10 : width);
    d.Decimals = uint8_t(decimals);
    uint32_t length = 1;
    for (const auto& f : Fields) length += f.Width;
    Header.RecordLength = uint16_t(length);
    return true;
}

// Keeps the first failure only, since later ones are often its consequences. Must run while memo_
// still holds the file, because the pointer comparison tells memo from table.
void TDBASE::NoteWriteError(const TFile* f) {
    if (WriteError) return;
    WriteError = errno ? errno : EIO;
    WriteErrorInMemo = f && f == memo_.get();
}

bool TDBASE::Put(TFile& f, const void* data, size_t n) {
    // Cleared so that a short write that sets no errno is noted as EIO and not as some older
    // error.
    errno = 0;
    if (f.Write(data, n) == int64_t(n)) return true;
    NoteWriteError(&f);
    return false;
}

// Moves the file position, unlike Put, which continues where the last write ended.
bool TDBASE::PutAt(TFile& f, int64_t at, const void* data, size_t n) {
    errno = 0;
    if (f.Seek(at) == at && f.Write(data, n) == int64_t(n)) return true;
    NoteWriteError(&f);
    return false;
}

// True only if no write or close has failed since construction. It drops both files, so a second
// call returns false and later PutValue calls do nothing.
bool TDBASE::Finish() {
    if (Mode != kModeWrite || !table_) return false;
    for (auto* f : {&table_, &memo_}) {
        if (!*f) continue;
        errno = 0;
        // Closing can fail too, and the failure has to be noted before the reset destroys the file
        // object.
        if (!(*f)->Close()) NoteWriteError(f->get());
        f->reset();
    }
    return WriteError == 0;
}

// Truncates existing files of the same names. The result tells only whether the files could be
// opened; failed writes go to WriteError and come out of Finish.
bool TDBASE::Create() {
    if (Mode != kModeWrite) return false;
    const bool memo = HasMemo();
    table_ = std::make_unique<TFile>();
    if (!table_->OpenNative(TableName, TFile::ReadWrite | TFile::Create | TFile::Truncate)) {
        table_.reset();
        Error = kErrOpen;
        return false;
    }
    if (memo) {
        memo_ = std::make_unique<TFile>();
        if (!memo_->OpenNative(MemoName, TFile::ReadWrite | TFile::Create | TFile::Truncate)) {
            memo_.reset();
            Error = kErrOpen;
            return false;
        }
    }
    SetDate();
    ComputeOffsets();
    // These three write one after another from the current position, so their order is the file
    // layout.
    WriteHeader();
    WriteBlankRecords();
    WriteEof();
    return true;
}

void TDBASE::WriteHeader() {
    Header.Version = HasMemo() ? kDbfVersion3Memo : kDbfVersion3;
    table_->Seek(0);
    std::vector<uint8_t> head;
    plat::ByteWriter(head)
        .U8(Header.Version)
        .Bytes({Header.Date, sizeof(Header.Date)})
        .U32(Header.RecordCount)
        .U16(Header.HeaderLength)
        .U16(Header.RecordLength)
        .Bytes({Header.Zero, sizeof(Header.Zero)});
    Put(*table_, head.data(), head.size());
    for (const auto& d : Fields) {
        std::vector<uint8_t> raw;
        plat::ByteWriter(raw)
            .Bytes({d.Name, sizeof(d.Name)})
            .U8(uint8_t(d.Type))
            .Bytes({d.Zero1, sizeof(d.Zero1)})
            .U8(d.Width)
            .U8(d.Decimals)
            .Bytes({d.Zero2, sizeof(d.Zero2)});
        Put(*table_, raw.data(), raw.size());
    }
    // Ends the descriptor list; this is the odd byte in the header length of 32 * fields + 33.
    const char end = 0x0D;
    Put(*table_, &end, 1);
    if (memo_) {
        // Block 0 of the memo file is its header, whose first four bytes hold the next free block,
        // little-endian. Texts therefore start at block 1, and 0 can mean "no memo" when reading.
        const std::vector<char> zeros(512, 0);
        PutAt(*memo_, 0, zeros.data(), zeros.size());
        uint8_t next[4];
        plat::StoreLe32(next, 1);
        PutAt(*memo_, 0, next, 4);
        memo_->Seek(0, TFile::end);
    }
}

// Filling with spaces marks each record as not deleted and leaves every field blank until PutValue
// reaches it.
void TDBASE::WriteBlankRecords() {
    const std::vector<char> blanks(Header.RecordLength, ' ');
    for (uint32_t r = 0; r < Header.RecordCount; ++r) Put(*table_, blanks.data(), blanks.size());
}

void TDBASE::WriteEof() {
    const char eof = 0x1A;
    Put(*table_, &eof, 1);
}

void TDBASE::WriteBlank() {
    const char blank = ' ';
    Put(*table_, &blank, 1);
}

// Appends the text in whole blocks and stores its first block number, as decimal digits, in the
// record. Earlier text of the same field is not reused.
void TDBASE::PutMemo(int64_t at, const TDBASE_FELD_DESCR& d, const char* value, size_t length) {
    const int64_t end = memo_->Length();
    const uint32_t first = uint32_t(end / BlockSize);
    // The extra 1 makes room for the end mark: 600 bytes need (600 + 1 + 511) / 512 = 2 blocks,
    // and exactly 512 bytes also need 2.
    const size_t total = (length + 1 + BlockSize - 1) / BlockSize * BlockSize;
    std::vector<char> block(total, 0);
    std::memcpy(block.data(), value, length);
    block[length] = 0x1A;
    // The text goes first: if it fails, the record is not pointed at a block that was never fully
    // written.
    if (!PutAt(*memo_, int64_t(first) * BlockSize, block.data(), block.size())) return;
    uint8_t next[4];
    plat::StoreLe32(next, uint32_t(memo_->Length() / BlockSize));
    PutAt(*memo_, 0, next, 4);
    const std::string number = std::to_string(first);
    PutAt(*table_, at, number.data(), std::min<size_t>(number.size(), d.Width));
}

// Calls that can't apply (read mode, an earlier Error, an empty value, a position out of range)
// are ignored silently, so an empty value leaves the field as it is.
void TDBASE::PutValue(uint32_t record, int field, const char* value, size_t length) {
    if (Error || Mode != kModeWrite || !table_ || length == 0 || !value) return;
    const int64_t at = ValuePosition(record, field);
    if (at < 0) return;
    const TDBASE_FELD_DESCR& d = Fields[size_t(field)];
    const std::string text(value, length);
    switch (d.Type) {
    case 'L': {
        // Judged as a number: "1" gives Y, while "0" and text without leading digits give N.
        const char c = std::atol(text.c_str()) != 0 ? 'Y' : 'N';
        PutAt(*table_, at, &c, 1);
        break;
    }
    case 'D': {
        int day = 0, month = 0, year = 0;
        char separator = 0;
        char out[8];
        // Stored as YYYYMMDD; day 5, month 3, year 2001 becomes 20010305. Parts that are zero stay
        // as spaces, and text that doesn't parse gives eight spaces.
        std::memset(out, ' ', sizeof(out));
        if (ParseGermanDate(text, day, month, year, separator) >= 0) {
            if (year > 0) {
                const std::string y = std::to_string(year);
                std::memcpy(out, y.data(), std::min<size_t>(y.size(), 4));
            }
            if (month > 0) out[4] = char('0' + month / 10), out[5] = char('0' + month % 10);
            if (day > 0) out[6] = char('0' + day / 10), out[7] = char('0' + day % 10);
        }
        PutAt(*table_, at, out, 8);
        break;
    }
    case 'M':
        if (memo_) PutMemo(at, d, value, length);
        break;
    case 'C':
        PutAt(*table_, at, value, std::min<size_t>(length, d.Width));
        break;
    case 'N':
        if (length > d.Width) {
            // dBase's overflow mark rather than a different number.
            const std::string stars(d.Width, '*');
            PutAt(*table_, at, stars.data(), stars.size());
        } else {
            // Right-aligned: "42" in a field of width 8 starts 6 bytes in.
            PutAt(*table_, at + int64_t(d.Width - length), value, length);
        }
        break;
    default:
        break;
    }
}

int64_t TDBASE::TableFileSize() const { return table_ ? table_->Length() : 0; }

// Returns the byte in front of the record's fields, which dBase sets to a space for a live record
// and '*' for a deleted one; 0 means it could not be read.
char TDBASE::RecordMark(uint32_t record) {
    if (Error || Mode != kModeRead || !table_ || record >= Header.RecordCount) return 0;
    char mark = 0;
    const int64_t at = int64_t(record) * Header.RecordLength + Header.HeaderLength;
    return table_->ReadAt(at, &mark, 1) == 1 ? mark : 0;
}

// False means there is no value to give, which for memo fields includes a blank block number, a
// missing memo file and an empty text. Other fields come back at full width with their padding, so
// callers trim.
bool TDBASE::GetValue(uint32_t record, int field, std::string& text) {
    text.clear();
    if (Error || Mode != kModeRead || !table_) return false;
    const int64_t at = ValuePosition(record, field);
    if (at < 0) return false;
    const TDBASE_FELD_DESCR& d = Fields[size_t(field)];
    if (d.Type != 'M' && d.Type != 'B') {
        std::string value(d.Width, '\0');
        if (table_->ReadAt(at, value.data(), value.size()) != int64_t(value.size())) return false;
        text = std::move(value);
        return true;
    }
    // One byte more than is read keeps the digits terminated for atoll. A blank field converts to
    // 0 and is turned away below.
    char digits[11] = {};
    if (table_->ReadAt(at, digits, 10) != 10 || !memo_) return false;
    const int64_t block = std::atoll(digits);
    const int64_t size = memo_->Length();
    const int64_t start = block * BlockSize;
    if (block <= 0 || start <= 0 || start >= size) return false;
    if (DBase4) {
        unsigned char head[8];
        if (memo_->ReadAt(start, head, 8) != 8) return false;
        const uint32_t length = plat::ByteReader(head, sizeof head).U32At(4);
        // The stored length includes the 8-byte block head, so 108 means 100 bytes of text. The
        // text is also clipped to what the file still holds.
        if (length <= 8) return false;
        const int64_t n = std::min<int64_t>(int64_t(length) - 8, size - start - 8);
        if (n <= 0) return false;
        text.resize(size_t(n));
        if (memo_->ReadAt(start + 8, text.data(), text.size()) != n) {
            text.clear();
            return false;
        }
        return true;
    }
    // dBase III stores no length, so the text is gathered in chunks up to the 0x1A mark. Reaching
    // the end of the file without one discards what was gathered.
    std::string chunk(4096, '\0');
    for (int64_t pos = start; pos < size;) {
        const int64_t got = memo_->ReadAt(pos, chunk.data(), chunk.size());
        if (got <= 0) break;
        const void* end = std::memchr(chunk.data(), 0x1A, size_t(got));
        if (end) {
            text.append(chunk.data(), size_t(static_cast<const char*>(end) - chunk.data()));
            if (text.empty()) return false;
            return true;
        }
        text.append(chunk.data(), size_t(got));
        pos += got;
    }
    text.clear();
    return false;
}

bool TDBASE::GetField(int i, TDBASE_FELD_DESCR& out) const {
    if (i < 0 || size_t(i) >= Fields.size()) return false;
    out = Fields[size_t(i)];
    return true;
}

// ---- TFieldNameMap ----

TFieldNameMap::TFieldNameMap(int count, bool mapped)
    : Mapped(mapped), Names(size_t(std::clamp(count, 0, 0x7FFF))), Numbers(Names.size(), -1),
      MappedNumbers(mapped ? Names.size() : 0, -1) {}

void TFieldNameMap::Set(int i, const std::string& name, int32_t number) {
    if (i < 0 || i >= Count()) return;
    Names[size_t(i)] = name;
    Numbers[size_t(i)] = number;
}

// The pointer belongs to the stored name and doesn't outlive a Set on the same entry; null for an
// index out of range.
const char* TFieldNameMap::GetName(int i) const { return i >= 0 && i < Count() ? Names[size_t(i)].c_str() : nullptr; }

bool TFieldNameMap::GetNumber(int i, int32_t& number) const {
    if (i < 0 || i >= Count()) return false;
    number = Numbers[size_t(i)];
    return true;
}

bool TFieldNameMap::GetMapped(int i, int32_t& number) const {
    if (!Mapped || i < 0 || i >= Count()) return false;
    number = MappedNumbers[size_t(i)];
    return true;
}

// Ignores case by the Windows-1252 rules; with duplicate names the lowest index wins.
int TFieldNameMap::FindName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (plat::EqualsNoCase1252(Names[size_t(i)], name)) return i;
    return -1;
}

int TFieldNameMap::FindNumber(int32_t number) const {
    for (int i = 0; i < Count(); ++i)
        if (Numbers[size_t(i)] == number) return i;
    return -1;
}

// Looks up each name of the other map in this one and stores this map's number there, not its
// index. If this map has "NAME" with number 7 and the other has "name" at index 2, the other's
// mapped number 2 becomes 7. Names without a match keep what they had, at first -1.
void TFieldNameMap::Match(TFieldNameMap& other) const {
    if (!other.Mapped) return;
    for (int i = 0; i < other.Count(); ++i) {
        const int j = FindName(other.Names[size_t(i)]);
        if (j >= 0) other.MappedNumbers[size_t(i)] = Numbers[size_t(j)];
    }
}
