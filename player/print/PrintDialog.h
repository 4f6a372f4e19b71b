#pragma once
// The page-setup dialog "Druckseite einrichten": title line, page number,
// margins, picture sizing and paper orientation of a print request.
#include <QDialog>

#include "core/PrintOutInfo.h"
#include "dib/Dib.h"

class QPrinter;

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
