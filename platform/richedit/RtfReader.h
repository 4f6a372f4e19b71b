#pragma once
// Reads RTF into a QTextDocument: character and paragraph formatting, font and
// colour tables, \'hh in the document's code page, \uN, tables (as far as their
// text goes) and PNG/JPEG/DIB pictures. Unknown destinations and embedded
// objects are skipped. Needs Qt Gui only.
#include <string>
#include <string_view>

class QTextDocument;

namespace plat {

// True when the bytes start with "{\rtf" (the only form read as RTF).
bool LooksLikeRtf(std::string_view bytes);
// Replaces the document's content with the RTF. Malformed input is read as far
// as it goes; never fails.
void ReadRtf(std::string_view bytes, QTextDocument& doc);
// Replaces the document's content with 1252 text; CR LF, CR and LF end paragraphs.
void ReadPlainText(std::string_view bytes, QTextDocument& doc);
// RTF when the bytes look like RTF, plain text otherwise.
void ReadRichOrPlain(std::string_view bytes, QTextDocument& doc);

// The document's plain text as the rich-edit control writes it: 1252 bytes,
// paragraphs ended by CR LF, pictures left out.
std::string DocumentPlainText(const QTextDocument& doc);

}  // namespace plat
