#pragma once
// Open-dialog filters: "Desc|pattern;pattern|Desc|pattern|" as Qt name filters.
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

// (description, patterns) pairs; a description without its pattern part is dropped.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter);
// The same as Qt filter strings: "Desc (*.a *.b)".
QStringList ConvertFilter(const std::string& filter);
