/*
 * Fills the process-wide slots through which the player reaches its object kinds, action codes,
 * picture loading and other services, then checks that none was left empty. InstallPlayerServices
 * does the filling and must run before a book is loaded; PlayerServicesComplete turns the names
 * gathered by EmptyPlayerSlots into one line and a yes or no. The installed callbacks run later,
 * while a book plays, and share ReportUnshownFile for files that cannot be shown.
 */
#include "app/PlayerStart.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "actions/ActionExecutor.h"
#include "actions/BookActions.h"
#include "actions/ObjectQueries.h"
#include "actions/ProgramActions.h"
#include "controls/DrawHelpers.h"
#include "core/Background.h"
#include "core/BookStruct.h"
#include "core/DBaseInfo.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "core/PlayerServices.h"
#include "database/RecordMoves.h"
#include "display/DisplayServices.h"
#include "dialogs/MediaFileDialog.h"
#include "drawing/DibDraw.h"
#include "dibproc/DibUtil.h"
#include "foundation/Paths.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "images/LoadImage.h"
#include "images/PhotoCd.h"
#include "install/InstallActions.h"
#include "kinds/KindLibraries.h"
#include "media/mci/TMCI.h"
#include "media/web/IELoader.h"
#include "pictureactions/PictureActions.h"
#include "pictureactions/PictureActionsBook.h"
#include "search/SearchDialog.h"
#include "slideshow/SlideShow.h"
#include "sys/Screen.h"
#include "sys/StringTable.h"
#include "text/Cp1252.h"

namespace {
// A book's picture or sound that does not load and that no box reports: one line
// on standard error with the native path and the cause, once per file.
void ReportUnshownFile(const std::string& winPath, const std::string& cause) {
    // Keyed by the path exactly as passed, so one file under two spellings is told twice. The set
    // lives as long as the process, so a page shown again adds no second line.
    static std::set<std::string> told;
    if (winPath.empty() || !told.insert(winPath).second) return;
    const std::filesystem::path native = plat::ToNativePath(winPath);
    // When no native path comes back, the book's own name is printed, turned from code page 1252
    // into UTF-8.
    const std::string shown = native.empty() ? plat::Cp1252ToUtf8(winPath) : native.string();
    std::fprintf(stderr, "QMVRUN: %s: %s\n", shown.c_str(), cause.c_str());
}

// The picture library (all readers, Photo CD settings) loads every picture
// the player loads by file name.
void InstallPictureLoader() {
    // The four functions are matched by position: load a picture, read the Photo CD settings, set
    // them, and tell that a file cannot be opened.
    SetPictureLoader({[](const std::string& fileName) -> plat::HGlobal {
                          std::string cause;
                          // A missing file never reaches the reader, so cause stays empty and the
                          // next line falls back to NotLoadedText. The caller gets a null block in
                          // either case.
                          plat::HGlobal block = plat::IsFile(fileName) ? img::LoadImageAsDib(fileName, &cause) : nullptr;
                          if (!block) ReportUnshownFile(fileName, cause.empty() ? img::NotLoadedText(fileName) : cause);
                          return block;
                      },
                      [] { return std::pair<int, int>(img::PcdResolution, img::PcdFormat); },
                      [](int resolution, int depth) {
                          img::PcdResolution = int16_t(resolution);
                          img::PcdFormat = int16_t(depth);
                      },
                      [](const std::string& fileName) {
                          // Tells the user on each call, while the line on standard error comes
                          // once per file.
                          img::TellCannotOpen(fileName);
                          ReportUnshownFile(fileName, img::NotLoadedText(fileName));
                      }});
}
}  // namespace

// Asks each registry what it lacks and changes nothing, so it can be called at any time. Each
// entry names the slot or the function that fills it.
std::vector<std::string> EmptyPlayerSlots() {
    std::vector<std::string> empty;
    auto add = [&empty](const std::string& table, const std::vector<std::string>& names) {
        for (const std::string& n : names) empty.push_back(table + n);
    };
    auto need = [&empty](bool filled, const std::string& name) {
        if (!filled) empty.push_back(name);
    };
    add("PlayerServices().", EmptySlots(PlayerServices()));
    add("DatabaseServices().", EmptySlots(DatabaseServices()));
    need(HasDatabaseLoader(), "SetDatabaseLoader");
    add("SetPictureLoader ", EmptySlots(InstalledPictureLoader()));
    need(bool(TMCI::UnreportedOpenError), "TMCI::UnreportedOpenError");
    need(img::gDibBusy != nullptr, "img::gDibBusy");
    need(HasWorkAreaQuery(), "SetWorkAreaQuery");
    add("PictureActionServices().", EmptySlots(PictureActionServices()));
    need(HasFirstFrameLoader(), "SetFirstFrameLoader");
    need(QueryAdapterCount() > 0, "RegisterQueryAdapter");
    // Each kind needs four registrations of its own, so a kind that was left out altogether adds
    // four entries, such as "RegisterObjectFactory(3)" and "RegisterDataFactory(3)".
    for (int kind = 0; kind < kObjectKindCount; ++kind) {
        need(HasObjectFactory(kind), "RegisterObjectFactory(" + std::to_string(kind) + ")");
        need(HasDataFactory(kind), "RegisterDataFactory(" + std::to_string(kind) + ")");
        need(HasDataDescriber(kind), "RegisterDataDescriber(" + std::to_string(kind) + ")");
        need(fields::HasDataDumper(kind), "RegisterDataDumper(" + std::to_string(kind) + ")");
    }
    for (int16_t code : UnhandledActionCodes()) empty.push_back("RegisterActionCode(" + std::to_string(code) + ")");
    return empty;
}

bool PlayerServicesComplete(std::FILE* report) {
    const std::vector<std::string> empty = EmptyPlayerSlots();
    if (empty.empty()) return true;
    std::string line = "QMVRUN: nach dem Start unbelegt:";
    // A blank goes before the first name and a comma before the others: two empty slots A and B
    // end the line with "unbelegt: A, B".
    for (size_t i = 0; i < empty.size(); ++i) line += (i ? ", " : " ") + empty[i];
    std::fprintf(report, "%s\n", line.c_str());
    std::fflush(report);
    return false;
}

void InstallPlayerServices() {
    static bool installed = false;
    if (installed) return;
    // Set before the work begins, so a second call returns at once and nothing is registered
    // twice.
    installed = true;
    plat::InstallFontSubstitutions();
    plat::RegisterFoundationStrings();
    RegisterBookActions();
    RegisterProgramActions();
    InstallPictureLoader();
    // The message arrives in code page 1252 and is converted here, because ReportUnshownFile
    // prints the cause as it stands.
    TMCI::UnreportedOpenError = [](const std::string& path, const std::string& message) {
        ReportUnshownFile(path, plat::Cp1252ToUtf8(message));
    };
    img::InstallDibWaitCursor();
    RegisterKindLibraries();
    // Runs only once an application object exists; main therefore creates QApplication before it
    // installs the services.
    if (QCoreApplication::instance()) InstallIELoader(plat::ProgramFolderNative().string());
    RegisterDisplayServices();
    RegisterDatabase();
    RegisterSearch();
    RegisterInstallActions();
    StartSlideModule();
    RegisterBookPictureActions();
    // Reads the screen afresh on each call, so a changed work area is seen. False tells the caller
    // that the area it got is empty and not to be used.
    SetWorkAreaQuery([](TRect& area) {
        area = plat::GetScreenMetrics().workArea;
        return !area.IsEmpty();
    });
}
