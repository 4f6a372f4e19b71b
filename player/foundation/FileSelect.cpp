#include <QFileDialog>
#include <QStringList>

#include "foundation/Paths.h"
#include "fs/Path.h"
#include "text/QtText.h"

namespace {
// "Text|*.txt|Bilder|*.bmp;*.gif" -> "Text (*.txt);;Bilder (*.bmp *.gif)".
QString QtFilter(const std::string& filter) {
    QStringList parts = plat::FromCp1252(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}
}  // namespace

bool TMultiFileSelContainer::Execute(QWidget* parent, const std::string& filter) {
    Files.clear();
    const QStringList chosen = QFileDialog::getOpenFileNames(parent, QString(), QString(), QtFilter(filter));
    if (chosen.isEmpty()) return false;
    for (const QString& native : chosen) {
        std::string path = plat::ToWindowsPath(std::filesystem::path(native.toStdString()));
        if (!path.empty() && path.size() <= kMaxPath) Files.push_back(std::move(path));
    }
    return true;
}
