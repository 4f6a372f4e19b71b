// A 16 MiB LZSS member expanded by LzssDecode against zlib's inflate of the
// same bytes; both read from memory and write through a stdio file.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "setupformats/Lzss.h"

namespace {

// Two unpackers work on one generated 16 MiB text. Data() builds the text once, Member() and
// Deflated() each pack it once on first use, and the two benchmark functions unpack the packed
// bytes pass after pass into a temporary file. The packed form is fetched before the timing loop
// starts, so generating and compressing stay out of the measured time.
constexpr size_t kSize = 16u << 20;

// Text-like data: words from a small vocabulary, numbers and line ends.
const std::string& Data() {
    static const std::string data = [] {
        static const char* words[] = {"Installation", "Programmgruppe", "Verzeichnis", "Datei", "der", "die", "und",
                                      "SETUP.DAT",    "Fortschritt",    "abgeschlossen", "mit", "Kapitel", "Seite"};
        // The fixed seed gives the same text in every run, which keeps the packed sizes
        // comparable.
        std::mt19937 rng(26);
        std::string s;
        // The size is tested only before a word is added, so the last pass can overshoot by at
        // most 14 + 3 + 5 = 22 bytes; the 64 spare bytes cover that without a reallocation, and
        // resize cuts the excess.
        s.reserve(kSize + 64);
        while (s.size() < kSize) {
            s += words[rng() % 13];
            s += (rng() % 11 == 0) ? ".\r\n" : " ";
            if (rng() % 7 == 0) s += std::to_string(rng() % 10000) + " ";
        }
        s.resize(kSize);
        return s;
    }();
    return data;
}

const std::string& Member() {
    static const std::string member = [] {
        std::FILE* in = fmemopen(const_cast<char*>(Data().data()), Data().size(), "rb");
        char* buf = nullptr;
        size_t len = 0;
        std::FILE* out = open_memstream(&buf, &len);
        TLZSS codec(false);
        codec.LzssEncode(in, out);
        std::fclose(in);
        // The memory stream sets buf and len reliably only on flush or close, so it is closed
        // before they are read. The buffer then belongs to the caller, hence the free.
        std::fclose(out);
        std::string m(buf, len);
        std::free(buf);
        return m;
    }();
    return member;
}

const std::vector<unsigned char>& Deflated() {
    static const std::vector<unsigned char> z = [] {
        // len goes in as the worst-case size and comes back as the size really used, to which the
        // vector is then cut.
        uLongf len = compressBound(uLong(Data().size()));
        std::vector<unsigned char> out(len);
        compress2(out.data(), &len, reinterpret_cast<const Bytef*>(Data().data()), uLong(Data().size()), 6);
        out.resize(len);
        return out;
    }();
    return z;
}

void LzssDecode16MiB(benchmark::State& state) {
    const std::string& member = Member();
    std::FILE* out = std::tmpfile();
    TLZSS codec(false);
    for (auto _ : state) {
        std::FILE* in = fmemopen(const_cast<char*>(member.data()), member.size(), "rb");
        // Rewinding makes each pass overwrite the same bytes instead of growing the file.
        std::rewind(out);
        if (!codec.LzssDecode(in, out)) state.SkipWithError("decode failed");
        std::fclose(in);
    }
    std::fclose(out);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.counters["packed_MiB"] = double(member.size()) / (1 << 20);
}

void ZlibInflate16MiB(benchmark::State& state) {
    const auto& z = Deflated();
    std::vector<unsigned char> buffer(1 << 16);
    std::FILE* out = std::tmpfile();
    for (auto _ : state) {
        std::rewind(out);
        z_stream s{};
        inflateInit(&s);
        s.next_in = const_cast<Bytef*>(z.data());
        s.avail_in = uInt(z.size());
        int rc;
        // All input is present from the start, so a call ends when the 64 KiB buffer is full or
        // the stream is over.
        do {
            s.next_out = buffer.data();
            s.avail_out = uInt(buffer.size());
            rc = inflate(&s, Z_NO_FLUSH);
            std::fwrite(buffer.data(), 1, buffer.size() - s.avail_out, out);
        } while (rc == Z_OK);
        inflateEnd(&s);
        if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
    }
    std::fclose(out);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.counters["packed_MiB"] = double(z.size()) / (1 << 20);
}

}  // namespace

BENCHMARK(LzssDecode16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZlibInflate16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
