#pragma once
// An event filter of the whole program, made once and gone with the application.
#include <QApplication>

namespace plat::detail {

// Installs one Filter (a QObject with an eventFilter) on the application the
// first time; later calls and calls without a GUI application do nothing.
template <class Filter>
void InstallApplicationFilterOnce() {
    static Filter* filter = nullptr;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    filter = new Filter;
    qApp->installEventFilter(filter);
    QObject::connect(qApp, &QObject::destroyed, [] {
        delete filter;
        filter = nullptr;
    });
}

}  // namespace plat::detail
