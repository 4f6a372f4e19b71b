#pragma once
// What the player reads from a runtime file, as one JSON object (the format
// is documented in docs/zqvdump.md).
#include <QJsonObject>
#include <string>

class TObjectManager;

// {"error": "..."} with ok false when the player would refuse the file.
QJsonObject DumpBook(const std::string& nativePath, bool& ok);
// Further keys of a loaded page (the database library adds "database").
using TPageDumper = void (*)(TObjectManager& page, QJsonObject& json);
void RegisterPageDumper(TPageDumper dumper);

// The book as stored, in the form zqvmake reads (docs/zqvmake.md): version,
// header, options, start block, pages with every record, the book-wide
// tables and the font file beside it. zqvmake writes the same bytes from it.
// Paths stay as stored; nothing is loaded the way a page is shown.
// {"error": "..."} with ok false when the player would refuse the file.
QJsonObject DescribeStoredBook(const std::string& nativePath, bool& ok);
