#include "core/BookOptions.h"

#include <cstring>

#include "core/BookStruct.h"

namespace {
int32_t gDefaultWidth = 800;
int32_t gDefaultHeight = 600;
constexpr const char* kDefaultInfoText = "QMV Pr\xE4sentation";

void ReadShortRect(TRect& r, TFile& file) {
    int16_t v[4] = {int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
    for (int16_t& x : v) ReadShort(x, file);
    r = {v[0], v[1], v[2], v[3]};
}
}  // namespace

void SetDefaultPageSize(int32_t width, int32_t height) {
    gDefaultWidth = width;
    gDefaultHeight = height;
}

TBookStructOptions::TBookStructOptions() {
    std::strncpy(InfoText, kDefaultInfoText, sizeof(InfoText) - 1);
    Geometry.Rect = {0, 0, gDefaultWidth, gDefaultHeight};
    Geometry.Group = 0;
    Background.Kind = BackgroundKind::None;
    Background.Brush.reset();
}

void TBookStructOptions::Read(TFile& file) {
    const int64_t start = file.Position();
    ReadLong(Length, file);
    ReadLong(Flags, file);
    ReadByte(Release, file);
    ReadShort(Build, file);
    ReadByte(Major, file);
    ReadByte(Minor, file);
    ReadFixedText(InfoText, file);
    ReadFixedText(Title, file);
    if (HasLongGeometry()) {
        Geometry.Read(file);
    } else {
        ReadShortRect(Geometry.Rect, file);
        ReadShort(Geometry.Group, file);
    }
    ReadShort(PathMode, file);
    ReadString(DataFolder, file);
    Background.Read(file);
    PageSequence.Read(file);
    ReadLong(ExitKeys, file);
    ReadString(ContourFile, file);
    if (TBookStruct* book = CurrentBook()) {
        int16_t mode = book->Options.PathMode;
        std::string folder = book->Options.DataFolder;
        book->ResolveMediaPath(ContourFile, &mode, &folder);
    }
    ReadBytes(Reserved, sizeof(Reserved), file);
    file.Seek(start + Length);
}

void TBookStructOptions::Write(TFile& file) {
    const TBookStructOptions fresh;
    Release = fresh.Release;
    Build = fresh.Build;
    WriteForm(file, fresh.Major, fresh.Minor);
}

void TBookStructOptions::WriteForm(TFile& file, uint8_t major, uint8_t minor) {
    Major = major;
    Minor = minor;
    const int64_t start = BeginRecord(file);
    WriteLong(Flags, file);
    WriteByte(Release, file);
    WriteShort(Build, file);
    WriteByte(Major, file);
    WriteByte(Minor, file);
    WriteBytes(InfoText, sizeof(InfoText), file);
    WriteBytes(Title, sizeof(Title), file);
    if (HasLongGeometry()) {
        Geometry.Write(file);
    } else {
        for (int32_t v : {Geometry.Rect.left, Geometry.Rect.top, Geometry.Rect.right, Geometry.Rect.bottom})
            WriteShort(int16_t(v), file);
        WriteShort(Geometry.Group, file);
    }
    WriteShort(PathMode, file);
    WriteString(DataFolder, file);
    Background.Write(file);
    PageSequence.Write(file);
    WriteLong(ExitKeys, file);
    WriteString(ContourFile, file);
    WriteBytes(Reserved, sizeof(Reserved), file);
    Length = EndRecord(file, start);
}
