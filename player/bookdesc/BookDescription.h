#pragma once
// A book described in JSON, turned into the writer's in-memory book.
// The format is documented in docs/zqvmake.md.
#include <QJsonObject>
#include <QJsonValue>
#include <string>
#include <vector>

#include "core/Action.h"
#include "core/BookWriter.h"

struct TDescribedBook {
    TWriterBook Book;
    uint8_t Major = kWriterMajor;
    uint8_t Minor = kWriterMinor;
};

// Fills `out` from a parsed description; false with a message on bad input.
bool ReadBookDescription(const QJsonObject& desc, TDescribedBook& out, std::string& error);
// Reads the JSON file and writes OUT (and OUT's .fdt when fonts are given).
bool MakeBook(const std::string& descPath, const std::string& outPath, std::string& error);
// The same from JSON text; relative file names resolve against baseDir.
bool MakeBookFromJson(const std::string& json, const std::string& outPath, std::string& error,
                      const std::string& baseDir = ".");

// Files beside OUT that a key of the book object asks for (the key's value,
// OUT's path, the description's folder). Libraries register their keys.
using TBookFilesWriter = bool (*)(const QJsonValue& value, const std::string& outPath, const std::string& baseDir,
                                  std::string& error);
void RegisterBookFilesWriter(const std::string& key, TBookFilesWriter writer);

// Fills a kind's data record from the "data" object of a description. Kinds
// register one each; unregistered kinds take the base fields and "TailHex".
// A describer registered with its keys makes any other key of the record an
// error (the base fields Flags, Reserved1, Reserved2 are always known); one
// registered without keys checks its record itself (DescKeys).
using TDataDescriber = bool (*)(const QJsonObject& data, TData& record, std::string& error);
void RegisterDataDescriber(int kind, TDataDescriber describer);
void RegisterDataDescriber(int kind, TDataDescriber describer, std::vector<std::string> keys);

// False with "<record>: unknown key ..." when o holds a key not in known.
bool DescKeys(const QJsonObject& o, const std::vector<std::string>& known, const char* record, std::string& error);
// One action (page enter/leave, menu item, button): every field of the record.
bool DescAction(const QJsonObject& o, TActionStruct& a, std::string& error);

// Shared field readers for describers: integers (JSON numbers or "0x.." strings)
// and 1252 texts (JSON strings are UTF-8).
bool DescInt(const QJsonObject& o, const char* key, int64_t& value, std::string& error);
std::string DescText(const QJsonValue& v);

// An optional integer field: absent keeps the target, present must be a valid integer.
template <class T>
bool DescIntField(const QJsonObject& o, const char* key, T& target, std::string& error) {
    int64_t v = 0;
    if (!o.contains(key)) return true;
    if (!DescInt(o, key, v, error)) return false;
    target = static_cast<T>(v);
    return true;
}
