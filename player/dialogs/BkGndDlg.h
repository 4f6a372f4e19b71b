#pragma once
// The background dialog (IDD_BKGND, "Hintergrund"): fill kind, pattern,
// picture, colours and "Referenz" of a TBackground, with a live preview. It
// edits a copy and writes it back only on OK.
#include <QDialog>
#include <QPushButton>
#include <memory>

#include "core/Background.h"

class QCheckBox;
class QComboBox;
class THelpButton;

// Template and control ids of the background dialog.
enum : int {
    IDD_BKGND = 9100,
    IDC_BKGND_BITMAPS = 9101,
    IDC_BKGND_PATTERN = 9102,
    IDC_BKGND_COLORS = 9103,
    IDC_BKGND_PREVIEW = 9104,
    IDC_BKGND_TYPE = 9105,
    IDC_BKGND_REFERENCE = 9106,
    IDC_BKGND_END_COLOR = 9107,
};


// The preview (IDC_BKGND_PREVIEW): paints the working copy, takes no input.
class TPeepHole : public QPushButton {
public:
    TPeepHole(QWidget* parent, const TBackground* background);
    // What the button shows at its size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const TBackground* background_;
};

class TBkGndDlg : public QDialog {
public:
    TBkGndDlg(QWidget* parent, TBackground& background);
    ~TBkGndDlg() override;

    void UpdateControls();
    void TypeChanged() { UpdateControls(); }
    void PatternChanged() { UpdateControls(); }
    void ColorsClicked();
    void EndColorClicked();
    void BitmapsClicked();
    void ConfirmClicked();

    TBackground& WorkingCopy() { return *copy_; }

private:
    TBackground& background_;
    std::unique_ptr<TBackground> copy_;
    QComboBox* type_;
    QComboBox* pattern_;
    QPushButton* bitmaps_;
    QPushButton* colors_;
    QPushButton* endColor_;
    QCheckBox* reference_;
    TPeepHole* peep_;
    THelpButton* help_;
};
