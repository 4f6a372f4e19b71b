/*
 * Strips from a dump the values that depend on where records lie, while counters, ids and objects
 * stay to be compared.
 */
#pragma once
// Dumps of one book from two writers compared: the file offsets differ.
#include <QJsonArray>
#include <QJsonObject>

inline QJsonObject WithoutOffsets(QJsonObject dump) {
    // toObject gives a copy, so each changed part has to be put back into the dump.
    QJsonObject header = dump["header"].toObject();
    header.remove("PageTableOffset");
    header.remove("StartBlockOffset");
    dump["header"] = header;
    QJsonObject start = dump["start"].toObject();
    start.remove("GlobalObjectTableOffset");
    start.remove("GlobalInfoTableOffset");
    dump["start"] = start;
    QJsonArray pages;
    for (const QJsonValue& p : dump["pages"].toArray()) {
        QJsonObject page = p.toObject();
        page.remove("Offset");
        pages.append(page);
    }
    dump["pages"] = pages;
    return dump;
}
