#pragma once
// Texts by number, small text utilities, the tick clock and the message pump
// of long operations.
#include <cstdint>
#include <string>

// The string-table text with that id ("" when unknown); the last one is cached.
// The text without leading and trailing blanks (spaces only).
std::string TrimBlanks(const std::string& s);
void LoadResString(std::string& out, uint32_t id);
std::string LoadResString(uint32_t id);
inline bool TestFlag(uint32_t value, uint32_t mask) { return (value & mask) != 0; }
// Milliseconds since system start (wraps after ~49.7 days).
uint32_t GetTicks();

// First occurrence of pattern at or after start, counted from the text's
// beginning; caseFlag 0 compares in 1252 lower case. -1 when absent or null.
int32_t FindSubString(const char* text, const char* pattern, int caseFlag, int32_t start);
void RemoveChar(const std::string& text, std::string& out, char c);
void ReplaceChar(const std::string& text, std::string& out, char from, char to);
// Splits at '|' into at most n pieces (n >= 1), each trimmed; pieces after the
// last filled one keep their contents, text after the n-th bar is ignored.
void SplitAtBars(const std::string& text, std::string* pieces, int n);
int32_t CountCarriageReturns(const std::string& text);
void FirstLine(const std::string& text, std::string& out);

// Runs every waiting event.
void PumpMessages();
// Runs the waiting events once, as a cancel poll: Escape or Return sets
// cancel to 1 (never clears it); paint is delivered; our own posted events
// are held and delivered after the poll; other user input is dropped.
// false when nothing was waiting.
bool PollCancelKey(int& cancel);
