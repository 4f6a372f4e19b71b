#pragma once
// 1252 bytes <-> QString at the Qt boundary. Needs Qt Core only.
#include <QString>
#include <string>
#include <string_view>

namespace plat {

QString FromCp1252(std::string_view bytes);
// Characters 1252 lacks become '?'.
std::string ToCp1252(const QString& text);
// A window's caption from 1252 bytes. Qt on X names a window whose title is
// empty after the program; an empty caption is kept empty as a blank.
QString WindowTitle(std::string_view bytes);

}  // namespace plat
