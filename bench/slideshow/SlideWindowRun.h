// What the two sides of the slide window benchmark share: a run's three
// figures, the wait for a widget's next paint and the process's memory.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

struct TSlideRunFigures {
    double FirstMs = 0;  // the window made to its first screen painted
    double EndMs = 0;    // End pressed to the last cells painted
    long RssKb = 0;      // resident memory after that
};

// Notes each paint of a list view's viewport, from any list view of the
// program (the player's page may paint its list before handing it out).
class TPaintWatch : public QObject {
public:
    TPaintWatch() { qApp->installEventFilter(this); }
    bool Painted() {
        const bool p = painted_;
        painted_ = false;
        return p;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            if (auto* view = qobject_cast<QAbstractItemView*>(o->parent()); view && view->viewport() == o)
                painted_ = true;
        return false;
    }

private:
    bool painted_ = false;
};

inline double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs events until the watched widget has been painted (at most 30 s).
inline bool UntilPainted(TPaintWatch& watch) {
    const auto t0 = std::chrono::steady_clock::now();
    while (MsSince(t0) < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (watch.Painted()) return true;
    }
    return false;
}

// End pressed on the list (it has the focus) and the cells it brings painted.
inline double PressEnd(QWidget* list, TPaintWatch& watch) {
    const auto t0 = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &release);
    UntilPainted(watch);
    return MsSince(t0);
}

inline long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The figures as the driver reads them: one line into OUT.
inline void WriteFigures(const char* out, const TSlideRunFigures& f) {
    if (std::FILE* file = std::fopen(out, "w")) {
        std::fprintf(file, "%.3f %.3f %ld\n", f.FirstMs, f.EndMs, f.RssKb);
        std::fclose(file);
    }
}
