#pragma once
// The page-setup dialog "Druckseite einrichten": title line, page number,
// margins, picture sizing and paper orientation of a print request.
#include <QDialog>

#include "core/PrintOutInfo.h"
#include "dib/Dib.h"

class QPrinter;

// Control ids of the print settings dialog.
enum : int {
    IDC_PRINT_TITLE = 1000,
    IDC_PRINT_LEFT = 1002,
    IDC_PRINT_TOP = 1003,
    IDC_PRINT_BOTTOM = 1004,
    IDC_PRINT_RIGHT = 1005,
    IDC_PRINT_SHOW_TITLE = 1006,
    IDC_PRINT_SHOW_NUMBER = 1007,
    IDC_PRINT_TITLE_FONT = 1008,
    IDC_PRINT_NUMBER_FONT = 1009,
    IDC_PRINT_NUMBER_LEFT = 1010,
    IDC_PRINT_NUMBER_CENTRE = 1011,
    IDC_PRINT_NUMBER_RIGHT = 1012,
    IDC_PRINT_TITLE_LEFT = 1020,
    IDC_PRINT_TITLE_CENTRE = 1021,
    IDC_PRINT_TITLE_RIGHT = 1022,
    IDC_PRINT_FILL = 1031,
    IDC_PRINT_ASPECT = 1032,
    IDC_PRINT_FIXED = 1033,
    IDC_PRINT_WIDTH = 1034,
    IDC_PRINT_HEIGHT = 1035,
    IDC_PRINT_PIC_GROUP = 1036,
    IDC_PRINT_PIC_LABEL = 1037,
    IDC_PRINT_PORTRAIT = 1038,
    IDC_PRINT_LANDSCAPE = 1039,
};

class TBasePrintInfoDialog : public QDialog {
public:
    // settings: updated on OK. picture: sets the aspect ratio (may be null).
    // printer: gets the orientation on OK (may be null).
    TBasePrintInfoDialog(QWidget* parent, TBasePrintOutInfo& settings, const plat::TDib* picture, QPrinter* printer);
    ~TBasePrintInfoDialog() override;

    double AspectRatio() const { return aspect_; }
    void CmOk();

private:
    void Build();
    void SetUp();
    void EnableSizeEdits(bool couple);
    void AspectCoupling();
    void HeightFromWidth();
    void WidthFromHeight();

    TBasePrintOutInfo& caller_;
    TBasePrintOutInfo work_;
    QPrinter* printer_;
    double aspect_ = 0.0;
};
