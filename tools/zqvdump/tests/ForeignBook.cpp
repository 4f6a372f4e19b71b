/*
 * Builds a whole runtime file in memory as a string of bytes. MakeForeignBook first collects named
 * chunks, each with a function that writes its bytes and looks up the positions of other chunks by
 * name. It then shuffles the chunks, measures each one to give it a position, and writes them all
 * with the real positions. This works because a chunk has the same size whatever the positions
 * are. The seed decides both the order and the gaps.
 */
#include "ForeignBook.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "core/ObjectKind.h"

namespace {

constexpr int64_t kMagic = 0x79EE9540;
constexpr int16_t kPage = 0x7FFF;
constexpr int16_t kDocument = 8, kMedia = 17, kWeb = 18, kNoKind = kObjectKindCount;

class Out {
public:
    Out& u8(int v) { s.push_back(char(v)); return *this; }
    // Low byte first, higher bits dropped, so negative values come out in two's complement: -8 is
    // written as F8 FF.
    Out& i16(int64_t v) { return u8(int(v & 0xFF)).u8(int((v >> 8) & 0xFF)); }
    Out& i32(int64_t v) { return i16(v & 0xFFFF).i16((v >> 16) & 0xFFFF); }
    // A 16-bit length and then the bytes, without a closing zero.
    Out& str(const std::string& t) { i16(int64_t(t.size())); s += t; return *this; }
    // Cuts or pads to exactly n bytes; a text of n or more characters leaves no closing zero.
    Out& fixed(const std::string& t, size_t n) { std::string f = t.substr(0, n); f.resize(n, '\0'); s += f; return *this; }
    Out& zeros(size_t n) { s.append(n, '\0'); return *this; }
    std::string s;
};

struct TVersion {
    int major, minor;
    // Compares as one number, 3.9 as 39 against 31 for 3.1, so the minor version has to be a
    // single digit. The version named is itself not above.
    bool Above(int ma, int mi) const { return major * 10 + minor > ma * 10 + mi; }
};

// The 82-byte font record: Arial of height 17.
void Font(Out& o) {
    // The sizes add up as 24 for the six numbers, 8 single bytes, 32 for the name and 18 for the
    // rest.
    o.i32(0x50103).i32(17).i32(0).i32(0).i32(0).i32(400).u8(0).u8(0).u8(0).u8(0).u8(7).u8(0).u8(0).u8(0);
    o.fixed("Arial", 32).i32(170).i32(0).i16(0x6000).i32(0).i32(0);
}

// An object's properties: header (74 bytes), geometry (group, rectangle),
// style (with the tool tip above 3.1), timing.
void Info(Out& o, const TVersion& v, int16_t kind, int32_t id, const std::string& name, int16_t group, int32_t style) {
    o.i16(kind).i32(id).i32(-1).fixed(name, 32).fixed("", 30).i16(0);
    o.i16(group).i32(10 * id).i32(20).i32(10 * id + 50).i32(80);
    o.i32(style).i16(0).i32(1).i32(1).i32(-1).i32(-1).i32(0x123456).u8(0).u8(0).u8(0).zeros(11).zeros(4);
    if (v.Above(3, 1)) {
        // Tool tip: kind, colour, text, 82-byte font, flags, 20 reserved bytes.
        o.i16(0).i32(0xC0C0C0).str("Tipp " + std::to_string(id));
        Font(o);
        o.i32(0).zeros(20);
    }
    o.i32(1).i32(125).i32(0).i32(id).i32(0).i32(0);
}

// The data record of kinds 17 and 18: the base, a text, 16 reserved bytes,
// and `trailing` bytes a newer writer may add (skipped by the length).
void MediaData(Out& o, const std::string& text, size_t trailing = 0) {
    // The length counts its own 4 bytes, which are in the 16 with the three numbers after it. For
    // "E:\film.avi" with 6 trailing bytes it is 16 + 2 + 11 + 16 + 6 = 51.
    o.i32(int64_t(16 + 2 + text.size() + 16 + trailing)).i32(0x1000).i32(-1).i32(-1).str(text).zeros(16);
    o.s.append(trailing, '\x5A');
}

void Background(Out& o, uint32_t color) {
    const std::string name = "";
    o.i32(4 + 4 + 2 + 2 + 4 + 4 + 2 + int64_t(name.size()) + 16).i32(5).i16(2).i16(0).i32(color).i32(0x00FFFF).str(name).zeros(16);
}

// The book options record; the page rectangle in the form of the version.
void Options(Out& o, const TVersion& v) {
    // Built apart from o because the length in front, which includes its own 4 bytes, is known
    // only when the record is complete.
    Out r;
    r.i32(0x100A).u8(32).i16(1).u8(v.major).u8(v.minor).fixed("Fremd", 80).fixed("Fremdbuch", 64);
    // From 2.5 on, a 16-bit value comes before four 32-bit coordinates (18 bytes); 2.4 has four
    // 16-bit coordinates with the 16-bit value after them (10 bytes).
    if (v.major > 2 || v.minor >= 5) r.i16(0).i32(0).i32(0).i32(640).i32(480);
    else r.i16(0).i16(0).i16(640).i16(480).i16(0);
    r.i16(1).str("\\DATA\\");
    Background(r, 0x808080);
    r.i16(0).i32(3).str("").zeros(10);
    o.i32(int64_t(4 + r.s.size()));
    o.s += r.s;
}

using TPos = std::map<std::string, int64_t>;

// Make runs twice, first with all positions 0 to measure and then to write, so it must give the
// same number of bytes both times.
struct TChunk {
    std::string Name;
    std::function<void(Out&, const TPos&)> Make;
};

struct TEntry {
    std::string Chunk;  // empty: an offset that cannot be reached
};

}  // namespace

