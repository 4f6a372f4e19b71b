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
