/*
 * Builds the German texts shown when a file operation fails. CauseText turns an error code into a
 * sentence, ShownPath and ShownNativePath turn a path into its displayed form, and FailureMessage
 * joins such pieces into one message.
 */
#include "foundation/FailureText.h"

#include <cerrno>

#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Path.h"

std::string CauseText(int code) {
    switch (code) {
    case 0: return {};
    case ENOENT: return "Die Datei oder der Ordner existiert nicht.";
    case EACCES:
    case EPERM: return "Zugriff verweigert.";
    case EISDIR: return "Das ist ein Ordner, keine Datei.";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner.";
    case EEXIST: return "Eine Datei dieses Namens ist bereits vorhanden.";
    case ENOSPC: return "Auf dem Datentr\xE4ger ist kein Platz mehr.";
    case EDQUOT: return "Das Speicherkontingent ist ersch\xF6pft.";
    case EROFS: return "Der Datentr\xE4ger ist schreibgesch\xFCtzt.";
    case ENAMETOOLONG: return "Der Name ist zu lang.";
    case ELOOP: return "Zu viele Verkn\xFCpfungen im Pfad.";
    case EIO: return "Lese- oder Schreibfehler des Datentr\xE4gers.";
    case EMFILE:
    case ENFILE: return "Zu viele offene Dateien.";
    // The literal is split after \xFC and \xDF because a hex escape swallows every hex digit that
    // follows: the "be" and the "e" would otherwise become part of the number.
    case EFBIG: return "Die Datei \xFC" "berschreitet die zul\xE4ssige Dateigr\xF6\xDF" "e.";
    case EXDEV: return "Ziel und Quelle liegen auf verschiedenen Datentr\xE4gern.";
    // A code of the file layer among the errno values; it has to differ from each errno listed
    // here, or the switch does not compile.
    case plat::kNotRegularFile: return "Die Datei ist keine gew\xF6hnliche Datei.";
    }
    return "Systemfehler " + std::to_string(code) + " (" + plat::NativeNameTo1252(plat::ErrorText(code)) + ").";
}

std::string ShownNativePath(const std::filesystem::path& native) { return plat::NativeNameTo1252(native.string()); }

std::string ShownPath(std::string_view winPath) {
    const std::filesystem::path native = plat::ToNativePath(winPath);
    if (native.empty()) return std::string(winPath);
    return ShownNativePath(plat::NormalPath(native));
}

std::string FailureMessage(const std::string& text, const std::string& shownPath, const std::string& cause) {
    std::string out = text;
    // The line break goes only between parts: an empty text with path "P" and cause "C" gives "P",
    // break, "C", with no blank first line.
    for (const std::string* line : {&shownPath, &cause})
        if (!line->empty()) out += (out.empty() ? "" : "\n") + *line;
    return out;
}
