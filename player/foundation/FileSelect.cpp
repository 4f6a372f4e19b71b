/*
 * Lets the user pick several existing files in a Qt dialog and stores them in Files as
 * Windows-form paths; Files is emptied first, so it stays empty after a cancel.
 */
#include <QFileDialog>
#include <QStringList>

#include "foundation/FileFilter.h"
#include "foundation/Paths.h"
#include "fs/Path.h"
#include "sys/EventLoop.h"
#include "sys/FileKinds.h"

bool TMultiFileSelContainer::Execute(QWidget* parent, const std::string& filter) {
    Files.clear();
    plat::ModalHold hold;
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    plat::ListByNameOnly(dialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(ConvertFilter(filter));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    for (const QString& native : chosen) {
        std::string path = plat::ToWindowsPath(std::filesystem::path(native.toStdString()));
        // Paths without a Windows form or longer than kMaxPath are left out silently, so true can
        // come with fewer files than chosen, even none.
        if (!path.empty() && path.size() <= kMaxPath) Files.push_back(std::move(path));
    }
    return true;
}
