#pragma once
// What the player reads from a runtime file, as one JSON object (the format
// is documented in docs/zqvdump.md).
#include <QJsonObject>
#include <string>
#include <vector>

class TObjectManager;
enum class TBookLoadError;

// Why the player refuses a book, in the tool's language (English; the player
// shows its own German text).
const char* LoadRefusal(TBookLoadError e);

// {"error": "..."} with ok false when the player would refuse the file.
QJsonObject DumpBook(const std::string& nativePath, bool& ok);
// Further keys of a loaded page (the database library adds "database").
using TPageDumper = void (*)(TObjectManager& page, QJsonObject& json);
void RegisterPageDumper(TPageDumper dumper);

// The book as the player's loader reads it, in the form zqvmake reads
// (docs/zqvdump.md): version, header, options, start block, every page with
// the records the player holds, the book-wide tables and the font file beside
// it. Records as stored: paths, names and rectangles as on file. zqvmake
// writes the same bytes from it for every book zqvmake wrote. notes: what the
// player passes over or where it stops reading, each with its place.
// {"error": "..."} with ok false when the player would refuse the file.
QJsonObject DescribeStoredBook(const std::string& nativePath, bool& ok, std::vector<std::string>* notes = nullptr);
