/*
 * Reads the layout of a setup archive and writes such archives. WalkSetupArchive goes through the
 * records with Reader, checks names and sizes against the rest of the file and notes where each
 * member starts, without unpacking anything. WriteSetupArchive produces the same layout, with
 * TLZSS packing each file straight into the output. Lengths and counts are 16-bit fields, and the
 * total at the front is filled in last.
 */
#include "setupformats/SetupArchive.h"

#include "bytes/ByteReader.h"
#include "setupformats/Lzss.h"

namespace {

struct Reader {
    std::FILE* f;
    int64_t length;

    int64_t Left() const { return length - int64_t(std::ftell(f)); }
    bool Bytes(void* p, size_t n) { return std::fread(p, 1, n, f) == n; }
    bool U16(int32_t& v) {
        uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        // Sign-extended, so a count of 0x8000 or more turns negative and the loops over it do not
        // run.
        v = int16_t(plat::ByteReader::Le16(b));
        return true;
    }
    bool U32(uint32_t& v) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        v = plat::ByteReader::Le32(b);
        return true;
    }
    bool String(std::string& s) {
        int32_t n;
        if (!U16(n)) return false;
        // A length is unsigned, so the sign extension is undone: 0xFFFF arrives as -1 and becomes
        // 65535. It is checked against the rest of the file before memory is reserved.
        const uint32_t len = uint16_t(n);
        if (int64_t(len) > Left()) return false;
        s.resize(len);
        return len == 0 || Bytes(s.data(), len);
    }
};

bool Put16(std::FILE* f, uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return std::fwrite(b, 1, 2, f) == 2;
}
bool Put32(std::FILE* f, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}
bool PutString(std::FILE* f, const std::string& s) {
    return s.size() <= 0xFFFF && Put16(f, uint16_t(s.size())) && std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

}  // namespace

std::string TrimFolderName(const std::string& name) {
    const size_t a = name.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    std::string s = name.substr(a, name.find_last_not_of(' ') - a + 1);
    const size_t b = s.find_first_not_of('\\');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of('\\') - b + 1);
}

bool IsSafeSetupName(const std::string& name, bool isFile) {
    if (name.empty()) return !isFile;
    if (name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        while (!part.empty() && (part.back() == ' ' || part.back() == '.') && part != "." && part != "..")
            part.pop_back();  // "..  " and ". ." name ".." on Windows
        if (part == "..") return false;
        start = end + 1;
    }
    // unsigned char matters: as a signed char, a letter above 0x7F would be negative and refused
    // as a control character.
    for (unsigned char c : name)
        if (c < 0x20) return false;
    if (isFile && (name.back() == '\\' || name.back() == '/')) return false;
    return true;
}

// Fills out record by record, so after a result other than Ok it may hold the folders read up to
// then.
SetupWalk WalkSetupArchive(std::FILE* in, TSetupArchive& out, std::string* badName) {
    out = {};
    if (!in || std::fseek(in, 0, SEEK_END) != 0) return SetupWalk::Damaged;
    Reader r{in, std::ftell(in)};
    std::rewind(in);
    int32_t folders;
    if (!r.U32(out.Total) || !r.U16(folders)) return SetupWalk::Damaged;
    for (int32_t i = 0; i < folders; ++i) {
        TSetupFolder folder;
        int32_t files;
        // Four bytes are the least a folder record takes: its file count and its name length.
        if (r.Left() < 4 || !r.U16(files) || !r.String(folder.Name)) return SetupWalk::Damaged;
        // The trimmed name is checked, since that is the form the installer uses; out and badName
        // keep the stored one.
        if (!IsSafeSetupName(TrimFolderName(folder.Name), false)) {
            if (badName) *badName = folder.Name;
            return SetupWalk::BadName;
        }
        // Each file needs its name length and a member header.
        if (files > 0 && int64_t(files) * int64_t(2 + kLzssHeaderSize) > r.Left()) return SetupWalk::Damaged;
        for (int32_t k = 0; k < files; ++k) {
            TSetupMember m;
            if (!r.String(m.Name)) return SetupWalk::Damaged;
            if (!IsSafeSetupName(m.Name, true)) {
                if (badName) *badName = m.Name;
                return SetupWalk::BadName;
            }
            // Points at the magic, where LzssDecode expects to start.
            m.Offset = std::ftell(in);
            uint32_t magic, skip;
            if (!r.U32(magic) || magic != kLzssMagic) return SetupWalk::Damaged;
            for (int t = 0; t < 6; ++t)
                if (!r.U32(skip)) return SetupWalk::Damaged;
            if (!r.U32(m.UncompressedSize) || !r.U32(m.CompressedSize)) return SetupWalk::Damaged;
            // An empty member carries no data; any other must hold its bytes,
            // and no byte of a match-free stream yields more than 18 bytes.
            if (m.UncompressedSize != 0) {
                // Seeking past the end of a file can succeed, so the size must be checked before
                // the seek.
                if (int64_t(m.CompressedSize) > r.Left()) return SetupWalk::Damaged;
                // Ten compressed bytes may claim at most 180. The product needs 64 bits, as 18
                // times a large 32-bit size would wrap.
                if (uint64_t(m.CompressedSize) * 18 < m.UncompressedSize) return SetupWalk::Damaged;
                if (std::fseek(in, long(m.CompressedSize), SEEK_CUR) != 0) return SetupWalk::Damaged;
            }
            folder.Files.push_back(std::move(m));
        }
        out.Folders.push_back(std::move(folder));
    }
    return SetupWalk::Ok;
}

bool WriteSetupArchive(std::FILE* out, const std::vector<TSetupSource>& folders) {
    // Counts stop at 0x7FFF because the walk reads them as signed.
    if (!out || folders.size() > 0x7FFF) return false;
    // The total is written as 0 and replaced at the end, so the archive must start at position 0
    // of out.
    bool ok = Put32(out, 0) && Put16(out, uint16_t(folders.size()));
    uint64_t total = 0;
    TLZSS codec(false);
    for (const auto& folder : folders) {
        ok = ok && folder.Files.size() <= 0x7FFF && Put16(out, uint16_t(folder.Files.size())) &&
             PutString(out, folder.Folder);
        for (const auto& file : folder.Files) {
            ok = ok && PutString(out, file.Name) && codec.OpenInputNative(file.Source, -1) &&
                 codec.LzssEncode(codec.Input(), out);
            // The size belongs to the member just packed and must be added before the codec takes
            // the next file.
            total += codec.UncompressedSize();
            codec.CloseInput();
            if (!ok) return false;
        }
    }
    // A total beyond 32 bits fails here, leaving the 0 in place.
    ok = ok && total <= 0xFFFFFFFFu && std::fseek(out, 0, SEEK_SET) == 0 && Put32(out, uint32_t(total)) &&
         std::fseek(out, 0, SEEK_END) == 0 && std::fflush(out) == 0;
    return ok;
}
