// zqvdump BOOK.zqv: prints what the player reads from a runtime file as one
// JSON object (UTF-8). Exits 1 when the player would refuse the file.
#include <QJsonDocument>

#include <cstdio>

#include "BookDump.h"
#include "core/ObjectManager.h"
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqvdump BOOK.zqv\n");
        return 2;
    }
    RegisterDatabase();
    RegisterPageDumper([](TObjectManager& page, QJsonObject& json) {
        if (page.DBInfo.DbFlags & 0x1) json["database"] = DumpPageDatabase(page);
    });
    bool ok = false;
    const QJsonObject dump = DumpBook(argv[1], ok);
    const QByteArray text = QJsonDocument(dump).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    if (!ok) std::fprintf(stderr, "zqvdump: %s: %s\n", argv[1], dump["error"].toString().toLocal8Bit().constData());
    return ok ? 0 : 1;
}
