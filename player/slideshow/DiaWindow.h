#pragma once
// The slide window (kind 16): a list of thumbnails of every picture in a
// folder, flowing top to bottom in wrapped columns. Rendered thumbnails are
// cached as temporary bitmap files shared by every slide window of the run.
#include <QAbstractListModel>
#include <QDialog>
#include <QImage>
#include <QListView>

#include <memory>
#include <string>
#include <vector>

#include "DiaData.h"
#include "actions/ObjectQueries.h"
#include "core/ObjectElement.h"
#include "core/SlideSource.h"

class QLineEdit;

struct THotSpot {
    std::string Key;         // picture path, lower case
    std::string BitmapFile;  // the rendered thumbnail, lower case
    std::string TempFile;    // the reserved temporary file
};

// Cached thumbnails sorted by key.
class THotSpotManager {
public:
    const THotSpot* Find(const std::string& key) const;
    void Insert(THotSpot spot);
    // Deletes every entry's files that still exist, then the entries.
    void Flush();
    size_t Count() const { return spots_.size(); }

private:
    std::vector<THotSpot> spots_;
};

// The run's cache; null outside InitSlideModule .. ExitSlideModule.
THotSpotManager* HotSpots();
void InitSlideModule();
void ExitSlideModule();

class TDiaWindowObject;

class TDiaListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(Items.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    void SetItems(std::vector<std::string> items);
    std::vector<std::string> Items;  // full paths, 1252
};

class TDiaListView : public QListView {
public:
    TDiaListView(QWidget* parent, TDiaWindowObject* owner);
    void ApplyCellSize();
    void setModel(QAbstractItemModel* m) override;
    // Shows the horizontal scroll bar only when the columns do not fit.
    void FitScrollBar();

protected:
    // A list box takes the left button only: the others select nothing and reach no page.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    // Lays out anew first when another window's record changed the cell size.
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TDiaWindowObject* owner_;
    std::vector<QMetaObject::Connection> modelWatch_;
};

// prompt, edit, OK, "Abbrechen".
class TInputDialog : public QDialog {
public:
    TInputDialog(QWidget* parent, const std::string& caption, const std::string& prompt, std::string& buffer,
                 int limit);
    void accept() override;
    QLineEdit* Edit() const { return edit_; }

private:
    std::string& buffer_;
    QLineEdit* edit_;
};

class TDiaWindowObject : public TObjectElement, public TSlideWindowSource, public TSlideViewerQuery {
public:
    TDiaWindowObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TDiaWindowObject() override;

    QWidget* ChildWidget() const override { return list_.get(); }
    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    uintptr_t CtlColor(int controlType) override;
    void LButtonDown(uint32_t, TPoint) override {}
    void LButtonDblClk(uint32_t keys, TPoint p) override;
    void SetContent(const std::string& text) override;

    TDiaWindowData* GetDiaData() const { return dynamic_cast<TDiaWindowData*>(Data.get()); }
    void SetupWindow();
    void Refresh();
    void FillList();
    std::unique_ptr<plat::TDib> GetCurrentDib() override;
    std::string GetCurrentFileName() override;
    // How the picture window shows the caret item (data flag 0x8, its colour).
    bool ViewerFullScreen() override { return GetDiaData() && (GetDiaData()->Flags & kDiaViewerFullScreen); }
    plat::COLORREF ViewerColor() override { return GetDiaData() ? GetDiaData()->ViewerColor : 0; }

    // One cell as drawn: the item's thumbnail, frames by state.
    QImage DrawCell(int index, bool selected, bool focused);

    // The operations of the action codes 47 to 52.
    void AddSelectedToShow();
    void AddAllToShow();
    void ClearShow();
    // defaultFolder null: the built-in proposal.
    void CopySelectedFiles(const std::string* defaultFolder);
    void Configure();
    void RunShow();

    TDiaListView* List() const { return list_.get(); }
    TDiaListModel* Model() { return &model_; }
    // Selected rows in ascending order.
    std::vector<int> SelectedRows() const;

private:
    // The file a cell loads, and whether it is cached (empty: none).
    std::unique_ptr<plat::TDib> LoadCellPicture(const std::string& item, bool& cacheIt);
    // Renders the picture's thumbnail for the cell and caches it; the thumbnail,
    // or none when the picture has no size to fit.
    std::unique_ptr<plat::TDib> CacheThumbnail(const std::string& key, const plat::TDib& picture,
                                               const plat::TRect& cell);

    TDiaListModel model_;
    std::unique_ptr<TDiaListView> list_;
};

TObjectElement* CreateDiaWindowObject(TObjectWindow* page, TObjectInfo& info, TData* data);
