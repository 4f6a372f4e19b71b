#pragma once
// Book databases in the book writer's JSON ("databases", docs/zqvmake.md) and
// in the dump tool's page output ("database", docs/zqvdump.md).
#include <QJsonObject>
#include <QJsonValue>
#include <string>

#include "bookdesc/BookDescription.h"
#include "fs/StagedFile.h"

class TObjectManager;

// zqvmake: the "databases" key of a description writes .dbd/.dbx/.dbi beside
// OUT, staged in `files` until the caller commits them. Errors name the place
// in the list ("[1].Name: ...").
void RegisterDatabaseDescriber();
bool WriteDescribedDatabases(const QJsonValue& list, const std::string& outPath, const std::string& baseDir,
                             plat::StagedFiles& files, std::string& error);
// The files it would write, for the comparison of every file of a run.
void ListDescribedDatabases(const QJsonValue& list, const std::string& outPath, std::vector<TBookOutput>& files);
// zqvdump: settings, key index (ids and rows) and bindings of a page whose database is on.
QJsonObject DumpPageDatabase(TObjectManager& page);
