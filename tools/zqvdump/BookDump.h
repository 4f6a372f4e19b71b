#pragma once
// What the player reads from a runtime file, as one JSON object (the format
// is documented in docs/zqvdump.md).
#include <QJsonObject>
#include <string>

// {"error": "..."} with ok false when the player would refuse the file.
QJsonObject DumpBook(const std::string& nativePath, bool& ok);
