#pragma once
// The animation records in zqvmake's JSON descriptions:
// kind 3: FileName, Value, Options; kind 10: FileName; kind 13: FileName.
// (Flags and the identifiers are the common fields of every record.)
#include <QJsonObject>

#include <string>

class TData;

bool DescribeFlx(const QJsonObject& data, TData& record, std::string& error);
bool DescribeAbp(const QJsonObject& data, TData& record, std::string& error);
bool DescribeBmpCont(const QJsonObject& data, TData& record, std::string& error);
