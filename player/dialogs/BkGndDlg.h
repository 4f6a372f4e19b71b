#pragma once
// The background dialog (template 9100 "Hintergrund"): fill kind, pattern,
// picture, colours and "Referenz" of a TBackground, with a live preview. It
// edits a copy and writes it back only on OK.
#include <QDialog>
#include <QPushButton>
#include <memory>

#include "core/Background.h"

class QCheckBox;
class QComboBox;
class THelpButton;


// The preview (control 9104): paints the working copy, takes no input.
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
