#pragma once
// The fields of the navigation tree record (kind 12) in zqvmake's JSON
// descriptions: its list and its stored pictures.
#include <QJsonObject>

#include <string>
#include <vector>

class TData;

// BackColor, LineColor, Font {...}, ClosedTransparent, OpenTransparent,
// ClosedKeyColor, OpenKeyColor, TransparentBack, Option, BoxColor, BoxHollow,
// BoxFillColor, ExtraIndent, ExtraHeight, TextGap, ClosedBitmapFile,
// OpenBitmapFile, ClosedBmp / OpenBmp (BMP files stored in the record).
bool DescribeTreeList(const QJsonObject& data, TData& record, std::string& error);
// The tree's keys (its list and the stored pictures) and its dumper.
std::vector<std::string> TreeListKeys();
QJsonObject DumpTreeList(TData& data);
