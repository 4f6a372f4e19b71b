#pragma once
// Qt's own texts (standard dialogs, context menus, button captions) in the
// language a program shows.
#include <string>

namespace plat {

// Installs Qt's translation for `language` ("de", "fr", "en" ...), replacing
// the one installed before; "en" is Qt's own language and removes it. False
// when Qt has no translation for the language (Qt's texts stay English).
bool InstallQtTranslations(const std::string& language);

// The language last installed ("en" before any).
std::string QtTranslationLanguage();

}  // namespace plat
