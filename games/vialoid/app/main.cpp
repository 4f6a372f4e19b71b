// Vialoid: falling two-part pills on one or two grids, full screen.
#include <QApplication>

#include "TForm1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vialoid");
    vialoid::TForm1 form;
    if (!form.FormCreate()) return 1;
    form.Show();
    return app.exec();
}
