/*
 * Carries text between 1252 bytes and QString by way of code points, without passing through
 * UTF-8.
 */
#include "text/QtText.h"

#include "text/Cp1252.h"

namespace plat {

QString FromCp1252(std::string_view bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (char c : bytes) out.append(QChar(char16_t(Cp1252ToUnicode(static_cast<unsigned char>(c)))));
    return out;
}

QString WindowTitle(std::string_view bytes) {
    return bytes.empty() ? QStringLiteral(" ") : FromCp1252(bytes);
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t u = it->unicode();
        // A pair is joined first so that it gives one '?' and not two. A lone surrogate goes on as
        // its own value, which 1252 lacks, and becomes '?' too.
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            u = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        const int b = UnicodeToCp1252(u);
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

}  // namespace plat
