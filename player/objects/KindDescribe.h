#pragma once
// The fields of the text (kind 0) and button (kind 6) records in zqvmake's
// JSON descriptions; ObjectKindLibrary registers them.
#include <QJsonObject>

#include <string>
#include <vector>

#include "core/FileIO.h"

class TData;

// "Font" {Face, Height, Weight, Italic, Color} of a record, when present; a
// missing Face or Height takes the defaults given.
bool FontField(const QJsonObject& data, TFontData& font, std::string& error, int defaultHeight = 17,
               const std::string& defaultFace = "Arial");

// The fields of TTextData::Fields.
bool DescribeText(const QJsonObject& data, TData& record, std::string& error);
// The fields of TButtonData::Fields (actions: at most four, every field of a page's actions).
bool DescribeButton(const QJsonObject& data, TData& record, std::string& error);
