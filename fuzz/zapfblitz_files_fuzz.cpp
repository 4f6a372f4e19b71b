// Zapfblitz's two text files: the high-score file and a language file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "HiScore.h"
#include "Lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto table = zapf::DecodeHighScores(bytes);
    if (zapf::DecodeHighScores(zapf::EncodeHighScores(table)).Names != table.Names) __builtin_trap();
    zapf::TLangTexts texts;
    texts.Apply(zapf::ParseLanguageLines(bytes));
    (void)zapf::IsLanguageText(bytes);
    return 0;
}
