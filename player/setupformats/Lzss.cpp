/*
 * Packs and unpacks single LZSS members on stdio streams. LzssDecode rebuilds the text through a
 * ring buffer, while LzssEncode finds matches in the same kind of ring with binary search trees
 * kept by InitTree, InsertNode and DeleteNode. Both directions must start from the same blanks and
 * the same ring position, or match positions would point at different bytes. One codec can handle
 * many members in turn: ring and trees are set up afresh for each, but the progress count runs on,
 * which lets TProzLZSS report a percentage over a whole archive.
 */
#include "setupformats/Lzss.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "bytes/ByteReader.h"
#include "fs/FileOps.h"
#include "fs/Path.h"

namespace {

constexpr size_t kStreamBuffer = 32767;

bool Get32(std::FILE* f, uint32_t& v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = plat::ByteReader::Le32(b);
    return true;
}
bool PutLe32(std::FILE* f, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}

}  // namespace

// Time takes 5 bits of two-second units, 6 of minutes and 5 of hours; date takes 5 of day, 4 of
// month and 7 of years since 1980. Fields 15, 45, 13, 7, 3, 24 (13:45:30 on 7 March 2004) give
// 0x30676DAF.
uint32_t PackDosFields(const uint32_t f[6]) {
    const uint32_t time = (f[0] & 0x1F) | (f[1] & 0x3F) << 5 | (f[2] & 0x1F) << 11;
    const uint32_t date = (f[3] & 0x1F) | (f[4] & 0x0F) << 5 | (f[5] & 0x7F) << 9;
    return date << 16 | time;
}

// The ring has F - 1 extra bytes that mirror its start, so a string can be compared without
// wrapping. rson_ has 256 extra slots, N + 1 to N + 256, for the tree roots, one per first byte.
// Slot N of dad_ takes the writes made through a Nil child.
TLZSS::TLZSS(bool progress)
    : ring_(new uint8_t[N + F - 1]()),
      lson_(new int32_t[N + 1]),
      rson_(new int32_t[N + 257]),
      dad_(new int32_t[N + 1]),
      progress_(progress) {}

// The streams must close before the members are destroyed: stdio uses inBuffer_ and outBuffer_
// until fclose returns.
TLZSS::~TLZSS() {
    CloseInput();
    CloseOutput();
}

void TLZSS::CloseInput() {
    if (input_) std::fclose(input_);
    input_ = nullptr;
}

void TLZSS::CloseOutput() {
    if (output_) std::fclose(output_);
    output_ = nullptr;
    // A path left here would make LzssDecode set the time of a file that is no longer open.
    outputPath_.clear();
}

bool TLZSS::OpenStream(std::FILE*& stream, const std::filesystem::path& native, const char* mode, long offset,
                       std::unique_ptr<char[]>& buffer) {
    if (native.empty()) return false;
    stream = plat::OpenStreamNative(native, mode);
    if (!stream) return false;
    if (!buffer) buffer.reset(new char[kStreamBuffer]);
    // setvbuf must come before any other operation on the stream, hence before the seek. The
    // buffer is kept for the next file.
    std::setvbuf(stream, buffer.get(), _IOFBF, kStreamBuffer);
    if (offset != -1) std::fseek(stream, offset, SEEK_SET);
    return true;
}

bool TLZSS::OpenInput(const char* path, long offset) {
    CloseInput();
    if (!path) return false;
    return OpenStream(input_, plat::ToNativePath(path), "rb", offset, inBuffer_);
}

bool TLZSS::OpenOutput(const char* path, long offset) {
    CloseOutput();
    if (!path) return false;
    const auto native = plat::ToNativePath(path);
    if (!OpenStream(output_, native, "wb+", offset, outBuffer_)) return false;
    outputPath_ = native;
    return true;
}

bool TLZSS::OpenInputNative(const std::filesystem::path& path, long offset) {
    CloseInput();
    return OpenStream(input_, path, "rb", offset, inBuffer_);
}

bool TLZSS::OpenOutputNative(const std::filesystem::path& path, long offset) {
    CloseOutput();
    if (!OpenStream(output_, path, "wb+", offset, outBuffer_)) return false;
    outputPath_ = path;
    return true;
}

