/*
 * Enters the search functions into the player's service table: opening a dialog, hiding and
 * showing dialogs around a page change, and clearing the keyword caches. Hiding ends single-page
 * dialogs and collects visible all-pages ones in a shared list, which showing works through and
 * empties.
 */
#include <QPointer>

#include "SearchDialog.h"
#include "SearchListDialog.h"
#include "SearchQuery.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"

namespace {

// All-pages dialogs hidden while the page changes.
std::vector<QPointer<QDialog>>& Hidden() {
    // QPointer turns null when its dialog is deleted while hidden, so the show step can skip it.
    static std::vector<QPointer<QDialog>> list;
    return list;
}

template <class D>
void HideOrEnd(D* d) {
    if (!d) return;
    if (!d->AllPages()) {
        d->Dismiss();
        return;
    }
    // A dialog hidden already is not listed a second time.
    if (d->isVisible()) {
        d->hide();
        Hidden().push_back(d);
    }
}

template <class D>
void OpenOnce(TBookStruct& book, const TActionStruct& action) {
    // While a dialog of this type is open, a further request is dropped together with its action.
    if (D::Open()) return;
    auto* d = new D(book.OwnerWindow, action, &book);
    d->SetupWindow();
    d->show();
    // Keys go to the new dialog, not to the page behind it.
    d->raise();
    d->activateWindow();
}

}  // namespace

void RegisterSearch() {
    RegisterSearchStrings();
    TPlayerServices& s = PlayerServices();
    s.OpenSearchDialog = [](TBookStruct& book, bool keywordList, const TActionStruct& action) {
        if (keywordList) OpenOnce<TSearchListDialog>(book, action);
        else OpenOnce<TSearchDialog>(book, action);
    };
    s.HideSearchDialogs = [] {
        HideOrEnd(TSearchDialog::Open());
        HideOrEnd(TSearchListDialog::Open());
        HideOrEnd(TSearchListDialog2::Open());
    };
    s.ShowSearchDialogs = [] {
        for (const QPointer<QDialog>& d : Hidden())
            if (d) {
                d->show();
                d->activateWindow();
            }
        Hidden().clear();
    };
    s.BookFileChanged = [] { ClearKeywordCaches(); };
}
