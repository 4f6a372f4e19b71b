#pragma once
// Describers of the media records (kinds 2, 4, 5 and 7) for the book writer.
#include <QJsonObject>
#include <string>

class TData;

bool DescribeMCIData(const QJsonObject& data, TData& record, std::string& error);
bool DescribeMCIBarData(const QJsonObject& data, TData& record, std::string& error);
void RegisterMediaDescribers();
