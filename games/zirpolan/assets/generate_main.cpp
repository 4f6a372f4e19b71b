// Writes every picture and sound of the game into the folder given as argument.
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "Artwork.h"
#include "Sounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& item : zirp::art::AllPictures()) {
        if (!item.image.save(dir.filePath(item.file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(item.file));
            return 1;
        }
    }
    for (const auto& item : zirp::snd::AllSounds()) {
        QFile f(dir.filePath(QString::fromStdString(item.file)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(item.bytes.data(), qint64(item.bytes.size())) != qint64(item.bytes.size())) {
            std::fprintf(stderr, "cannot write %s\n", item.file.c_str());
            return 1;
        }
    }
    return 0;
}
