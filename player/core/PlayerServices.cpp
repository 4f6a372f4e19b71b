#include "core/PlayerServices.h"

#include <cstring>

#include "core/BookStruct.h"
#include "sys/PostedEvent.h"

TActionKeyList& ActionKeys() {
    static TActionKeyList keys;
    return keys;
}

bool& PagePainted() {
    static bool painted = false;
    return painted;
}

uint8_t& SoundOff() {
    static uint8_t off = 0;
    return off;
}

TPlayerServices& PlayerServices() {
    static TPlayerServices services;
    return services;
}

TPlayerWindows& PlayerWindows() {
    static TPlayerWindows windows;
    return windows;
}

bool QuitPresentation(TBookStruct*) {
    TPlayerWindows& w = PlayerWindows();
    if (w.Desk && w.CloseDesk) w.CloseDesk();
    plat::PostQuitRequest(0);
    return true;
}

QWidget* GetMainFrameWindow() {
    TPlayerWindows& w = PlayerWindows();
    return w.Desk ? w.Desk : w.Frame;
}

std::string& ApplicationTitle() {
    static std::string title = "KAVEL F\xDCR WINDOWS V4.21";
    return title;
}

std::string BookTitle() {
    const TBookStruct* book = CurrentBook();
    if (book && book->Options.Title[0])
        return std::string(book->Options.Title, strnlen(book->Options.Title, sizeof(book->Options.Title)));
    return ApplicationTitle();
}

std::string& RuntimePath() {
    static std::string path;
    return path;
}