std::string MakeForeignBook(const TForeignBookSpec& spec) {
    const TVersion v{spec.Major, spec.Minor};
    std::vector<TChunk> chunks;
    auto add = [&](const std::string& name, std::function<void(Out&, const TPos&)> make) {
        chunks.push_back({name, std::move(make)});
    };
    // An offset table: stored position, then the corrected-to offsets.
    auto table = [](Out& o, int64_t at, int32_t shift, const std::vector<TEntry>& entries, const TPos& pos) {
        // A reader adds the difference between the table's real and stored position to each entry.
        // With the table at 1000 and shift 24, 976 is stored; a chunk at 500 is stored as 476 and
        // corrected to 500. An unreachable entry is stored as -25 and comes out as -1.
        o.i32(at - shift);
        for (const TEntry& e : entries) o.i32(e.Chunk.empty() ? -1 - shift : pos.at(e.Chunk) - shift);
    };
    auto object = [&](const std::string& name, int16_t kind, int32_t id, const std::string& label, int16_t group,
                      int32_t style, const std::string& text, size_t trailing) {
        // Captures by copy, since the function runs long after these parameters are gone.
        add(name, [=](Out& o, const TPos&) {
            Info(o, v, kind, id, label, group, style);
            if (kind == kMedia || kind == kWeb) MediaData(o, text, trailing);
        });
    };
    auto data = [&](const std::string& name, int32_t id, const std::string& text) {
        add(name, [=](Out& o, const TPos&) {
            o.i32(id);
            MediaData(o, text);
        });
    };

    struct TPage {
        std::vector<TEntry> objects, data;
    };
    TPage pages[3];
    object("p0.o1", kMedia, 1, "", 0, 0x184, "E:\\film.avi", 6);
    object("p0.o2", kWeb, 2, "", 1, 0x184, "seite.htm", 0);
    object("p0.o3", kMedia, 3, "Ton", 0, 0x1184, "E:\\ton.mp3", 0);
    pages[0].objects = {{"p0.o1"}, {""}, {"p0.o2"}, {"p0.o3"}};
    data("p0.d500", 500, "http://eins");
    data("p0.d9999", 9999, "niemand.htm");
    data("p0.d2", 2, "ersetzt.htm");
    pages[0].data = {{"p0.d500"}, {"p0.d9999"}, {""}, {"p0.d2"}};
    object("p1.o1", kWeb, 1, "Erstes", 0, 0x184, "a.htm", 0);
    object("p1.o2", kMedia, 2, "", 2, 0x184, "E:\\b.avi", 0);
    // Neither media nor web, so this entry has its properties but no data record behind them.
    object("p1.o19", kNoKind, 4, "", 0, 0x184, "", 0);
    object("p1.o3", kWeb, 3, "", 0, 0x184, "c.htm", 0);
    pages[1].objects = {{"p1.o1"}, {"p1.o2"}, {"p1.o19"}, {"p1.o3"}};
    data("p1.d500", 500, "http://zwei");
    pages[1].data = {{"p1.d500"}};
    data("p2.d500", 500, "http://drei");
    pages[2].data = {{"p2.d500"}};
    if (spec.OldDocument) {
        add("p2.doc", [=](Out& o, const TPos&) {
            Info(o, v, kDocument, 7, "Doku", 0, 0x184);
            Out r;
            r.i32(0x3).i32(-1).i32(-1).i32(0xFFFFFF);
            Font(r);
            r.str("E:\\fehlt.txt").u8(0).i16(4).zeros(13).str("Alter Text");
            o.i32(int64_t(4 + r.s.size()));
            o.s += r.s;
        });
        pages[2].objects = {{"p2.doc"}};
    }

    for (int p = 0; p < 3; ++p) {
        const std::string n = "p" + std::to_string(p);
        const TPage page = pages[p];
        add(n + ".head", [=](Out& o, const TPos& pos) {
            // The head's own stored position is one more than where it lies. The offsets after it
            // are real file positions, not shifted like table entries.
            o.i32(kMagic).i32(pos.at(n + ".head") + 1).i32(0);
            o.i32(pos.at(n + ".obj")).i32(pos.at(n + ".dat")).i32(pos.at(n + ".bg")).i32(pos.at(n + ".hid"));
            o.i32(pos.at(n + ".info")).i32(-1).i32(0).i32(0);
            o.i16(int64_t(page.objects.size())).i16(int64_t(page.data.size()));
        });
        add(n + ".bg", [=](Out& o, const TPos&) { Background(o, 0x00F0F0 + uint32_t(p)); });
        // A 16-bit count and then the ids: page 0 names the global object 600, the others name
        // none.
        add(n + ".hid", [=](Out& o, const TPos&) { o.i16(p == 0 ? 1 : 0); if (p == 0) o.i32(600); });
        add(n + ".info", [=](Out& o, const TPos&) {
            Info(o, v, kPage, p + 1, "Seite " + std::to_string(p + 1), 0, 0x184);
            if (v.Above(2, 7)) o.str("").u8(0).zeros(33 * 11);
        });
        add(n + ".obj", [=](Out& o, const TPos& pos) { table(o, pos.at(n + ".obj"), kForeignShifts[p], page.objects, pos); });
        // Pages 0 and 2 shift by 100, page 1 by 3.
        add(n + ".dat", [=](Out& o, const TPos& pos) {
            table(o, pos.at(n + ".dat"), kForeignShifts[3 + (p % 2)], page.data, pos);
        });
    }
    object("g600", kWeb, 600, "Global", 3, 0x101, "http://immer", 0);
    add("gtab", [&](Out& o, const TPos& pos) {
        // The stored position refers to the start of the chunk, with the magic and the count, not
        // to the field that holds it.
        o.i32(kMagic).i16(2);
        table(o, pos.at("gtab"), kForeignShifts[5], {{"g600"}, {""}}, pos);
    });
    // Added without object(), which would append a data record: the data for id 500 comes from
    // each page's data table.
    add("g500", [=](Out& o, const TPos&) { Info(o, v, kWeb, 500, "", 0, 0x102); });
    add("dtab", [&](Out& o, const TPos& pos) {
        o.i32(kMagic).i16(1);
        table(o, pos.at("dtab"), kForeignShifts[6], {{"g500"}}, pos);
    });
    add("start", [](Out& o, const TPos& pos) { o.i32(700).i32(pos.at("gtab")).i32(pos.at("dtab")).i32(-1); });
    add("pages", [spec](Out& o, const TPos& pos) {
        o.i32(kMagic).i32(3);
        // A value in Records outside 0 to 2 names no chunk, and pos.at throws.
        for (int p = 0; p < 3; ++p) o.i32(pos.at("p" + std::to_string(spec.Records[p]) + ".head")).i32(spec.PageIds[p]);
    });

    // Sizes do not depend on the positions: measured once, then laid out in
    // a shuffled order with gaps after the header and the options.
    TPos zero;
    // Every name needs an entry even for measuring, because pos.at throws on a missing one.
    for (const TChunk& c : chunks) zero[c.Name] = 0;
    std::mt19937 random(spec.Seed);
    std::shuffle(chunks.begin(), chunks.end(), random);
    Out options;
    Options(options, v);
    TPos pos;
    // The 16 bytes are the four numbers of the file header; the options follow them directly.
    int64_t at = 16 + int64_t(options.s.size());
    for (const TChunk& c : chunks) {
        // A gap of 0 to 6 bytes, drawn from the generator the shuffle has already used, so the
        // order of these steps shapes the layout.
        at += int64_t(random() % 7);
        pos[c.Name] = at;
        Out measured;
        c.Make(measured, zero);
        at += int64_t(measured.s.size());
    }
    Out book;
    book.i32(pos.at("pages")).i32(pos.at("start")).i32(3).i32(-1);
    book.s += options.s;
    for (const TChunk& c : chunks) {
        // Fills the gap up to the chunk's position. Had the chunk before it written more than was
        // measured, this would cut off its end instead.
        book.s.resize(size_t(pos.at(c.Name)), '\xEE');
        c.Make(book, pos);
    }
    return book.s;
}
