#pragma once
// The fields of the picture record (kind 1) in zqvmake's JSON descriptions:
// FileName, Flags, Transparent, KeyColor, ViewerColor, PcdResolution, PcdFormat,
// Embed {Width, Height, Colors: four quadrant colours} for a picture stored in the record.
#include <QJsonObject>

#include <string>
#include <vector>

class TData;

bool DescribePicture(const QJsonObject& data, TData& record, std::string& error);
// Its keys (the list, Embed and PictureHex) and its dumper.
std::vector<std::string> PictureKeys();
QJsonObject DumpPicture(TData& data);
