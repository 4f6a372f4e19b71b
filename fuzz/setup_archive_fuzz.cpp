// Fuzz target: a SETUP.DAT walk; every member of an archive that walks
// cleanly is decoded in memory and never yields more than its size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "setupformats/Lzss.h"
#include "setupformats/SetupArchive.h"

// Walks the input as an archive and, if the walk succeeds, checks folder and member names and
// decodes each member into memory with one shared codec.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The cast only suits the signature: the stream is opened for reading.
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in) return 0;
    TSetupArchive archive;
    std::string bad;
    const SetupWalk walk = WalkSetupArchive(in, archive, &bad);
    if (walk == SetupWalk::Ok) {
        TLZSS codec(false);
        for (const auto& folder : archive.Folders) {
            if (!IsSafeSetupName(TrimFolderName(folder.Name), false)) __builtin_trap();
            for (const auto& m : folder.Files) {
                if (!IsSafeSetupName(m.Name, true)) __builtin_trap();
                char* buf = nullptr;
                size_t len = 0;
                std::FILE* out = open_memstream(&buf, &len);
                // Each member starts at its own offset, wherever the last decode stopped.
                std::fseek(in, long(m.Offset), SEEK_SET);
                const bool ok = codec.LzssDecode(in, out);
                // Closing the stream makes buf and len final.
                std::fclose(out);
                // A failed decode may fall short: for size 100, 60 bytes pass and 101 trap.
                if (len > m.UncompressedSize || (ok && len != m.UncompressedSize)) __builtin_trap();
                std::free(buf);
            }
        }
    }
    std::fclose(in);
    return 0;
}
