#include <QFileDialog>
#include <QStringList>

#include "foundation/FileFilter.h"
#include "foundation/Paths.h"
#include "fs/Path.h"
#include "sys/EventLoop.h"

bool TMultiFileSelContainer::Execute(QWidget* parent, const std::string& filter) {
    Files.clear();
    plat::ModalHold hold;
    const QStringList chosen =
        QFileDialog::getOpenFileNames(parent, QString(), QString(), ConvertFilter(filter).join(QStringLiteral(";;")));
    if (chosen.isEmpty()) return false;
    for (const QString& native : chosen) {
        std::string path = plat::ToWindowsPath(std::filesystem::path(native.toStdString()));
        if (!path.empty() && path.size() <= kMaxPath) Files.push_back(std::move(path));
    }
    return true;
}
