#pragma once
// Describers of the media records (kinds 2, 4, 5 and 7) for the book writer.
#include <QJsonObject>
#include <string>
#include <vector>

class TData;

bool DescribeMCIData(const QJsonObject& data, TData& record, std::string& error);
bool DescribeMCIBarData(const QJsonObject& data, TData& record, std::string& error);
// The keys of kinds 2, 4 and 5 (the list and Tracks) and their dumper.
std::vector<std::string> MCIDataKeys();
QJsonObject DumpMCIData(TData& data);
