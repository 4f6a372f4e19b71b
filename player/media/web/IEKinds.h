#pragma once
// Registers the HTML window (kind 18): factories, name, the browser action
// codes 59-70, and loads the browser library from the program folder.
#include <string>

void RegisterIEKind(const std::string& programFolder);
// The browser command of an action code 59-70 on an HTML window; false for other codes.
bool RunIECommand(class TIEObject& o, int code);
