#pragma once
// 1252 bytes <-> QString at the Qt boundary. Needs Qt Core only.
#include <QString>
#include <string>
#include <string_view>

namespace plat {

QString FromCp1252(std::string_view bytes);
// Characters 1252 lacks become '?'.
std::string ToCp1252(const QString& text);

}  // namespace plat
