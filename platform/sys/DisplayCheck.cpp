#include "sys/ProgramStart.h"

#include "fs/FileOps.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <QMessageLogger>
#include <QString>
#include <QtGlobal>

namespace plat {

namespace {

constexpr std::chrono::milliseconds kResetWait{2000};
constexpr std::chrono::milliseconds kResetStep{20};

struct Words {
    const char* xDisplay;
    const char* waylandDisplay;
    const char* platform;
    const char* cannotReach;
    const char* unset;
    const char* badName;
    const char* noServer;
    const char* refused;
    const char* noScreen;
    const char* xcbError;
    const char* runtimeDirUnset;
    const char* nameTooLong;
    const char* qtFailed;
};

constexpr Words kGerman = {
    "X-Display",
    "Wayland-Display",
    "Plattform",
    "kann die Anzeige nicht erreichen",
    "DISPLAY ist nicht gesetzt",
    "kein gültiger Name einer Anzeige",
    "dort antwortet kein X-Server, oder er lässt das Programm nicht zu",
    "der X-Server lässt das Programm nicht zu",
    "diesen Bildschirm hat der X-Server nicht",
    "die Verbindung scheiterte, xcb-Fehler ",
    "XDG_RUNTIME_DIR ist nicht gesetzt",
    "der Name ist zu lang",
    "Qt kann dort kein Fenstersystem starten",
};

constexpr Words kEnglish = {
    "X display",
    "Wayland display",
    "platform",
    "cannot reach the display",
    "DISPLAY is not set",
    "not a valid display name",
    "no X server answers there, or it refuses the program",
    "the X server refuses the program",
    "the X server has no such screen",
    "the connection failed, xcb error ",
    "XDG_RUNTIME_DIR is not set",
    "the name is too long",
    "Qt cannot start a window system there",
};

const Words& WordsOf(StartLanguage language) { return language == StartLanguage::English ? kEnglish : kGerman; }

std::string Quoted(std::string_view name) { return "\"" + ShownName(name) + "\""; }

// The X display Qt connects to: the programs give Qt no -display argument.
const char* XDisplayName() { return std::getenv("DISPLAY"); }

std::string WaylandDisplayName() {
    const char* set = std::getenv("WAYLAND_DISPLAY");
    return set && *set ? set : "wayland-0";
}

// The display a platform of Qt connects to, as the line names it.
std::string DisplayLabel(const std::string& base, const Words& w) {
    if (base == "xcb") {
        const char* name = XDisplayName();
        return std::string(w.xDisplay) + (name && *name ? " " + Quoted(name) : "");
    }
    if (base.starts_with("wayland")) return std::string(w.waylandDisplay) + " " + Quoted(WaylandDisplayName());
    return std::string(w.platform) + " " + Quoted(base);
}

// The check's connection, held until Qt's own is made: a server that resets
// when its last client leaves would otherwise reset between the two.
xcb_connection_t*& HeldConnection() {
    static xcb_connection_t* connection = nullptr;
    return connection;
}

// One connection to the X display: xcb's error, and into reason what libxcb
// wrote to standard error (a server's refusal), on one line. A connection
// made is held (HeldConnection).
int ConnectOnce(const char* name, std::string& reason) {
    reason.clear();
    int screen = 0;
    int pipeFds[2] = {-1, -1};
    const int savedErr = ::dup(STDERR_FILENO);
    const bool caught = savedErr >= 0 && ::pipe2(pipeFds, O_CLOEXEC) == 0;
    if (caught) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[1]);
    }
    xcb_connection_t* connection = xcb_connect(name, &screen);
    const int error = xcb_connection_has_error(connection);
    if (error == 0 && !HeldConnection()) HeldConnection() = connection;
    else xcb_disconnect(connection);
    if (caught) {
        ::dup2(savedErr, STDERR_FILENO);
        char buffer[512];
        for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
            if (got > 0) reason.append(buffer, size_t(got));
        ::close(pipeFds[0]);
    }
    if (savedErr >= 0) ::close(savedErr);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ' || reason.back() == '\0'))
        reason.pop_back();
    for (char& c : reason)
        if (c == '\n') c = ' ';
    return error;
}

