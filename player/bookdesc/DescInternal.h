// Shared helpers of the description readers of this folder (not installed).
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bookdesc/BookDescription.h"

namespace bookdesc_internal {

// Registered describers and file writers (DescRegistry.cpp).
struct TDescriberEntry {
    TDataDescriber Fn = nullptr;
    std::vector<std::string> Keys;
    bool Strict = false;  // keys declared: any other key is an error
};

std::array<TDescriberEntry, kObjectKindCount>& Describers();
struct TBookFilesEntry {
    std::string Key;
    TBookFilesWriter Writer = nullptr;
    TBookFilesLister Lister = nullptr;
};
std::vector<TBookFilesEntry>& BookFilesWriters();

// JSON text and number literals (DescJson.cpp).
// The number literals of the descriptions read, by the bits of their value, so
// that messages give a number as written and integers beyond a double's 53
// bits keep their value. An empty text marks two literals of one value.
std::unordered_map<uint64_t, std::string>& NumberLiterals();
// The literal a number was written as, or "" when unknown.
std::string LiteralOf(const QJsonValue& v);
// The whole file; on failure "path: cause" in error. Each file read is noted
// in ReadFiles (no output of the run may replace it).
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);
std::vector<std::string>& ReadFiles();
// A JSON object from text; the reason with line and column when it is none.
bool ParseJsonObject(const std::string& text, QJsonObject& out, std::string& error);

// Places and small fields (DescFields.cpp).
struct Context {
    std::string baseDir;  // relative file names in the description start here
    std::string Resolve(const std::string& p) const {
        return (p.empty() || p[0] == '/' || baseDir == ".") ? p : baseDir + "/" + p;
    }
};

bool KnownKeys(const QJsonObject& o, std::initializer_list<const char*> known, std::string& error);
std::string Index(size_t i);
// A cause at a place: "place: cause" (": cause" for the object itself).
bool Fail(std::string& error, const std::string& place, const std::string& cause);
// The message of a part of place: "place.part: cause".
bool Within(std::string& error, const std::string& place);
// Lists whose count is stored in 16 bits.
bool CountFits(const QJsonObject& o, const char* key, std::string& error);
bool IdList(const QJsonObject& o, const char* key, TLongArray& list, std::string& error);
bool HexField(const QJsonObject& o, const char* key, std::string& bytes, std::string& error);
// A file name of the description (native, UTF-8).
bool PathField(const QJsonObject& o, const char* key, std::string& path, std::string& error);

// Page parts (DescPage.cpp).
enum class InfoRole { Object, PageInfo };
bool ReadInfo(const QJsonObject& o, TObjectInfo& info, std::string& error, InfoRole role);
std::unique_ptr<TData> ReadData(int kind, const QJsonObject& d, std::string& error);
bool ReadObject(const QJsonObject& o, TWriterObject& obj, std::string& error);
bool ReadPrint(const QJsonObject& o, TBasePrintOutInfo& p, std::string& error);
bool ReadOptions(const QJsonObject& o, TBookStructOptions& opt, const Context& ctx, std::string& error,
                 bool pageOptions = false);
bool ReadPage(const QJsonObject& o, TWriterPage& page, int index, const Context& ctx, std::string& error);

// Identifiers (DescIds.cpp). A page as the description gives it: its JSON,
// its file ("" the description itself, else the included file) and its index there.
struct TPageSource {
    QJsonObject Page;
    std::string File;
    int Index = 0;
};
// False when an object shares its Id with an earlier object of its page or a
// book-wide object ("global", "pageData"): "pages[0].objects[3].Id: 7 is also
// pages[0].objects[1].Id", with the file of the fault in `file`. Objects that
// give no Id share 0. A page that shares its PageId with an earlier page is
// written (the player shows the first): a warning with both places and its file.
bool IdentifiersApart(const QJsonObject& desc, const std::vector<TPageSource>& pages, const TWriterBook& book,
                      std::string& error, std::string& file, std::vector<TDescWarning>& warnings);

}  // namespace bookdesc_internal
