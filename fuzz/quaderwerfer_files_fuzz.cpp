// Quaderwerfer's readers on arbitrary bytes; the first byte picks the reader:
// 0 settings file, 1 skin text and a skin picture's header, 2 language file,
// 3 save slot, 4 high-score file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files.h"
#include "fs/FileOps.h"
#include "store/Profile.h"

// Hands the bytes after the first to one of five readers and traps when a result is out of range
// or does not match its source. The settings reader takes a file name, so its bytes go to disk
// first; the others work on memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0: {
            const std::string ini = "qwfuzz.ini";
            if (!plat::WriteFileAtomic(plat::ProfilePath(ini), bytes)) return 0;
            const qw::TSettings s = qw::ReadSettings(ini, "D:\\");
            if (s.NumberOfColors < 5 || s.NumberOfColors > 10 || s.LangFile < 0 || s.LangFile > 2 ||
                s.CurrentGame < 1 || s.CurrentGame > 3)
                __builtin_trap();
            for (int32_t ms : {s.GameSpeed, s.DisappearSpeed})
                if (ms < qw::kMinTimerMs || ms > qw::kMaxTimerMs) __builtin_trap();
            break;
        }
        case 1: {
            const qw::TSkinText t = qw::ParseSkinText(bytes);
            for (int line : qw::kSkinPictureLines) (void)t.Line(size_t(line));
            (void)qw::PictureBytesWhole(bytes);
            break;
        }
        case 2: {
            const qw::TLangTexts t = qw::ParseLangFile(bytes);
            // Text recognized as a language file must have a first entry, unless it starts with a
            // line break.
            if (qw::IsLangText(bytes) && t[1].empty() && bytes.find_first_of("\r\n") != 0) __builtin_trap();
            break;
        }
        case 3:
            // The same bytes are tried with each n from 5 to 10, and a refusal is fine.
            for (int n = 5; n <= 10; ++n)
                if (auto rec = qw::DecodeSaveRec(bytes, n)) {
                    // Whatever decodes must encode to the same bytes; input after kSaveRecSize is
                    // ignored.
                    if (qw::EncodeSaveRec(*rec) != bytes.substr(0, qw::kSaveRecSize)) __builtin_trap();
                }
            break;
        default: {
            qw::THighTable t;
            qw::ReadHighFile(bytes, t);
            // Lines alternate from index 1: k = 1 checks text 1 and score 2, k = 30 checks text 59
            // and score 60.
            for (int k = 1; k <= 30; ++k) {
                // The cast keeps bytes from 0x80 up from turning negative where char is signed,
                // which would trap them as control characters.
                for (char c : t.Lines[size_t(2 * k - 1)])
                    if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) __builtin_trap();
                if (qw::ScoreValue(t.Lines[size_t(2 * k)]) < 0) __builtin_trap();
            }
            for (int n = 5; n <= 10; ++n) {
                t.SortHigh(n);
                (void)t.Qualifies(n, 10);
            }
            bool ok = false;
            const std::string out = qw::WriteHighFile(t, ok);
            if (ok && out.size() != 31 * qw::kHighRecSize) __builtin_trap();
            break;
        }
    }
    return 0;
}
