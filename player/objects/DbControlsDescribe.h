#pragma once
// The fields of the list and combo box (kinds 9, 11), quick-search (14) and
// navigation tree (12) records in zqvmake's JSON descriptions.
#include <QJsonObject>

#include <string>
#include <vector>

class TData;

// BackColor, Font {...}, PageIds [page ids].
bool DescribeListItem(const QJsonObject& data, TData& record, std::string& error);
// BackColor, Font {...}, Text, ColumnName.
bool DescribeFastSearch(const QJsonObject& data, TData& record, std::string& error);
// BackColor, LineColor, Font {...}, ClosedTransparent, OpenTransparent,
// ClosedKeyColor, OpenKeyColor, TransparentBack, Option, BoxColor, BoxHollow,
// BoxFillColor, ExtraIndent, ExtraHeight, TextGap, ClosedBitmapFile,
// OpenBitmapFile, ClosedBmp / OpenBmp (BMP files stored in the record).
bool DescribeTreeList(const QJsonObject& data, TData& record, std::string& error);
// The tree's keys (its list and the stored pictures) and its dumper.
std::vector<std::string> TreeListKeys();
QJsonObject DumpTreeList(TData& data);
