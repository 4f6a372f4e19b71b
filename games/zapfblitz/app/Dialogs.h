#pragma once
// The high-score, name and about windows.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <filesystem>
#include <functional>

#include "HiScore.h"
#include <string>

namespace zapf {

// A window whose only way out is its OK: Escape closes nothing (closing by
// the frame still does).
class TOkOnlyDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TfmHighScores : public TOkOnlyDialog {
public:
    explicit TfmHighScores(QWidget* parent = nullptr);
    // Where the stored table is read each time the window is shown.
    // The table to show: the game's own, which holds an entry even when saving it failed.
    std::function<THighScoreTable()> TableToShow;

    void FormShow();
    QLabel* FindLabel(const QString& name) const;
    QPushButton* sbOk = nullptr;
    QLabel* paPosition = nullptr;
    QLabel* paName = nullptr;
    QLabel* paScore = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    std::array<QLabel*, 10> laPos{}, laName{}, laScore{};
};

class TfmEnterName : public QDialog {
public:
    explicit TfmEnterName(QWidget* parent = nullptr);
    QLineEdit* edName = nullptr;
    QPushButton* sbOk = nullptr;
    QPushButton* sbCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A label that opens its address through the desktop when clicked.
class TLinkLabel : public QLabel {
public:
    TLinkLabel(const QString& text, std::string url, QWidget* parent);
    const std::string Url;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class TfmAbout : public TOkOnlyDialog {
public:
    explicit TfmAbout(QWidget* parent = nullptr);
    QLabel* laVersionLabel = nullptr;
    TLinkLabel* Label4 = nullptr;  // mail link
    TLinkLabel* Label7 = nullptr;  // web link
    QPushButton* sbOk = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

inline constexpr const char* kMailAddress = "mailto:zapfblitz@lumenhaus.example";
inline constexpr const char* kMakerPage = "https://www.lumenhaus.example/";
inline constexpr const char* kHomePage = "https://www.lumenhaus.example/zapfblitz/";

}  // namespace zapf
