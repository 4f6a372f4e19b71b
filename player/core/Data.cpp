/*
 * Handles the 16 bytes that open a data record, with a placeholder that steps over the rest by
 * Length when reading and appends Tail when writing.
 */
#include "core/Data.h"

// Virtual dispatch no longer reaches an override from here, so a derived class must release its
// resources in its own destructor.
TData::~TData() { TData::FreeResources(); }

TData& TData::SetDefaults() {
    Length = 0;
    Flags = kDataFileFlag;
    Reserved1 = -1;
    Reserved2 = -1;
    return *this;
}

TData& TData::Assign(const TData* other) {
    if (!other || other == this) return *this;
    Length = other->Length;
    Flags = other->Flags;
    Reserved1 = other->Reserved1;
    Reserved2 = other->Reserved2;
    return *this;
}

void TData::Read(TFile& file) {
    unsigned char b[16];
    plat::ByteReader r = ReadBlock(b, sizeof(b), file);
    // A short read leaves all four fields at their former values.
    if (!r.Ok()) return;
    Length = r.I32();
    Flags = r.I32();
    Reserved1 = r.I32();
    Reserved2 = r.I32();
}

void TData::Write(TFile& file) {
    WriteLong(Length, file);
    WriteLong(Flags, file);
    WriteLong(Reserved1, file);
    WriteLong(Reserved2, file);
}

TData& TPlaceholderData::SetDefaults() {
    TData::SetDefaults();
    Tail.clear();
    return *this;
}

TData& TPlaceholderData::Assign(const TData* other) {
    TData::Assign(other);
    if (auto* p = dynamic_cast<const TPlaceholderData*>(other); p && p != this) Tail = p->Tail;
    return *this;
}

void TData::SkipToRecordEnd(TFile& file, int64_t start) const {
    // A record begun at 200 with Length 40 ends at 240, so the 24 bytes after the base fields are
    // skipped.
    if (Length >= 16) SeekTo(file, start + Length);
}

void TPlaceholderData::Read(TFile& file) {
    const int64_t start = file.Position();
    TData::Read(file);
    SkipToRecordEnd(file, start);
}

void TPlaceholderData::Write(TFile& file) {
    const int64_t start = file.Position();
    TData::Write(file);
    WriteBytes(Tail.data(), int64_t(Tail.size()), file);
    // Length first goes out with its old value and is corrected here, once the end of the tail is
    // known.
    Length = EndRecord(file, start);
}
