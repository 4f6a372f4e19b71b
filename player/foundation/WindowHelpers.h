#pragma once
// Moving text between strings and controls, measuring and shortening texts,
// dialog-item rectangles, centring windows, key state, the recent-file menu.
// Dialog items are found by their resource id, kept as the object name.
#include <cstdint>
#include <string>

#include "gdi/WinTypes.h"

class QComboBox;
class QListWidget;
class QWidget;

void SetWindowTextString(const std::string& text, QWidget* window);
void GetWindowTextString(std::string& out, QWidget* window);
// An empty string clears the edit text.
void SetComboBoxText(const std::string& text, QComboBox* box);
bool GetSelectedString(QListWidget* box, std::string& out);
void AddStringWithData(QComboBox* box, int unused, const std::string& text, intptr_t data);
void AddStringWithData(QListWidget* box, int unused, const std::string& text, intptr_t data);
// Item data stored by AddStringWithData.
intptr_t GetItemData(QComboBox* box, int index);
intptr_t GetItemData(QListWidget* box, int index);

int32_t GetTextWidth(QWidget* window, const std::string& text);
// The text when it fits the window's width, else "..." and the longest tail
// that fits; valid until the next call. Null for no window or an empty text.
const char* ShortenTextToFit(QWidget* window, const std::string& text);

// The child with that resource id, or null.
QWidget* FindDlgItem(QWidget* dialog, int id);
// The item's rectangle in the dialog's client coordinates; destroy: the item
// gives its place up (a placeholder for a custom control).
bool GetDlgItemRect(QWidget* dialog, int id, plat::TRect& out, bool destroy);
// As GetDlgItemRect with destroy, for static (label) items only.
bool GetStaticItemRect(QWidget* dialog, int id, plat::TRect& out);
// Centres over the reference window, or on the screen; size and z-order kept.
void CenterWindow(QWidget* window, QWidget* reference);
// Keeps a top-level window centred on the screen with its frame: a window
// manager's frame arrives after the window is shown, and the window is moved
// once more when it does (nothing changes without one).
void CentreOnScreenWithFrame(QWidget* window);

bool IsShiftKeyDown();
bool IsControlKeyDown();

// Up to ten recent files kept as FILE0..FILE9 of an ini section. With a new
// file: it moves to the front and the list is written back. Without: the list
// is inserted before the menu command anchorId (command ids are the actions' data).
void RecentFileMenu(QWidget* window, int firstId, int anchorId, const char* iniFile, const char* section,
                    const char* newFile);