bool AcceptsConnection(const std::string& path, bool abstract) {
    sockaddr_un address{};
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// True when the display is one of this machine's and its server takes a
// connection on its socket now.
bool LocalServerListens(const char* name) {
    char* host = nullptr;
    int display = 0;
    if (!xcb_parse_display(name, &host, &display, nullptr)) return false;
    const bool local = !*host || std::string_view(host) == "unix";
    std::free(host);
    if (!local) return false;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    return AcceptsConnection(path, true) || AcceptsConnection(path, false);
}

// Empty when the X display answers, else why not.
std::string XDisplayFault(const Words& w) {
    const char* name = XDisplayName();
    if (!name || !*name) return w.unset;
    // An X server that resets after its last client left (started without
    // -noreset, as xvfb-run starts it) takes a connection and drops it
    // unanswered for a moment; while its socket takes connections, the
    // connection is tried again for a while.
    const auto deadline = std::chrono::steady_clock::now() + kResetWait;
    std::string reason;
    int error;
    while ((error = ConnectOnce(name, reason)) == XCB_CONN_ERROR && reason.empty() &&
           std::chrono::steady_clock::now() < deadline && LocalServerListens(name))
        std::this_thread::sleep_for(kResetStep);
    switch (error) {
        case 0: return {};
        case XCB_CONN_ERROR: return reason.empty() ? w.noServer : std::string(w.refused) + ": " + reason;
        case XCB_CONN_CLOSED_PARSE_ERR: return w.badName;
        case XCB_CONN_CLOSED_INVALID_SCREEN: return w.noScreen;
        default: return w.xcbError + std::to_string(error);
    }
}

// Empty when the Wayland compositor takes a connection, else why not.
std::string WaylandDisplayFault(const Words& w) {
    if (const char* fd = std::getenv("WAYLAND_SOCKET"); fd && *fd) return {};  // a connection handed over
    const std::string name = WaylandDisplayName();
    std::string path = name;
    if (name.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return w.runtimeDirUnset;
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return w.nameTooLong;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return ErrorText(errno);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(fd);
    return connected ? std::string() : ShownName(path) + ": " + ErrorText(error);
}

// The platforms Qt tries, in its order (the programs give Qt no -platform
// argument): QT_QPA_PLATFORM, else Wayland first in a Wayland session, then X.
std::vector<std::string> PlatformsQtTries() {
    std::string chosen;
    if (const char* env = std::getenv("QT_QPA_PLATFORM"); env && *env) chosen = env;
    if (chosen.empty()) {
        const char* session = std::getenv("XDG_SESSION_TYPE");
        const bool wayland = std::getenv("WAYLAND_DISPLAY") || (session && std::string_view(session) == "wayland");
        chosen = wayland ? "wayland;xcb" : "xcb";
    }
    std::vector<std::string> names;
    for (size_t start = 0; start <= chosen.size();) {
        size_t end = chosen.find(';', start);
        if (end == std::string::npos) end = chosen.size();
        if (end > start) names.push_back(chosen.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// While the QApplication is made: Qt's notes wait for PrepareProgramStart, and a
// window system that still cannot start ends the program with the one line.
struct StartHold {
    bool active = false;
    std::string program;
    StartLanguage language = StartLanguage::German;
    std::string displays;
    QtMessageHandler previous = nullptr;
    struct Note {
        QtMsgType type;
        std::string file, function, category;
        int line;
        QString text;
    };
    std::vector<Note> notes;
};

StartHold& Hold() {
    static StartHold hold;
    return hold;
}

void HoldNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    StartHold& hold = Hold();
    if (IsThreadStartFailure(text)) EndForThreadStartFailure(hold.program.c_str(), hold.language, text);
    if (const auto cause = MemoryFailureIn(text, hold.language))
        EndForMissingMemory(hold.program.c_str(), hold.language, *cause);
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: %s: %s: %s%s\n", hold.program.c_str(), WordsOf(hold.language).cannotReach,
                     hold.displays.c_str(), WordsOf(hold.language).qtFailed, AddressLimitNote(hold.language).c_str());
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    hold.notes.push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                          context.category ? context.category : "default", context.line, text});
}

}  // namespace

bool DisplayReachable(const char* program, StartLanguage language) {
    IgnoreBrokenPipeSignal();
    FitMallocToAddressLimit();
    FitOpenMpToAddressLimit();
    WatchLibraryNotes(program, language);
    NameLimitAtCrashes(program, language);
    const Words& w = WordsOf(language);
    const std::vector<std::string> platforms = PlatformsQtTries();
    std::string faults, displays;
    bool reachable = false;
    for (const std::string& platform : platforms) {
        const std::string base = platform.substr(0, platform.find(':'));
        const std::string label = DisplayLabel(base, w);
        displays += (displays.empty() ? "" : ", ") + label;
        if (reachable) continue;
        std::string fault;
        if (base == "xcb") fault = XDisplayFault(w);
        else if (base.starts_with("wayland")) fault = WaylandDisplayFault(w);
        // Any other platform (offscreen, vnc, eglfs ...) is Qt's to judge.
        if (fault.empty()) reachable = true;
        else faults += (faults.empty() ? "" : "; ") + label + ": " + fault;
    }
    if (!reachable) {
        // Under a limit of the address space the connection itself may have found no memory.
        std::fprintf(stderr, "%s: %s: %s%s\n", program, w.cannotReach, faults.c_str(), AddressLimitNote(language).c_str());
        return false;
    }
    StartHold& hold = Hold();
    hold.program = program;
    hold.language = language;
    hold.displays = displays;
    hold.active = true;
    hold.previous = qInstallMessageHandler(HoldNotes);
    return true;
}

std::string XDisplayLabel(StartLanguage language) {
    return DisplayLabel("xcb", WordsOf(language));
}

void EndDisplayStart() {
    if (xcb_connection_t* held = std::exchange(HeldConnection(), nullptr)) xcb_disconnect(held);
    StartHold& hold = Hold();
    if (!hold.active) return;
    hold.active = false;
    qInstallMessageHandler(hold.previous);
    for (const StartHold::Note& n : std::exchange(hold.notes, {})) {
        const QMessageLogger logger(n.file.c_str(), n.line, n.function.c_str(), n.category.c_str());
        switch (n.type) {
            case QtDebugMsg: logger.debug("%s", qUtf8Printable(n.text)); break;
            case QtInfoMsg: logger.info("%s", qUtf8Printable(n.text)); break;
            case QtWarningMsg: logger.warning("%s", qUtf8Printable(n.text)); break;
            default: logger.critical("%s", qUtf8Printable(n.text)); break;
        }
    }
}

}  // namespace plat
