#pragma once
// The fields of the text (kind 0) and button (kind 6) records in zqvmake's
// JSON descriptions; RegisterObjectDescribers registers them.
#include <QJsonObject>

#include <string>

class TData;

// Text, ShadowColor, ShadowOffset [vertical, horizontal], Angle, Alignment,
// Font {Face, Height, Weight, Italic, Color}.
bool DescribeText(const QJsonObject& data, TData& record, std::string& error);
// Style, FaceColor, Caption, Alignment, Font {...}, Picture1..3 (file names),
// Transparent1..3, KeyColor1..3, IconIndex, CursorIndex, FrameCount,
// FrameIndex, actions [{Code, Enabled, Flags, Param, TargetId, StartDelay,
// WaitForPrevious, Text1, Text2}] (at most four).
bool DescribeButton(const QJsonObject& data, TData& record, std::string& error);
