#pragma once
// Describers of the DirectShow window (17) and HTML window (18) records for the book writer.
#include <QJsonObject>
#include <string>

class TData;

bool DescribeDXShowData(const QJsonObject& d, TData& record, std::string& error);
bool DescribeIEData(const QJsonObject& d, TData& record, std::string& error);
void RegisterWebMediaDescribers();
