#pragma once
// The keyword index ("IDD_SUCHLISTE"): every key name and chosen column value
// of the book's databases, sorted and optionally cut into words; typing
// selects, choosing shows the word's page and record. The two-level form
// ("IDD_SUCHLISTE2") lists each word once with its places below.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "SearchRecords.h"
#include "core/Action.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QKeyEvent;
class TNotifyListBox;
class TNotifyListView;
class TKeywordRows;
class QPushButton;
class TBookStruct;

// Control ids of the keyword list dialog.
enum : int {
    IDC_KEYLIST_FIELD = 100,
    IDC_KEYLIST_LIST = 101,
    IDC_KEYLIST_LABEL = 102,
    IDC_KEYLIST_WORDS = 103,
};

class TSearchListDialog : public QDialog {
public:
    TSearchListDialog(QWidget* parent, const TActionStruct& action, TBookStruct* book);
    ~TSearchListDialog() override;

    // Builds the word list (walk or word cache).
    void SetupWindow();
    void OkClicked();
    void WordSelected();
    void ShowSelectedWord();
    void TypeAhead();
    void AddWords(const TSearchPos& p, const std::string& text);

    bool AllPages() const { return (action_->SearchOptions & kSearchAllPages) != 0; }
    const TSearchRecordList<TSearchTripelWord>& Words() const { return *words_; }

    static TSearchListDialog* Open();
    void Dismiss();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The words of a visited text, not yet in the list.
    void NewWords(const TSearchPos& p, const std::string& text, std::vector<std::unique_ptr<TSearchTripelWord>>& out) const;

    TBookStruct* book_ = nullptr;
    // Shared with the list's rows, the word cache and other dialogs until this dialog adds a word.
    std::shared_ptr<TSearchRecordList<TSearchTripelWord>> words_;
    std::unique_ptr<TActionStruct> action_;
    QLineEdit* field_ = nullptr;
    // The words as its rows, without an item per word.
    TNotifyListView* list_ = nullptr;
    TKeywordRows* rows_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool allPages_ = false;
    bool quiet_ = false;
    bool shownTraced_ = true;
};

class TSearchListDialog2 : public QDialog {
public:
    TSearchListDialog2(QWidget* parent, const TActionStruct& action, TBookStruct* book);
    ~TSearchListDialog2() override;

    void SetupWindow();
    void OkClicked();
    void WordSelected();
    void ShowSelectedWord();
    void AddWords(const TSearchPos& p, const std::string& text);
    void FillWordList(const std::string& typed);
    void FillPlaceList();

    const TSearchRecordList<TSearchTripelWord2>& Words() const { return words_; }
    bool AllPages() const { return (action_->SearchOptions & kSearchAllPages) != 0; }

    static TSearchListDialog2* Open();
    void Dismiss();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TBookStruct* book_ = nullptr;
    TSearchRecordList<TSearchTripelWord2> words_;
    std::unique_ptr<TActionStruct> action_;
    QLineEdit* field_ = nullptr;
    TNotifyListBox* places_ = nullptr;
    QListWidget* wordList_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    // The records behind the items of lists 103 and 101.
    std::vector<const TSearchTripelWord2*> wordRecords_;
    std::vector<const TSearchTripelWord*> placeRecords_;
    bool allPages_ = false;
    bool quiet_ = false;
};

// The pieces of a text as the keyword lists take them: cut at the separator
// (option 4), trailing blanks removed, empty and repeated pieces dropped.
std::vector<std::string> KeywordPieces(const std::string& text, bool cut, char separator);

// The word caches of both dialogs (emptied when another book is loaded).
void ClearKeywordCaches();
size_t KeywordCacheCount();
size_t KeywordCache2Count();

// Shared by both search dialogs: shows a found place.
void ShowSearchPlace(TBookStruct* book, bool allPages, const TSearchPos& r);
