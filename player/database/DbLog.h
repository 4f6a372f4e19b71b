#pragma once
// The database library's diagnostics: "#ERR> TAG: text" lines in one
// in-memory stream for the program; nothing reads it back but tests.
#include <sstream>
#include <string>

std::ostringstream& DbErrorStream();
// Writes "#ERR> " + tag + ": " + text and a line end.
void DbError(const char* tag, const std::string& text);
// A failed file call: the text, ", " and the current errno text ("no syserror" for 0).
void DbFileError(const char* tag, const char* text);