bool TLZSS::LzssDecode(std::FILE* in, std::FILE* out) {
    consumed_ = written_ = 0;
    stopped_ = false;
    if (!in || !out) return false;
    uint32_t magic;
    if (!Get32(in, magic) || magic != kLzssMagic) return false;
    uint32_t fields[6];
    for (uint32_t& f : fields)
        if (!Get32(in, f)) return false;
    dosDateTime_ = PackDosFields(fields);
    if (!Get32(in, usize_) || !Get32(in, csize_)) return false;
    if (usize_ == 0) return true;

    uint8_t* ring = ring_.get();
    // Matches may refer to ring bytes not yet written, so the blanks must equal those LzssEncode
    // starts with. An earlier member's text would otherwise show through.
    std::memset(ring, ' ', N - F);
    std::memset(ring + N - F, 0, F);
    unsigned r = N - F;
    unsigned flags = 0;
    const uint32_t csize = csize_, usize = usize_;
    bool overrun = false;
    auto next = [&](int& c) {
        // The limit keeps the reader out of whatever follows this member in the archive.
        if (consumed_ >= csize) return false;
        c = getc_unlocked(in);
        if (c == EOF) return false;
        ++consumed_;
        return true;
    };
    // Writes one byte and stores it in the ring. False ends the decoding, either because the
    // member yields more than its stated size or because Progress asked to stop; in the latter
    // case the current byte is still written.
    auto emit = [&](uint8_t c) {
        if (written_ >= usize) {
            overrun = true;
            return false;
        }
        putc_unlocked(c, out);
        bool goOn = true;
        if (progress_) {
            if (progressCount_ >= progressDue_) {
                Progress(written_, usize);
                goOn = !stopped_;
            }
            ++progressCount_;
        }
        ++written_;
        ring[r] = c;
        r = (r + 1) & (N - 1);
        return goOn;
    };
    for (;;) {
        int c;
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (!next(c)) break;
            // The high ones count the items: each round shifts right, and after eight shifts bit 8
            // is clear and the next flag byte is due.
            flags = unsigned(c) | 0xFF00;
        }
        if (flags & 1) {
            if (!next(c) || !emit(uint8_t(c))) break;
        } else {
            int b1, b2;
            if (!next(b1) || !next(b2)) break;
            // Position has 12 bits, length 4: bytes 0xEE 0xF3 mean position 0xFEE (4078) and
            // length 3 + 2 + 1 = 6. Lengths run from 3 to 18.
            const unsigned pos = unsigned(b1) | (unsigned(b2) & 0xF0) << 4;
            const unsigned len = (unsigned(b2) & 0x0F) + Threshold + 1;
            bool stop = false;
            // Bytes are copied one at a time because a match may overlap its own output: starting
            // one byte behind r, it repeats the last byte len times.
            for (unsigned k = 0; k < len; ++k)
                if (!emit(ring[(pos + k) & (N - 1)])) {
                    stop = true;
                    break;
                }
            if (stop) break;
        }
    }
    // putc_unlocked results are not checked one by one; the stream's error flag shows a failure
    // here. Flushing first also keeps later buffered writes from changing the file time set below.
    if (std::fflush(out) != 0 || std::ferror(out)) return false;
    std::fseek(out, 0, SEEK_END);
    // This is the length of the whole stream, so a decode succeeds only into output that was empty
    // before.
    const long length = std::ftell(out);
    if (!outputPath_.empty() && out == output_) {
        const int64_t t = plat::DosDateTimeToUnix(dosDateTime_);
        if (t >= 0) plat::SetFileModifiedNative(outputPath_, t);
    }
    return !overrun && !stopped_ && length == long(usize);
}

// Nil in dad_ marks a position that is in no tree. Child links need no reset, since InsertNode
// sets them.
void TLZSS::InitTree() {
    for (int i = N + 1; i <= N + 256; ++i) rson_[i] = Nil;
    for (int i = 0; i < N; ++i) dad_[i] = Nil;
}

