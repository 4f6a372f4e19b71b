#pragma once
// A book described in JSON, turned into the writer's in-memory book.
// The format is documented in docs/zqvmake.md.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Action.h"
#include "dib/Dib.h"
#include "core/BookWriter.h"
#include "fs/StagedFile.h"

// What a description gives that is written as given but worth a word: the
// file that holds it ("" the description itself) and "PLACE: note".
struct TDescWarning {
    std::string File, Message;
};

struct TDescribedBook {
    TWriterBook Book;
    std::vector<TDescWarning> Warnings;
    uint8_t Major = kWriterMajor;
    uint8_t Minor = kWriterMinor;
};

// Messages name the place of a fault, `pages[1].objects[3].Kind: CAUSE`; the
// readers below give places relative to the object they were handed.

// Fills `out` from a parsed description; false with a message on bad input.
bool ReadBookDescription(const QJsonObject& desc, TDescribedBook& out, std::string& error);
// Reads the JSON file and writes OUT (and OUT's .fdt when fonts are given).
// Every file is written under a temporary name and renamed only when all are
// whole; on failure nothing new is left and the previous files stay.
// warnings: "FILE: PLACE: note" for what is written as given but worth a
// word (a PageId that an earlier page has too).
bool MakeBook(const std::string& descPath, const std::string& outPath, std::string& error,
              std::vector<std::string>* warnings = nullptr);
// The same from JSON text; relative file names resolve against baseDir.
bool MakeBookFromJson(const std::string& json, const std::string& outPath, std::string& error,
                      const std::string& baseDir = ".", std::vector<std::string>* warnings = nullptr);

// Files beside OUT that a key of the book object asks for (the key's value,
// OUT's path, the description's folder, where to stage the files). Libraries
// register their keys. Errors name the place inside the value ("[0].Name: ...").
using TBookFilesWriter = bool (*)(const QJsonValue& value, const std::string& outPath, const std::string& baseDir,
                                  plat::StagedFiles& files, std::string& error);
// A file a run writes: its native path, its role in messages ("the key index
// of database tiere"), the place in the description that asks for it
// ("[0].Name", relative to the key's value) and the description file.
struct TBookOutput {
    std::string Path, Role, Place, File;
};
// The files a key's value would write; entries it cannot read are left out
// (the writer refuses them). Every file of a run is compared with every other
// before anything is staged.
using TBookFilesLister = void (*)(const QJsonValue& value, const std::string& outPath,
                                  std::vector<TBookOutput>& files);
void RegisterBookFilesWriter(const std::string& key, TBookFilesWriter writer, TBookFilesLister lister = nullptr);

// Fills a kind's data record from the "data" object of a description. Kinds
// register one each; unregistered kinds take the base fields and "TailHex".
// A describer registered with its keys makes any other key of the record an
// error (the base fields Flags, Reserved1, Reserved2 are always known); one
// registered without keys checks its record itself (DescKeys).
using TDataDescriber = bool (*)(const QJsonObject& data, TData& record, std::string& error);
void RegisterDataDescriber(int kind, TDataDescriber describer);
void RegisterDataDescriber(int kind, TDataDescriber describer, std::vector<std::string> keys);
// Whether a describer is registered for the kind (false outside the kinds).
bool HasDataDescriber(int kind);

// A kind's data record from a "data" object, as a description's object gets it.
std::unique_ptr<TData> DescribeDataRecord(int kind, const QJsonObject& data, std::string& error);

// "place" joined to a message about a part of it: "objects[2]" and
// "Kind: ..." give "objects[2].Kind: ...", "[1]: ..." and ": ..." join bare.
std::string DescAt(const std::string& place, const std::string& message);
// False with "<record>: unknown key ..." when o holds a key not in known
// (record "" for the object itself).
bool DescKeys(const QJsonObject& o, const std::vector<std::string>& known, const char* record, std::string& error);
// One action (page enter/leave, menu item, button): every field of the record.
bool DescAction(const QJsonObject& o, TActionStruct& a, std::string& error);
// Every key DescAction reads ("Enabled" sets a bit of Flags).
const std::vector<std::string>& DescActionKeys();

