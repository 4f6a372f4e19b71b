/*
 * Finds icons in the bytes of an .ico file or a PE file and copies out their raw images without
 * decoding them. ReadIcons tries ReadIcoFile first and then ReadPeIcons. The PE path reads the
 * headers and the section table into Pe, walks the resource tree of types, names and languages
 * with ReadDir and DataOf, and joins each icon group to its images by id. Pe::Offset turns memory
 * addresses into file offsets, so the sections must be filled in before the first resource is
 * looked up.
 */
#include "controls/IconResources.h"

#include "bytes/ByteReader.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using Reader = plat::ByteReader;

// Resource type ids: single images, and the groups that list them.
constexpr uint32_t kRtIcon = 3, kRtGroupIcon = 14;

// va is where the section lies in memory, relative to the image base; raw is where its bytes start
// in the file.
struct Section {
    uint32_t va, vsize, raw, rawSize;
};

struct Pe {
    Reader r;
    std::vector<Section> sections;
    uint32_t rsrcRva = 0, rsrcSize = 0;

    // File offset of an RVA range, or nothing when it lies outside the sections or the file.
    std::optional<uint64_t> Offset(uint32_t rva, uint32_t n) const {
        // With va 0x3000 and raw 0x1200, the address 0x3010 gives the offset 0x1210. A section can
        // be larger in memory than in the file; a range reaching into that tail has no stored
        // bytes and gives nothing.
        for (const Section& s : sections) {
            const uint64_t span = std::max(s.vsize, s.rawSize);
            if (rva >= s.va && uint64_t(rva) - s.va < span) {
                const uint64_t delta = uint64_t(rva) - s.va;
                if (delta + n > s.rawSize) return std::nullopt;
                const uint64_t off = uint64_t(s.raw) + delta;
                if (!r.HasAt(off, n)) return std::nullopt;
                return off;
            }
        }
        return std::nullopt;
    }
};

struct DirEntry {
    uint32_t id;      // numeric id (named entries get 0xFFFFFFFF)
    uint32_t target;  // offset inside the resource section
    bool subdir;
};

// Entries of a resource directory at an offset from the resource section's start.
std::vector<DirEntry> ReadDir(const Pe& pe, uint64_t base, uint32_t dirOff) {
    std::vector<DirEntry> out;
    const uint64_t at = base + dirOff;
    if (!pe.r.HasAt(at, 16)) return out;
    // Named entries and numbered entries are counted separately but stored in one run, 8 bytes
    // each after the 16-byte header.
    const uint32_t n = uint32_t(pe.r.U16At(at + 12)) + pe.r.U16At(at + 14);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t e = at + 16 + 8 * uint64_t(i);
        // A directory cut off by the end of the data yields the entries read so far.
        if (!pe.r.HasAt(e, 8)) break;
        const uint32_t name = pe.r.U32At(e), data = pe.r.U32At(e + 4);
        // The top bit of the first word marks a named entry, and the top bit of the second a
        // subdirectory.
        out.push_back({(name & 0x80000000u) ? 0xFFFFFFFFu : name, data & 0x7FFFFFFFu, (data & 0x80000000u) != 0});
    }
    return out;
}

// The data (offset, size) of the first language of a name/id directory entry.
std::optional<std::pair<uint64_t, uint32_t>> DataOf(const Pe& pe, uint64_t base, const DirEntry& nameEntry) {
    uint32_t dataEntry = nameEntry.target;
    if (nameEntry.subdir) {
        const auto langs = ReadDir(pe, base, nameEntry.target);
        // Just one language level is followed, so a directory that points back to itself cannot
        // cause a loop.
        if (langs.empty() || langs[0].subdir) return std::nullopt;
        dataEntry = langs[0].target;
    }
    const uint64_t at = base + dataEntry;
    if (!pe.r.HasAt(at, 16)) return std::nullopt;
    // This address is relative to the image, unlike the directory targets, which count from the
    // resource section's start; hence the way through Offset.
    const uint32_t rva = pe.r.U32At(at), size = pe.r.U32At(at + 4);
    const auto off = pe.Offset(rva, size);
    if (!off) return std::nullopt;
    return std::pair{*off, size};
}

}  // namespace

std::optional<TIconGroup> ReadIcoFile(std::span<const uint8_t> bytes) {
    Reader r{bytes};
    if (!r.HasAt(0, 6) || r.U16At(0) != 0 || r.U16At(2) != 1) return std::nullopt;
    const uint32_t count = r.U16At(4);
    // The whole directory must fit, or the file is refused. A single entry with bad image data is
    // only skipped below.
    if (count == 0 || !r.HasAt(6, 16ull * count)) return std::nullopt;
    TIconGroup g;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = 6 + 16ull * i;
        const uint32_t size = r.U32At(e + 8), off = r.U32At(e + 12);
        if (size == 0 || !r.HasAt(off, size)) continue;
        TIconImage img;
        img.width = bytes[e] ? bytes[e] : 256;
        img.height = bytes[e + 1] ? bytes[e + 1] : 256;
        img.colorCount = bytes[e + 2];
        img.bitCount = r.U16At(e + 6);
        img.bytes.assign(bytes.begin() + off, bytes.begin() + off + size);
        g.images.push_back(std::move(img));
    }
    if (g.images.empty()) return std::nullopt;
    return g;
}

