#pragma once
// The slide-window record (kind 16) in zqvmake's JSON descriptions:
// PictureFolder, ThumbFolder, ThumbExtension, ListColor, SelectionColor,
// ViewerColor, ThumbWidth, ThumbHeight, and the show: Pictures (paths),
// BackgroundColor, Endless, Transition, TransitionTime, PageTime,
// PcdResolution, PcdColorDepth, BackgroundSoundOn, BackgroundSound,
// HeaderText, FooterText, HeaderAlign, FooterAlign, NextKey, PrevKey, CancelKey.
#include <QJsonObject>

#include <string>

class TData;

bool DescribeDiaWindow(const QJsonObject& data, TData& record, std::string& error);
// The record's dump; the show's reserved bytes only where they differ from the window's.
QJsonObject DumpDiaWindow(TData& data);