// Adds the F-byte string at r to the tree of its first byte and, on the way down, leaves the
// longest match in matchPosition_ and matchLength_. Of equally long matches the first one met is
// kept.
void TLZSS::InsertNode(int r) {
    int cmp = 1;
    const uint8_t* key = &ring_[r];
    int p = N + 1 + key[0];
    rson_[r] = lson_[r] = Nil;
    matchLength_ = 0;
    for (;;) {
        if (cmp >= 0) {
            if (rson_[p] != Nil) {
                p = rson_[p];
            } else {
                rson_[p] = r;
                dad_[r] = p;
                return;
            }
        } else {
            if (lson_[p] != Nil) {
                p = lson_[p];
            } else {
                lson_[p] = r;
                dad_[r] = p;
                return;
            }
        }
        int i = 1;
        for (; i < F; ++i)
            if ((cmp = key[i] - ring_[p + i]) != 0) break;
        if (i > matchLength_) {
            matchPosition_ = p;
            if ((matchLength_ = i) >= F) break;
        }
    }
    // All F bytes are equal, so r takes over p's place and links. The newer position stays in the
    // ring longer, and DeleteNode later skips p because its dad_ is Nil.
    dad_[r] = dad_[p];
    lson_[r] = lson_[p];
    rson_[r] = rson_[p];
    dad_[lson_[p]] = r;
    dad_[rson_[p]] = r;
    if (rson_[dad_[p]] == p)
        rson_[dad_[p]] = r;
    else
        lson_[dad_[p]] = r;
    dad_[p] = Nil;
}

// Takes p out of its tree. With two children, the largest node of the left subtree replaces it:
// that node's left child first moves into its old place, so dad_[q] must be read before it is
// overwritten below.
void TLZSS::DeleteNode(int p) {
    if (dad_[p] == Nil) return;
    int q;
    if (rson_[p] == Nil) {
        q = lson_[p];
    } else if (lson_[p] == Nil) {
        q = rson_[p];
    } else {
        q = lson_[p];
        if (rson_[q] != Nil) {
            do q = rson_[q];
            while (rson_[q] != Nil);
            rson_[dad_[q]] = lson_[q];
            dad_[lson_[q]] = dad_[q];
            lson_[q] = lson_[p];
            dad_[lson_[p]] = q;
        }
        rson_[q] = rson_[p];
        dad_[rson_[p]] = q;
    }
    dad_[q] = dad_[p];
    if (rson_[dad_[p]] == p)
        rson_[dad_[p]] = q;
    else
        lson_[dad_[p]] = q;
    dad_[p] = Nil;
}

