#pragma once
// The fields of the document records (kinds 8 and 15) in zqvmake's JSON
// descriptions; ObjectKindLibrary registers the describer.
#include <QJsonObject>

#include <string>

class TData;

// Keys: BackColor, Text, FileName, Margin, Transparent, Reserved (hex),
// Font {Face, Height, Weight, Italic, Color}, ScrollBar {BarColor,
// BeforeColor, AfterColor, GrooveThickness, RepeatInterval, ThumbStyle,
// ArrowStyle, TickMarks, Transparent, FillGroove, Border}.
bool DescribeTextDoc(const QJsonObject& data, TData& record, std::string& error);
