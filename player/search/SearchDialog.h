#pragma once
// The full-text search dialog ("IDD_SUCHE"): a word or a quoted query is
// tested against every text of the walk; hits go into a drop-down list and
// choosing one shows its page and record. Modeless, at most one at a time.
#include <QDialog>

#include <array>
#include <memory>
#include <set>
#include <string>

#include "SearchRecords.h"
#include "core/Action.h"

class QCheckBox;
class QComboBox;
class TNotifyComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBookStruct;
class TObjectManager;

// Control ids of the search dialog.
enum : int {
    IDC_SEARCH_WORD = 101,
    IDC_SEARCH_WHOLE_WORD = 102,
    IDC_SEARCH_MATCH_CASE = 103,
    IDC_SEARCH_RESULTS = 104,
    IDC_SEARCH_CLEAR = 105,
    IDC_SEARCH_HELP = 106,
    IDC_SEARCH_WORD_LABEL = 107,
    IDC_SEARCH_RESULT_LABEL = 108,
    IDC_SEARCH_SHOW = 109,
};

class TSearchDialog : public QDialog {
public:
    TSearchDialog(QWidget* parent, const TActionStruct& action, TBookStruct* book);
    ~TSearchDialog() override;

    // Centres, applies the configuration and the options of the last search.
    void SetupWindow();

    void Search();
    void UpdateSearchButton();
    void ResultSelected();
    void ShowSelectedResult();
    void ShowHelp();
    void AddLabelResult(const std::string& userText, const TSearchPos& p);
    void AddValueResult(const std::string& value, const TSearchPos& p);
    void FillResultList();
    void ClearResults();

    bool AllPages() const { return allPages_; }
    const TSearchRecordList<TSearchTripelWord>& Results() const { return results_; }

    // The open dialog, or null.
    static TSearchDialog* Open();
    // Ends the dialog now: no longer the open one, deleted once control returns.
    void Dismiss();

private:
    void ApplyConfiguration();
    void Message(const std::string& text, bool owned = true);
    // The hit's test with a result column; false when the hit does not count.
    bool AddResultValue(const TSearchPos& p, TObjectManager& page, int column);

    QLineEdit* word_ = nullptr;
    QCheckBox* caseBox_ = nullptr;
    QCheckBox* wholeBox_ = nullptr;
    QCheckBox* clearBox_ = nullptr;
    TNotifyComboBox* list_ = nullptr;
    QLabel* wordLabel_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPushButton* showButton_ = nullptr;

    TBookStruct* book_ = nullptr;
    std::unique_ptr<TActionStruct> action_;
    TSearchPos lastAdded_;
    std::set<std::string> labels_;
    TSearchRecordList<TSearchTripelWord> results_;
    // The results whose text begins with labelPrefix_: how many, and their
    // places; kept while only labels of that word are added.
    struct TLabelIndex {
        bool Valid = false;
        std::string Prefix;
        size_t Count = 0;
        std::set<std::array<int32_t, 4>> Places;
    } labelIndex_;
    int labelCounter_ = 0;
    bool filling_ = false;
    bool allPages_ = false;
};

// The several-entries message: the first "%d" becomes the number, the rest
// stays as it is; at most 255 bytes.
std::string FormatEntriesFound(const std::string& text, int count);
// The section "SEARCHDIALOG_RC" of the program's ini file; "" when the file
// or the key is missing. At most 255 characters.
std::string SearchDialogSetting(const char* key);

// The 8-point size the dialog units are measured in.
void SetDialogFont(QWidget* dialog);

// Code 32, the dialogs around page changes and the caches of another book.
void RegisterSearch();
