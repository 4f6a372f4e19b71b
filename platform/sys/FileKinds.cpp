#include "sys/FileKinds.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>

namespace plat {
namespace {

// The toolkit's provider reads a file's first bytes for its type when the
// name says nothing; this one never opens a file.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot() || !info.isFile()) return QFileIconProvider::type(info);
        const QMimeType kind = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return kind.comment().isEmpty() ? kind.name() : kind.comment();
    }

private:
    QMimeDatabase mimes_;
};

}  // namespace

void ListByNameOnly(QFileDialog& dialog) {
    static TNameOnlyIconProvider provider;
    dialog.setIconProvider(&provider);
}

}  // namespace plat