bool TLZSS::LzssEncode(std::FILE* in, std::FILE* out) {
    usize_ = csize_ = 0;
    if (!in || !out) return false;
    // 1 January 1980, the first DOS date, stands when the stream has no usable time or an earlier
    // one.
    uint32_t fields[6] = {0, 0, 0, 1, 1, 0};
    if (const int64_t modified = plat::StreamModified(in); modified >= 0) {
        std::tm tm{};
        const std::time_t t = std::time_t(modified);
        if (localtime_r(&t, &tm) && tm.tm_year >= 80) {
            fields[0] = uint32_t(tm.tm_sec / 2);
            fields[1] = uint32_t(tm.tm_min);
            fields[2] = uint32_t(tm.tm_hour);
            fields[3] = uint32_t(tm.tm_mday);
            fields[4] = uint32_t(tm.tm_mon + 1);
            fields[5] = uint32_t(tm.tm_year - 80);
        }
    }
    bool ok = PutLe32(out, kLzssMagic);
    for (uint32_t f : fields) ok = ok && PutLe32(out, f);
    // Both sizes are known only after packing, so zeros hold their place and out must be seekable.
    // For empty input the zeros are already right.
    const long sizesAt = std::ftell(out);
    ok = ok && PutLe32(out, 0) && PutLe32(out, 0);
    if (!ok) return false;

    uint8_t* ring = ring_.get();
    InitTree();
    // One flag byte plus eight items of at most two bytes.
    uint8_t code[17];
    code[0] = 0;
    int codePtr = 1;
    unsigned mask = 1;
    // r is the start of the string being coded, s the slot for the next byte read, F ahead of it:
    // (4078 + 18) & 4095 = 0.
    int s = 0, r = N - F;
    std::memset(ring, ' ', size_t(r));
    std::memset(ring + N, ' ', F - 1);
    int len = 0, c;
    for (; len < F && (c = getc_unlocked(in)) != EOF; ++len) ring[r + len] = uint8_t(c);
    if (len == 0) return std::fflush(out) == 0;
    // Both sizes are 32-bit fields: a longer input is refused, never stored wrapped.
    uint64_t textSize = uint64_t(len), codeSize = 0;
    // The blank strings before r go in first, so leading blanks can match. InsertNode(r) must come
    // last because its match is the one coded next.
    for (int i = 1; i <= F; ++i) InsertNode(r - i);
    InsertNode(r);
    do {
        // Near the end the look-ahead holds fewer than F real bytes, and a match must not run into
        // the stale ones.
        if (matchLength_ > len) matchLength_ = len;
        // A match costs two bytes, so one of up to two bytes goes out as a literal instead.
        if (matchLength_ <= Threshold) {
            matchLength_ = 1;
            code[0] |= uint8_t(mask);
            code[codePtr++] = ring[r];
        } else {
            code[codePtr++] = uint8_t(matchPosition_);
            code[codePtr++] = uint8_t(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - (Threshold + 1)));
        }
        if ((mask <<= 1) == 0x100) {
            ok = ok && std::fwrite(code, 1, size_t(codePtr), out) == size_t(codePtr);
            codeSize += uint64_t(codePtr);
            code[0] = 0;
            codePtr = 1;
            mask = 1;
        }
        // InsertNode overwrites matchLength_ below, so the number of bytes to advance is saved.
        const int last = matchLength_;
        int i = 0;
        for (; i < last && (c = getc_unlocked(in)) != EOF; ++i) {
            // The old string at s leaves the tree before its byte is replaced; the string at r
            // enters only after the new byte is stored, since it ends with that byte.
            DeleteNode(s);
            ring[s] = uint8_t(c);
            if (s < F - 1) ring[s + N] = uint8_t(c);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        textSize += uint64_t(i);
        if (textSize > 0xFFFFFFFFu || codeSize > 0xFFFFFFFFu) {
            errno = EOVERFLOW;
            return false;
        }
        // After the end of input the window still advances over the coded bytes, with len
        // shrinking until nothing is left to code.
        while (i++ < last) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len) InsertNode(r);
        }
    } while (len > 0);
    if (codePtr > 1) {
        ok = ok && std::fwrite(code, 1, size_t(codePtr), out) == size_t(codePtr);
        codeSize += uint64_t(codePtr);
    }
    if (codeSize > 0xFFFFFFFFu) {
        errno = EOVERFLOW;
        return false;
    }
    usize_ = uint32_t(textSize);
    csize_ = uint32_t(codeSize);
    const long end = std::ftell(out);
    // Returns to the end after filling in the sizes, so the next record can follow directly.
    ok = ok && std::fseek(out, sizesAt, SEEK_SET) == 0 && PutLe32(out, usize_) && PutLe32(out, csize_) &&
         std::fseek(out, end, SEEK_SET) == 0 && std::fflush(out) == 0;
    return ok;
}

TProzLZSS::TProzLZSS(bool progress, uint32_t total, void (*show)(int32_t), bool (*stop)())
    : TLZSS(progress), total_(total), show_(show), stop_(stop) {}

// With a total of 250, count 0 sets the next call at (250 + 99) / 100 = 3, the first count that
// gives 1 percent. Zero is not shown, as lastShown_ starts there. Stop is asked only when the
// percentage changes.
void TProzLZSS::Progress(uint32_t, uint32_t) {
    if (total_ == 0) {
        SetProgressDue(UINT64_MAX);
        return;
    }
    // Exact in integers: the truncated percentage of the bytes before this one.
    const uint64_t reported = ProgressCount();
    const int64_t percent = int64_t(reported * 100 / total_);
    // The next count whose percentage is higher; the bytes before it show nothing new.
    SetProgressDue((uint64_t(percent + 1) * total_ + 99) / 100);
    if (percent == lastShown_) return;
    if (show_) show_(int32_t(percent));
    lastShown_ = percent;
    if (stop_ && stop_()) StopDecoding();
}
