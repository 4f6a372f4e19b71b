#pragma once
// The offscreen application that readers drawing with Qt need, made once by
// the first input (a QGuiApplication, or the class given, e.g. QApplication).
#include <QGuiApplication>
#include <cstdlib>

// setUp runs once, after the application exists.
template <class App = QGuiApplication>
void FuzzApp(void (*setUp)() = nullptr) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static const bool made = [setUp] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!QCoreApplication::instance()) new App(argc, argv);
        if (setUp) setUp();
        return true;
    }();
    (void)made;
}
