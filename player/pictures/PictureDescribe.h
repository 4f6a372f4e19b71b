#pragma once
// The fields of the picture record (kind 1) in zqvmake's JSON descriptions:
// FileName, Flags, Transparent, KeyColor, ViewerColor, PcdResolution, PcdFormat,
// Embed {Width, Height, Colors: four quadrant colours} for a picture stored in the record.
#include <QJsonObject>

#include <string>

class TData;

bool DescribePicture(const QJsonObject& data, TData& record, std::string& error);
// Registers kind 1's data factory and describer.
void RegisterPictureDescribers();
