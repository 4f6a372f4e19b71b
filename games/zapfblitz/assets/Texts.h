#pragma once
// The shipped language and help files, written by the asset generator.
#include <string>
#include <vector>

namespace zapf::art {

struct TShippedLanguage {
    std::string Extension;                // "deu" -> messages.deu, help.deu.txt
    std::vector<std::string> Lines;       // 29 lines and the 5 extra ones, Windows-1252
    std::string Help;                     // UTF-8 text for the desktop's viewer
};

const std::vector<TShippedLanguage>& ShippedLanguages();

// Lines joined with CR LF after each.
std::string EncodeLanguageFile(const TShippedLanguage& lang);

}  // namespace zapf::art
