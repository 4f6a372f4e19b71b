// The peer of the slide window benchmark: a plain Qt list view in icon mode
// over the pictures of a folder, each icon decoded and shrunk when it is first
// shown, at the icon's size where the format allows it. Usage: slidewindow_peer FOLDER OUT (the figures go to OUT).
#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QListView>
#include <QPixmap>

#include <vector>

#include "SlideWindowRun.h"

namespace {

class TLazyIcons : public QAbstractListModel {
public:
    explicit TLazyIcons(const QString& folder) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({"*.jpg"}, QDir::Files)) files_.push_back(dir.filePath(name));
        icons_.resize(files_.size());
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(files_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole || !index.isValid()) return {};
        QPixmap& icon = icons_[size_t(index.row())];
        if (icon.isNull()) {
            // The reader decodes at the icon's size where the format allows (JPEG does).
            QImageReader reader(files_[size_t(index.row())]);
            reader.setScaledSize(reader.size().scaled(88, 88, Qt::KeepAspectRatio));
            icon = QPixmap::fromImage(reader.read());
        }
        return icon;
    }

private:
    std::vector<QString> files_;
    mutable std::vector<QPixmap> icons_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QApplication app(argc, argv);
    TSlideRunFigures f;
    TPaintWatch watch;
    const auto t0 = std::chrono::steady_clock::now();
    TLazyIcons model(QString::fromLocal8Bit(argv[1]));
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setMovement(QListView::Static);
    view.setResizeMode(QListView::Adjust);
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setGridSize(QSize(96, 96));
    view.setIconSize(QSize(88, 88));
    view.setModel(&model);
    view.resize(640, 480);
    view.show();
    view.setFocus();
    if (!UntilPainted(watch)) return 1;
    f.FirstMs = MsSince(t0);
    f.EndMs = PressEnd(&view, watch);
    f.RssKb = ResidentKb();
    WriteFigures(argv[2], f);
    return 0;
}
