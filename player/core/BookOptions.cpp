/*
 * Builds, reads and writes the options record; its stored fields and their defaults come from the
 * Fields template, and the default page size is shared by records built later.
 */
#include "core/BookOptions.h"

#include <cstring>

#include "core/BookStruct.h"
#include "core/RecordFields.h"

namespace {
int32_t gDefaultWidth = 800;
int32_t gDefaultHeight = 600;
}  // namespace

TRect TBookStructOptions::DefaultPageRect() { return {0, 0, gDefaultWidth, gDefaultHeight}; }

void SetDefaultPageSize(int32_t width, int32_t height) {
    gDefaultWidth = width;
    gDefaultHeight = height;
}

TBookStructOptions::TBookStructOptions() {
    fields::SetDefaults(*this);
    // The book's background is its owner's default: the window colour.
    Background.Kind = BackgroundKind::None;
    Background.Brush.reset();
}

void TBookStructOptions::Read(TFile& file) {
    const int64_t start = file.Position();
    ReadLong(Length, file);
    fields::Read(*this, file);
    if (TBookStruct* book = CurrentBook()) {
        // Copies, because resolving in mode 2 rewrites the folder string it is given.
        int16_t mode = book->Options.PathMode;
        std::string folder = book->Options.DataFolder;
        book->ResolveMediaPath(ContourFile, &mode, &folder);
    }
    // Length counts from the record's start, so the next record is found even when the fields read
    // end elsewhere.
    file.Seek(start + Length);
}

void TBookStructOptions::Write(TFile& file) {
    const TBookStructOptions fresh;
    Release = fresh.Release;
    Build = fresh.Build;
    WriteForm(file, fresh.Major, fresh.Minor);
}

void TBookStructOptions::WriteForm(TFile& file, uint8_t major, uint8_t minor) {
    // Must precede the field pass, since Fields picks the rectangle's form from these two.
    Major = major;
    Minor = minor;
    const int64_t start = BeginRecord(file);
    fields::Write(*this, file);
    Length = EndRecord(file, start);
}