// Shared field readers for describers. Each leaves the target alone when the
// key is absent and refuses a value it cannot store as written, naming the key.
// Integers: JSON numbers without a fraction or strings in C notation ("0x..").
bool DescInt(const QJsonObject& o, const char* key, int64_t& value, std::string& error);
// One integer value (an array entry); the message has no place.
bool DescIntValue(const QJsonValue& v, int64_t& value, std::string& error);
// Whether v fits a field of `bits` bits, read signed or unsigned (-1 and
// 0xFFFFFFFF are the same 32 bits).
bool DescFits(int64_t v, int bits);
// Texts: JSON strings (UTF-8) stored in Windows-1252, at most maxBytes long.
bool DescTextValue(const QJsonValue& v, std::string& text, std::string& error,
                   size_t maxBytes = 0xFFFF);
bool DescTextField(const QJsonObject& o, const char* key, std::string& target, std::string& error,
                   size_t maxBytes = 0xFFFF);
bool DescBoolField(const QJsonObject& o, const char* key, bool& target, std::string& error);
bool DescNumberField(const QJsonObject& o, const char* key, double& target, std::string& error);
// A nested object or array; present values of another type are refused.
bool DescObjectField(const QJsonObject& o, const char* key, QJsonObject& target, std::string& error);
bool DescArrayField(const QJsonObject& o, const char* key, QJsonArray& target, std::string& error);
// An array of texts or of 32-bit integers, each entry checked ("Key[2]: ...").
bool DescTextList(const QJsonObject& o, const char* key, std::vector<std::string>& target, std::string& error,
                  size_t maxBytes = 0xFFFF);
bool DescIntList(const QJsonObject& o, const char* key, std::vector<int32_t>& target, std::string& error);

// A picture stored in the book from the .bmp file a field names (relative
// names from baseDir; "" takes them as they stand): "KEY: PATH: cause".
bool DescBitmapField(const QJsonObject& o, const char* key, const std::string& baseDir,
                     std::unique_ptr<plat::TDib>& picture, std::string& error);

// A value as the description wrote it, for messages ("1.5", "an array").
std::string DescShown(const QJsonValue& v);
// Calls fn(entry, index, error) for each entry of an array field, which must
// all be objects; a failure gets the entry's place ("key[2].").
template <class Fn>
bool DescEachObject(const QJsonObject& o, const char* key, std::string& error, Fn fn) {
    QJsonArray list;
    if (!DescArrayField(o, key, list, error)) return false;
    for (int i = 0; i < list.size(); ++i) {
        const std::string place = std::string(key) + "[" + std::to_string(i) + "]";
        if (!list[i].isObject()) {
            error = place + ": an object expected, got " + DescShown(list[i]);
            return false;
        }
        if (!fn(list[i].toObject(), i, error)) {
            error = DescAt(place, error);
            return false;
        }
    }
    return true;
}

// An optional integer field: absent keeps the target, present must be an
// integer the field's width holds.
template <class T>
bool DescIntField(const QJsonObject& o, const char* key, T& target, std::string& error) {
    int64_t v = 0;
    if (!o.contains(key)) return true;
    if (!DescInt(o, key, v, error)) return false;
    if (!DescFits(v, int(sizeof(T) * 8))) {
        error = std::string(key) + ": " + DescShown(o[key]) + " does not fit in " + std::to_string(sizeof(T) * 8) +
                " bits";
        return false;
    }
    target = static_cast<T>(v);
    return true;
}

// A fixed text field of N bytes holds at most N - 1 characters.
template <size_t N>
bool DescFixedText(const QJsonObject& o, const char* key, char (&target)[N], std::string& error) {
    std::string text;
    if (!o.contains(key)) return true;
    if (!DescTextField(o, key, text, error, N - 1)) return false;
    for (size_t i = 0; i < N; ++i) target[i] = i < text.size() ? text[i] : '\0';
    return true;
}
