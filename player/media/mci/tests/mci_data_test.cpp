/*
 * Checks how media and media-bar records are read from and written to book files, along with the
 * extension table, the button layout and the drawn images. Records are assembled byte by byte, put
 * behind an in-memory TFile that carries a book version, and parsed; the tests then compare fields
 * and file position. The version decides which fields a record has. A VersionHost registers itself
 * globally while it lives and clears the entry when it goes, so two must not overlap.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "core/FileIO.h"
#include "media/mci/MCIBar.h"
#include "media/mci/MCIData.h"
#include "media/mci/MediaAssets.h"
#include "objects/DocumentHost.h"

namespace {

// Little-endian record bytes assembled field by field.
struct Bytes {
    std::vector<uint8_t> b;
    // Low byte first; the casts keep the low 16 bits, so -2 is stored as FE FF.
    Bytes& i16(int v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& i32(int64_t v) {
        for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
        return *this;
    }
    Bytes& u8(int v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    // A 16-bit length and then the characters, without a terminating zero: "X.AVI" takes 2 + 5 = 7
    // bytes.
    Bytes& str(const std::string& s) {
        i16(int(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& zeros(int n) {
        b.insert(b.end(), size_t(n), 0);
        return *this;
    }
    // The TData part: length (patched by Done), flags, two reserved longs.
    Bytes& data(int32_t flags) { return i32(0).i32(flags).i32(-1).i32(-1); }
    // Overwrites the first four bytes with the total size, that field included, so data() has to
    // be the first call on a record. A CD record with two tracks and no reserved bytes gets 16 + 2
    // + 2 + 2 + 4 = 26.
    std::vector<uint8_t> Done() {
        const uint32_t n = uint32_t(b.size());
        for (int s = 0; s < 4; ++s) b[s] = uint8_t(n >> (8 * s));
        return b;
    }
};

std::unique_ptr<TFile> Memory(const std::vector<uint8_t>& bytes) {
    const int fd = memfd_create("rec", 0);
    if (!bytes.empty()) { EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Writing left the offset at the end, but reading starts at the first byte.
    lseek(fd, 0, SEEK_SET);
    return std::make_unique<TFile>(fd, true);
}

// A host of a given book version, whose files hold records of that version.
class VersionHost : public TDocumentHost {
public:
    explicit VersionHost(int minor) : version_(VersionCode(2, uint8_t(minor))) { SetDocumentHost(this); }
    ~VersionHost() override { SetDocumentHost(nullptr); }
    void ResolveMediaPath(std::string&) override {}
    std::unique_ptr<TFile> Memory(const std::vector<uint8_t>& bytes) const {
        // The :: picks the free function; an unqualified Memory would find this method and call
        // itself.
        std::unique_ptr<TFile> f = ::Memory(bytes);
        f->SetRecordForms(version_);
        return f;
    }

private:
    int version_;
};

}  // namespace

TEST(MCIDataRecord, ReadsFromTheRecordTable) {
    struct Case {
        const char* name;
        int minor;  // book version 2.minor
        std::vector<uint8_t> bytes;
        int16_t type;
        std::string file;
        int32_t count;
        std::vector<int32_t> firstTracks;
        uint8_t reserved0;
    };
    const Case cases[] = {
        {"file record", 7, Bytes().data(0x1004).i16(-1).i16(0x14).str("C:\\A.WAV").u8(7).zeros(15).Done(), -1,
         "C:\\A.WAV", 0, {}, 7},
        {"CD v2.4, no reserved", 4, Bytes().data(0x1004).i16(6).i16(0x10).i16(2).i16(3).i16(-2).Done(), 6, "", 2, {3, -2}, 0},
        {"CD v2.7 with reserved", 7, Bytes().data(0x1004).i16(6).i16(0x10).i16(1).i16(9).u8(5).zeros(15).Done(), 6, "", 1,
         {9}, 5},
        {"CD count 0", 7, Bytes().data(0x1004).i16(6).i16(0x10).i16(0).zeros(16).Done(), 6, "", 0, {}, 0},
        {"CD count -1", 7, Bytes().data(0x1004).i16(6).i16(0x10).i16(-1).zeros(16).Done(), 6, "", 0, {}, 0},
        {"trailing fields skipped", 7,
         Bytes().data(0x1004).i16(1).i16(0).str("X.AVI").zeros(16).i32(0x12345678).i32(99).Done(), 1, "X.AVI", 0, {}, 0},
    };
    for (const auto& c : cases) {
        VersionHost host(c.minor);
        auto bytes = c.bytes;
        bytes.push_back(0xAB);  // the next record's first byte
        auto f = host.Memory(bytes);
        TMCIData d;
        d.Read(*f);
        // The position must land on the stored length even when unknown fields follow: the last
        // case has 8 such bytes.
        EXPECT_EQ(f->Position(), int64_t(c.bytes.size())) << c.name;
        EXPECT_EQ(d.DeviceType, c.type) << c.name;
        EXPECT_EQ(d.FileName, c.file) << c.name;
        EXPECT_EQ(d.TrackCount, c.count) << c.name;
        for (size_t i = 0; i < c.firstTracks.size(); ++i) EXPECT_EQ(d.Tracks[i], c.firstTracks[i]) << c.name;
        EXPECT_EQ(d.Reserved[0], c.reserved0) << c.name;
    }
}

TEST(MCIDataRecord, TrackCountsAreBoundedByTheRecordAndTheList) {
    VersionHost host(7);
    // 150 tracks on file: 99 kept, the rest skipped, the reserved bytes after them read.
    Bytes many;
    many.data(0x1004).i16(6).i16(0x10).i16(150);
    // Track i holds i + 1, so the last one kept, at index 98, must be 99.
    for (int i = 0; i < 150; ++i) many.i16(i + 1);
    many.u8(3).zeros(15);
    auto bytes = many.Done();
    auto f = host.Memory(bytes);
    TMCIData d;
    d.Read(*f);
    EXPECT_EQ(d.TrackCount, 99);
    EXPECT_EQ(d.Tracks[98], 99);
    EXPECT_EQ(d.Reserved[0], 3);
    // The record has 22 + 300 + 16 = 338 bytes. Ending there shows that the 51 surplus tracks, 102
    // bytes, were stepped over.
    EXPECT_EQ(f->Position(), int64_t(bytes.size()));
    // A count beyond the bytes left reads only what is there.
    auto shortRec = Bytes().data(0x1004).i16(6).i16(0x10).i16(1000).i16(4).i16(5).Done();
    auto g = host.Memory(shortRec);
    TMCIData e;
    e.Read(*g);
    // Of the record's 26 bytes, 22 come before the list. That leaves room for two 16-bit tracks,
    // whatever the count says.
    EXPECT_EQ(e.TrackCount, 2);
    EXPECT_EQ(e.Tracks[1], 5);
}

TEST(MCIDataRecord, WriterRoundTripsAndDefaults) {
    VersionHost host(7);
    TMCIData d;
    EXPECT_EQ(d.Flags, 0x1004);
    EXPECT_EQ(d.MediaFlags, 0x10);
    d.DeviceType = 6;
    d.TrackCount = 3;
    d.Tracks[0] = 4, d.Tracks[1] = 1, d.Tracks[2] = 2;
    d.Reserved[15] = 9;
    auto f = host.Memory({});
    d.Write(*f);
    // Write fills in Length: 16 for the common part, 2 each for type, media flags and count, 6 for
    // three tracks and 16 reserved, 44 in all.
    EXPECT_EQ(d.Length, 16 + 2 + 2 + 2 + 6 + 16);
    f->Seek(0);
    TMCIData e;
    e.Read(*f);
    EXPECT_EQ(e.TrackCount, 3);
    EXPECT_EQ(e.Tracks[0], 4);
    EXPECT_EQ(e.Reserved[15], 9);
    TMCIData copy;
    copy.Assign(&e);
    EXPECT_EQ(copy.Tracks[2], 2);
    EXPECT_EQ(copy.DeviceType, 6);
}

TEST(MCIDataRecord, ExtensionTable) {
    struct Case {
        const char* ext;
        int type;
        bool video, animation, audio;
    };
    const Case cases[] = {{".avi", 1, true, false, false}, {".MOV", 2, true, false, false}, {".MPG", 3, true, false, false},
                          {".vpg", 3, true, false, false}, {".Dat", 3, true, false, false}, {".fli", 0, false, true, false},
                          {".FLC", 0, false, true, false}, {".wav", 4, false, false, true}, {".mid", 5, false, false, true},
                          {".RMI", 5, false, false, true}, {".mp3", -1, false, false, false}, {"", -1, false, false, false}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so the output has to be written for unknown
        // extensions too.
        int t = 99;
        // Success means a known extension, not a nonzero type: .fli has type 0 and still returns
        // true.
        EXPECT_EQ(DeviceTypeFromExtension(c.ext, t), c.type != -1) << c.ext;
        EXPECT_EQ(t, c.type) << c.ext;
        EXPECT_EQ(IsVideoExtension(c.ext), c.video) << c.ext;
        EXPECT_EQ(IsAnimationExtension(c.ext), c.animation) << c.ext;
        EXPECT_EQ(IsAudioExtension(c.ext), c.audio) << c.ext;
    }
    EXPECT_EQ(MediaExtensionOf("C:\\A.B\\CLIP.MPG"), ".mpg");
    EXPECT_EQ(MediaExtensionOf("C:\\A.B\\CLIP"), "");
}

TEST(MCIBarDataRecord, ReadsFromTheRecordTable) {
    RegisterMediaAssets();
    struct Case {
        const char* name;
        int minor;
        std::vector<uint8_t> bytes;
        int16_t style, buttons;
        int32_t linked;
        uint8_t shown;
        uint32_t barColor;
    };
    Bytes settings;
    // The 72 bytes of scroll settings: seven longs, six shorts and 32 zeros. They get no length of
    // their own, as they are spliced into a record below.
    settings.i32(0x00112233).i32(0x0000FF00).i32(0x000000FF).i32(6).i32(50).i32(2).i32(1);
    settings.i16(0).i16(0).i16(1).i16(0).i16(0).i16(1).zeros(32);
    // Without flag 0x8 the record ends before the shown byte and the settings, so the defaults 1
    // and 0x00C0C0C0 must remain. The 2.4 record yields style 256 although it stores 0x201.
    const Case cases[] = {
        {"v2.4: no reserved, style 256", 4, Bytes().data(0x1000).i16(0x201).i16(0x3F).i32(3000).Done(), 256, 0x3F, 3000,
         1, 0x00C0C0C0},
        {"v2.7 without flag 0x8", 7, Bytes().data(0x1000).i16(0x200).i16(5).i32(7).zeros(16).Done(), 0x200, 5, 7, 1,
         0x00C0C0C0},
        {"v2.7 with flag 0x8", 7, [&] {
             // Done comes after the settings are appended, so the length covers them: 16 + 8 + 16
             // + 1 + 72 = 113.
             Bytes b;
             b.data(0x1008).i16(0x101).i16(0x21).i32(-1).zeros(16).u8(0);
             b.b.insert(b.b.end(), settings.b.begin(), settings.b.end());
             return b.Done();
         }(),
         0x101, 0x21, -1, 0, 0x00112233},
    };
    for (const auto& c : cases) {
        VersionHost host(c.minor);
        auto bytes = c.bytes;
        bytes.push_back(0xCD);
        auto f = host.Memory(bytes);
        TMCIBarData d;
        d.Read(*f);
        EXPECT_EQ(f->Position(), int64_t(c.bytes.size())) << c.name;
        EXPECT_EQ(d.Style, c.style) << c.name;
        EXPECT_EQ(d.Buttons, c.buttons) << c.name;
        EXPECT_EQ(d.LinkedObject, c.linked) << c.name;
        EXPECT_EQ(d.PositionBarShown, c.shown) << c.name;
        EXPECT_EQ(d.ScrollSettings.BarColor, c.barColor) << c.name;
    }
}

TEST(MCIBarDataRecord, LayoutOfTheButtonArea) {
    RegisterMediaAssets();
    struct Case {
        int16_t style, buttons;
        int width, height, count;
    };
    const Case cases[] = {
        {0x100, 0x3F, 96, 11, 6},   // small strip in a row: 6 x 16
        {0x100, 0x05, 32, 11, 2},   // play and stop
        {0x101, 0x3F, 132, 18, 6},  // large strip: 6 x 22
        {0x200, 0x07, 16, 33, 3},   // column
        {0x102, 0x3F, 100, 100, 6}, // no strip
        {0x000, 0x3F, 100, 100, 6}, // below 256: not laid out
    };
    // The set bits of the mask give the number of buttons: 0x05 has two, so a row is 2 x 16 = 32
    // wide. In a column the height grows instead, 3 x 11 = 33. Styles that are not laid out stay
    // at 100 x 100, yet their buttons are still counted.
    for (const auto& c : cases) {
        TMCIBarData d;
        d.Style = c.style;
        d.Buttons = c.buttons;
        d.UpdateLayout();
        EXPECT_EQ(d.ButtonAreaWidth, c.width) << std::hex << c.style << " " << c.buttons;
        EXPECT_EQ(d.ButtonAreaHeight, c.height) << std::hex << c.style << " " << c.buttons;
        EXPECT_EQ(d.CountButtons(), c.count);
    }
}

TEST(MCIBarDataRecord, WriterSetsFlag8AndRoundTrips) {
    VersionHost host(7);
    RegisterMediaAssets();
    TMCIBarData d;
    d.Buttons = 0x3F;
    d.LinkedObject = 3001;
    d.PositionBarShown = 0;
    d.ScrollSettings.ThumbStyle = 3;
    auto f = host.Memory({});
    d.Write(*f);
    // The reader takes the shown byte and the scroll settings when this flag is set, so without it
    // neither would survive the round trip.
    EXPECT_TRUE(d.Flags & 0x8);
    EXPECT_EQ(d.Length, 16 + 2 + 2 + 4 + 16 + 1 + 72);
    f->Seek(0);
    TMCIBarData e;
    e.Read(*f);
    EXPECT_EQ(e.Buttons, 0x3F);
    EXPECT_EQ(e.LinkedObject, 3001);
    EXPECT_EQ(e.PositionBarShown, 0);
    EXPECT_EQ(e.ScrollSettings.ThumbStyle, 3);
}

TEST(MediaAssets, SizesAndColourDepths) {
    struct Case {
        QImage img;
        int w, h;
        bool sixteen;
    };
    // A strip holds six buttons in three states: 6 x 3 x 16 = 288 and 6 x 3 x 22 = 396.
    const Case cases[] = {
        {DrawMediaSymbol(35), 33, 34, true},   {DrawMediaSymbol(36), 33, 34, true},
        {DrawMediaSymbol(37), 33, 34, true},   {DrawBarStrip(41), 288, 11, true},
        {DrawBarStrip(42), 396, 18, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.img.size(), QSize(c.w, c.h));
        if (c.sixteen) {
            EXPECT_EQ(c.img.format(), QImage::Format_Indexed8);
            EXPECT_LE(c.img.colorCount(), 16);
        } else {
            EXPECT_EQ(c.img.depth(), 24);
        }
    }
    // Each cel's thirds differ: up, pressed and edit look apart.
    const QImage strip = DrawBarStrip(41);
    EXPECT_NE(strip.copy(0, 0, 16, 11), strip.copy(16, 0, 16, 11));
    EXPECT_NE(strip.copy(0, 0, 16, 11), strip.copy(32, 0, 16, 11));
}