std::optional<std::vector<TIconGroup>> ReadPeIcons(std::span<const uint8_t> bytes) {
    Pe pe;
    pe.r = Reader{bytes};
    const Reader& r = pe.r;
    if (!r.HasAt(0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') return std::nullopt;
    // The DOS header stores the position of the PE signature at 0x3C.
    const uint32_t peOff = r.U32At(0x3C);
    if (!r.HasAt(peOff, 24) || std::memcmp(bytes.data() + peOff, "PE\0\0", 4) != 0) return std::nullopt;
    const uint64_t coff = peOff + 4;
    const uint32_t nSections = r.U16At(coff + 2), optSize = r.U16At(coff + 16);
    const uint64_t opt = coff + 20;
    if (!r.HasAt(opt, optSize) || optSize < 2) return std::nullopt;
    const uint16_t magic = r.U16At(opt);
    uint64_t dirs;
    uint32_t nDirs;
    // 0x10B is the 32-bit optional header and 0x20B the 64-bit one, whose wider fields move the
    // data directories from 96 to 112. The number of directories stands in the 4 bytes before
    // them.
    if (magic == 0x10B) {
        dirs = opt + 96;
        nDirs = optSize >= 96 ? r.U32At(opt + 92) : 0;
    } else if (magic == 0x20B) {
        dirs = opt + 112;
        nDirs = optSize >= 112 ? r.U32At(opt + 108) : 0;
    } else {
        return std::nullopt;
    }
    std::vector<TIconGroup> groups;
    // The resource directory is entry 2 at 8 bytes each, so it takes bytes 16 to 23 of the table.
    // From here on, missing resources give an empty list, since the file is a PE file.
    if (nDirs <= 2 || dirs + 24 > opt + optSize) return groups;
    pe.rsrcRva = r.U32At(dirs + 16);
    pe.rsrcSize = r.U32At(dirs + 20);
    const uint64_t secTable = opt + optSize;
    for (uint32_t i = 0; i < nSections; ++i) {
        const uint64_t s = secTable + 40ull * i;
        if (!r.HasAt(s, 40)) break;
        pe.sections.push_back({r.U32At(s + 12), r.U32At(s + 8), r.U32At(s + 20), r.U32At(s + 16)});
    }
    if (pe.rsrcRva == 0) return groups;
    const auto base = pe.Offset(pe.rsrcRva, 16);
    if (!base) return groups;

    const auto types = ReadDir(pe, *base, 0);
    // These point into types, which must stay unchanged while they are used.
    const DirEntry* iconType = nullptr;
    const DirEntry* groupType = nullptr;
    for (const DirEntry& t : types) {
        if (t.id == kRtIcon && t.subdir) iconType = &t;
        if (t.id == kRtGroupIcon && t.subdir) groupType = &t;
    }
    if (!iconType || !groupType) return groups;
    std::map<uint32_t, DirEntry> icons;
    // emplace keeps the first entry of a repeated id. Named entries share 0xFFFFFFFF, which the
    // 16-bit ids in a group never match.
    for (const DirEntry& ie : ReadDir(pe, *base, iconType->target)) icons.emplace(ie.id, ie);
    // Groups may name one image many times; copies stop at a fixed budget.
    uint64_t budget = uint64_t(64) << 20;
    for (const DirEntry& ge : ReadDir(pe, *base, groupType->target)) {
        const auto data = DataOf(pe, *base, ge);
        if (!data || data->second < 6) continue;
        const uint64_t at = data->first;
        if (r.U16At(at + 2) != 1) continue;
        const uint32_t count = r.U16At(at + 4);
        // A group entry is 14 bytes, not the 16 of an .ico file, because it ends in a 16-bit image
        // id where the file has a 32-bit offset. Three entries need 6 + 42 = 48 bytes.
        if (6 + 14ull * count > data->second) continue;
        TIconGroup g;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t e = at + 6 + 14ull * i;
            const auto it = icons.find(r.U16At(e + 12));
            if (it == icons.end()) continue;
            const auto img = DataOf(pe, *base, it->second);
            if (!img || img->second == 0) continue;
            // When the budget runs out, the groups finished so far are returned and the current
            // one is dropped.
            if (img->second > budget) return groups;
            budget -= img->second;
            TIconImage out;
            out.width = bytes[e] ? bytes[e] : 256;
            out.height = bytes[e + 1] ? bytes[e + 1] : 256;
            out.colorCount = bytes[e + 2];
            out.bitCount = r.U16At(e + 6);
            out.bytes.assign(bytes.begin() + img->first, bytes.begin() + img->first + img->second);
            g.images.push_back(std::move(out));
        }
        // Groups without a usable image are left out, so positions in the result count only the
        // groups kept.
        if (!g.images.empty()) groups.push_back(std::move(g));
    }
    return groups;
}

std::vector<TIconGroup> ReadIcons(std::span<const uint8_t> bytes) {
    // The order of the two attempts does not affect the result: an .ico file starts with a zero
    // word, a PE file with "MZ".
    if (auto ico = ReadIcoFile(bytes)) return {std::move(*ico)};
    if (auto pe = ReadPeIcons(bytes)) return std::move(*pe);
    return {};
}

// Returns a pointer into the group, valid only while its images stay in place, or null when the
// group is empty. On equal scores the earlier image wins.
const TIconImage* BestIconImage(const TIconGroup& group, int size) {
    const TIconImage* best = nullptr;
    auto score = [size](const TIconImage& i) {
        // Lower is better. For size 32, a 32-pixel image scores -32 at 32 bits and -8 at 8 bits,
        // while a 48-pixel one at 32 bits scores 31968.
        return int64_t(std::abs(i.width - size) + std::abs(i.height - size)) * 1000 - i.bitCount;
    };
    for (const TIconImage& img : group.images)
        if (!best || score(img) < score(*best)) best = &img;
    return best;
}
