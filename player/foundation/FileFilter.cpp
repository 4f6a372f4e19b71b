/*
 * Turns bar-separated dialog filters into Qt name filters: SplitFilter cuts the text into
 * description and pattern pairs, and ConvertFilter rewrites each pair in Qt's form.
 */
#include "foundation/FileFilter.h"

#include "text/QtText.h"

using plat::FromCp1252;

std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    // A closing bar adds no empty part: "A|*.a|" gives "A" and "*.a".
    while (start < filter.size()) {
        const size_t bar = filter.find('|', start);
        const size_t end = bar == std::string::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;  // the double terminator
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

QStringList ConvertFilter(const std::string& filter) {
    QStringList list;
    for (const auto& [desc, patterns] : SplitFilter(filter)) {
        QString p = FromCp1252(patterns);
        // Qt separates the patterns of a filter with blanks; simplified() then removes doubled
        // ones, so that the comparison below is not upset by spacing.
        p.replace(';', ' ');
        p = p.simplified();
        QString d = FromCp1252(desc);
        // A description that ends in its own patterns ("dBase (*.dbf)") shows them once.
        const qsizetype open = d.lastIndexOf('(');
        if (open >= 0 && d.endsWith(')')) {
            // For "dBase (*.dbf)" open is 6 and the size 13, so 5 characters from index 7 are
            // taken: "*.dbf".
            QString own = d.mid(open + 1, d.size() - open - 2);
            own.replace(';', ' ');
            if (own.simplified() == p) {
                list << d.left(open).trimmed() + " (" + p + ")";
                continue;
            }
        }
        list << d + " (" + p + ")";
    }
    return list;
}
