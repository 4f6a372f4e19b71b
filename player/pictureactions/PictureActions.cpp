/*
 * Carries out the action codes that show, print, copy or set as wallpaper a picture, and those
 * that print, navigate or copy documents and text. RegisterPictureActions binds the handlers to
 * their codes, so it has to run before an action can reach them. A handler typically finds its
 * target object or resolves a file path, obtains a picture or text from it, and passes that to a
 * shared helper. Two pieces of state outlive a call: the print settings kept per print path, and
 * the service slots through which other code supplies the picture viewer, the container overview
 * and rich text printing. An unfilled slot turns its step into a no-op.
 */
#include "pictureactions/PictureActions.h"

#include <QImage>
#include <QPrinter>
#include <cerrno>
#include <map>

#include "actions/ActionExecutor.h"
#include "actions/ObjectQueries.h"
#include "core/ActionCode.h"
#include "core/ObjectKind.h"
#include "pictureactions/RecordExport.h"
#include "print/PrintDialog.h"
#include "print/PrintOut.h"
#include "print/PrintRun.h"
#include "core/PrintOutInfo.h"
#include "desktop/Wallpaper.h"
#include "foundation/FailureText.h"
#include "foundation/Paths.h"
#include "controls/DialogSupport.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "drawing/DibDraw.h"
#include "images/DibReader.h"
#include "images/LoadImage.h"
#include "sys/Clipboard.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"

namespace {
constexpr const char* kWallpaperFailed = "Das Hintergrundbild konnte nicht geschrieben werden.";

struct TPathState {
    // Created on first use by PrintPathSettings, so a fresh map entry holds null here.
    std::unique_ptr<TBasePrintOutInfo> Settings;
    // SourceId of the action whose settings were last copied in. The start value makes the first
    // action with any other id load its own settings.
    int32_t Sender = -666;
};

// Built on first call, so no other static initialiser can see it unconstructed. Map nodes don't
// move, so a settings reference stays valid while other paths are added, but not across
// ResetPrintPaths.
std::map<TPrintPath, TPathState>& Paths() {
    static std::map<TPrintPath, TPathState> paths;
    return paths;
}

void SelectEntryFirst(TActionHost& host) {
    plat::MessageBox(host.MessageOwner(), plat::LoadResString(IDS_SELECT_ENTRY_FIRST), host.AppTitle(),
                     plat::MB_OK | plat::MB_ICONINFORMATION);
}

// Works on a copy because ResolveMediaPath rewrites its argument; the action keeps its unresolved
// text and can be resolved afresh on its next run.
std::string ResolvedString1(TActionHost& host, const TActionStruct& a) {
    std::string path = a.Text1;
    host.ResolveMediaPath(path, a.PathMode1, a.Folder1);
    return path;
}

// Returns null both when nothing could be loaded and when the loaded block is not a valid DIB, so
// callers need a single test.
std::unique_ptr<plat::TDib> LoadPicture(const std::string& path) {
    plat::HGlobal block = img::LoadImageAsDib(path);
    if (!block) return nullptr;
    auto dib = std::make_unique<plat::TDib>(std::move(block));
    if (!dib->Valid()) return nullptr;
    return dib;
}

// A picture the code borrows (kind 1) or owns (slide window, file, page).
struct TPicture {
    // Not null once TargetPicture has returned true, which is what lets the handlers dereference
    // it unchecked.
    const plat::TDib* Dib = nullptr;
    // Set for slide windows, where Dib points into it; the TPicture must therefore outlive every
    // use of Dib.
    std::unique_ptr<plat::TDib> Owned;
    // Filled only when the caller passes withName; the wallpaper handlers need it to name the file
    // they write.
    std::string FileName;
};

// The target's picture: kind 1's own, or the slide window's current one
// (none: message 2156). False when the code has nothing to do.
bool TargetPicture(TActionHost& host, const TTargetView& v, TPicture& out, bool withName) {
    if (v.Kind == ObjectKind::Picture && v.Picture) {
        out.Dib = v.Picture->Picture();
        if (withName) out.FileName = v.Picture->PictureFileName();
        // A picture object without a loaded picture ends the action silently, unlike an empty
        // slide window, which tells the user to select an entry.
        return out.Dib != nullptr;
    }
    if (v.Kind == ObjectKind::DiaWindow && v.Slides) {
        out.Owned = v.Slides->GetCurrentDib();
        if (!out.Owned) {
            SelectEntryFirst(host);
            return false;
        }
        out.Dib = out.Owned.get();
        if (withName) out.FileName = v.Slides->GetCurrentFileName();
        return true;
    }
    return false;
}

// Shared end of the picture printing handlers. The settings are normally the stored ones of a
// print path, so changes made to them here are still there at the next print on that path.
// Cancelling the dialog returns before fonts are rebuilt or a job exists.
void PrintPicture(TActionHost& host, TBasePrintOutInfo& settings, const plat::TDib& picture) {
    QPrinter* printer = plat::ThePrinter();
    {
        TBasePrintInfoDialog dialog(host.MessageOwner(), settings, &picture, printer);
        if (ExecDialog(dialog) != QDialog::Accepted) return;
    }
    settings.RebuildFonts();
    TBmpPrintOut job(host.AppTitle(), &picture);
    job.Settings = settings;
    PrintWithDialog(job, printer, host.MessageOwner(), host.AppTitle());
    host.FocusHost();
}

void CopyToClipboard(const plat::TDib& picture) { plat::ClipboardSetImage(plat::DibToImage(picture)); }

void MakeWallpaper(TActionHost& host, const plat::TDib& picture, const std::string& source) {
    const std::string path = WallpaperPath(source);
    // An empty path means no file name could be taken from the source; the block is tested because
    // the write below dereferences it.
    if (path.empty() || !picture.Block()) return;
    MakeDirectoryPath(path.c_str());
    // A failed write (a full disk, the file-size limit) leaves the old picture and says why.
    std::string cause;
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    if (!img::WriteBmpFile(path, *picture.Block(), &cause)) {
        // A system error replaces the writer's own text; with errno still 0, the cause filled in
        // by WriteBmpFile is shown.
        if (errno) cause = CauseText(errno);
        plat::MessageBox(host.MessageOwner(), FailureMessage(kWallpaperFailed, ShownPath(path), cause), host.AppTitle(),
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
        // Returning here keeps the desktop from being pointed at a file that was not written.
        return;
    }
    plat::SetDesktopWallpaper(plat::ToNativePath(path));
}

// Takes the display mode from the action: with kActionPictureBackground set, the picture is shown
// full and Param is read as the background colour; otherwise Param is ignored and 0 is passed.
void ShowPictureBy(TActionHost& host, const plat::TDib& picture, const TActionStruct& a) {
    const bool full = (a.Flags & kActionPictureBackground) != 0;
    if (PictureActionServices().ShowPicture)
        PictureActionServices().ShowPicture(host, picture, full, full ? plat::COLORREF(a.Param) : 0);
}

using Code = void (*)(TActionHost&, TActionStruct&);

// Adapts a two-argument handler to the executor's signature and drops the two extra arguments, so
// these handlers can't set the bool the executor passes by reference.
void Register(int16_t code, Code run) {
    RegisterActionCode(code, [run](TActionHost& host, TActionStruct& a, int32_t, bool&) { run(host, a); });
}

// The first kPrintTextLimit bytes of a text file (the whole file when shorter).
std::optional<std::string> ReadPrintText(const std::string& path) {
    plat::FileHandle f = plat::OpenFile(path, plat::OpenMode::Read);
    if (!f) return std::nullopt;
    std::string text(kPrintTextLimit, '\0');
    // The buffer starts at the full limit and is cut to the count actually read. An empty file
    // gives an empty string, which still prints, while a negative count is a read error and gives
    // nullopt.
    const int64_t got = f.Read(text.data(), text.size());
    if (got < 0) return std::nullopt;
    text.resize(size_t(got));
    return text;
}

// A document's full path as the user's other programs name it (its Windows
// form when no drive maps it).
std::string NativeFullPath(const std::string& winPath) {
    const std::filesystem::path native = plat::ToNativePath(winPath);
    return native.empty() ? winPath : plat::NativeNameTo1252(native.string());
}

// ---- codes ----

void PrintDocumentFile(TActionHost& host, TActionStruct& a) {
    const std::string path = ResolvedString1(host, a);
    // Rich text goes to its service before the existence check below, so the service receives the
    // path unchecked.
    if (ContainsNoCase(path, ".rtf")) {
        if (PictureActionServices().PrintRichTextFile) PictureActionServices().PrintRichTextFile(host, path);
        return;
    }
    if (path.empty() || !host.FileExists(path)) return;
    // Text files share one stored settings object whatever action prints them, because
    // SettingsForAction never copies an action's settings for this path.
    TBasePrintOutInfo& settings = SettingsForAction(TPrintPath::TextFile, a);
    settings.PictureFlags |= kPrintNoPictureOptions;
    QPrinter* printer = plat::ThePrinter();
    {
        TBasePrintInfoDialog dialog(host.MessageOwner(), settings, nullptr, printer);
        if (ExecDialog(dialog) != QDialog::Accepted) return;
    }
    // Read after the dialog is accepted, so cancelling costs no file access and the printed text
    // is the file's content at that moment.
    std::optional<std::string> text = ReadPrintText(path);
    if (!text) return;
    settings.RebuildFonts();
    TTextPrintOut job(host.AppTitle(), *text);
    job.Settings = settings;
    PrintWithDialog(job, printer, host.MessageOwner(), host.AppTitle());
    host.FocusHost();
}

void PrintDocumentObject(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    if ((v.Kind != ObjectKind::Document && v.Kind != ObjectKind::TranspDocument) || !v.Document) return;
    // Documents of this kind, and plain ones holding rich text, print themselves; the rest goes on
    // below as a file and needs an existing path.
    if (v.Kind == ObjectKind::TranspDocument || v.Document->IsRichText()) {
        v.Document->PrintRichText();
        return;
    }
    const std::string file = v.Document->ShowsFile() ? v.Document->FullFilePath() : std::string();
    if (file.empty() || !host.FileExists(file)) return;
    // This job uses a printer of its own rather than the shared one from ThePrinter, and shows no
    // settings dialog. The printer is declared before the job, so it is destroyed after it.
    std::unique_ptr<QPrinter> printer = plat::MakeDefaultPrinter();
    TQMVPrintOut job(host.AppTitle(), file, false);
    // Without a default printer the job still goes to PrintWithDialog, with a null printer.
    if (!printer) {
        PrintWithDialog(job, nullptr, host.MessageOwner(), host.AppTitle());
        return;
    }
    PrintWithDialog(job, printer.get(), host.MessageOwner(), host.AppTitle());
}

void ShowTargetPicture(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    TPicture pic;
    if (!TargetPicture(host, v, pic, false)) return;
    // A slide window takes full screen and colour from its viewer, not from the action's flags.
    // With no viewer, full is false and the colour is 0, so the null pointer is never followed.
    if (v.Kind == ObjectKind::DiaWindow) {
        const bool full = v.Viewer && v.Viewer->ViewerFullScreen();
        if (PictureActionServices().ShowPicture)
            PictureActionServices().ShowPicture(host, *pic.Dib, full, full ? v.Viewer->ViewerColor() : 0);
        return;
    }
    ShowPictureBy(host, *pic.Dib, a);
}

void ShowPictureFile(TActionHost& host, TActionStruct& a) {
    const std::string path = ResolvedString1(host, a);
    if (!host.FileExists(path)) return;
    img::TWaitCursor wait;
    std::unique_ptr<plat::TDib> dib = LoadPicture(path);
    if (dib) ShowPictureBy(host, *dib, a);
}

void PrintTargetPicture(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    TPicture pic;
    if (!TargetPicture(host, v, pic, false)) return;
    // Slides and picture objects keep separate settings, so printing one leaves the other's stored
    // choices alone.
    const TPrintPath path = v.Kind == ObjectKind::DiaWindow ? TPrintPath::SlidePicture : TPrintPath::PictureObject;
    PrintPicture(host, SettingsForAction(path, a), *pic.Dib);
}

void PrintPictureFile(TActionHost& host, TActionStruct& a) {
    const std::string path = ResolvedString1(host, a);
    if (!host.FileExists(path)) return;
    img::TWaitCursor wait;
    std::unique_ptr<plat::TDib> dib = LoadPicture(path);
    if (dib) PrintPicture(host, SettingsForAction(TPrintPath::PictureFile, a), *dib);
}

void PrintCurrentPage(TActionHost& host, TActionStruct& a) {
    const QImage page = host.HostImage();
    if (page.isNull()) return;
    // The DIB is a local that the print job refers to by pointer; it lives until PrintPicture
    // returns.
    const plat::TDib dib = plat::ImageToDib(page);
    PrintPicture(host, SettingsForAction(TPrintPath::Page, a), dib);
}

void CopyTargetPicture(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    TPicture pic;
    if (TargetPicture(host, v, pic, false)) CopyToClipboard(*pic.Dib);
}

void OpenOverview(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    if (v.Kind == ObjectKind::SlideOverview && v.Overview) v.Overview->OpenSlideOverview();
}

void OpenContainerOverview(TActionHost& host, TActionStruct& a) {
    const std::string path = ResolvedString1(host, a);
    if (PictureActionServices().OpenContainerOverview) PictureActionServices().OpenContainerOverview(host, path);
}

void CopyPictureFile(TActionHost& host, TActionStruct& a) {
    const std::string path = ResolvedString1(host, a);
    if (!host.FileExists(path)) return;
    img::TWaitCursor wait;
    std::unique_ptr<plat::TDib> dib = LoadPicture(path);
    if (dib) CopyToClipboard(*dib);
}

void TargetWallpaper(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    TPicture pic;
    if (TargetPicture(host, v, pic, true)) MakeWallpaper(host, *pic.Dib, pic.FileName);
}

// Serves both the back and the forward code, which differ only in the command string; targets
// other than documents are ignored.
void DocumentHistory(TActionHost& host, TActionStruct& a, const char* command) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    if ((v.Kind == ObjectKind::Document || v.Kind == ObjectKind::TranspDocument) && v.Document) v.Document->RunLinkCommand(command);
}

void SlideToClipboard(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    // Tested before TargetPicture, which would also accept a picture object; this code acts on
    // slide windows alone.
    if (v.Kind != ObjectKind::DiaWindow) return;
    TPicture pic;
    if (TargetPicture(host, v, pic, false)) CopyToClipboard(*pic.Dib);
}

void SlideWallpaper(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    if (v.Kind != ObjectKind::DiaWindow) return;
    TPicture pic;
    if (TargetPicture(host, v, pic, true)) MakeWallpaper(host, *pic.Dib, pic.FileName);
}

// Copies a text object's text, a document's stored text, or, for a document showing a file, the
// path of that file rather than its content. Other targets leave the clipboard untouched.
void TextToClipboard(TActionHost& host, TActionStruct& a) {
    const TTargetView v = ViewOf(host.FindObject(a.TargetId));
    std::string text;
    if (v.Kind == ObjectKind::Text && v.Text) {
        text = v.Text->Text();
    } else if ((v.Kind == ObjectKind::Document || v.Kind == ObjectKind::TranspDocument) && v.Document) {
        text = v.Document->ShowsStoredText() ? v.Document->StoredText() : NativeFullPath(v.Document->FullFilePath());
    } else {
        return;
    }
    plat::ClipboardSetText(text);
}

}  // namespace

TPictureActionServices& PictureActionServices() {
    static TPictureActionServices services;
    return services;
}

// Names the services still unfilled, in declaration-independent fixed order; a slot added to the
// struct needs a line here to be reported.
std::vector<std::string> EmptySlots(const TPictureActionServices& s) {
    std::vector<std::string> empty;
    if (!s.ShowPicture) empty.push_back("ShowPicture");
    if (!s.OpenContainerOverview) empty.push_back("OpenContainerOverview");
    if (!s.PrintRichTextFile) empty.push_back("PrintRichTextFile");
    return empty;
}

TBasePrintOutInfo& PrintPathSettings(TPrintPath path) {
    TPathState& p = Paths()[path];
    if (!p.Settings) p.Settings = std::make_unique<TBasePrintOutInfo>();
    return *p.Settings;
}

// Loads the action's settings when the source differs from the last one on this path, and
// otherwise keeps the stored ones with the user's changes. For example, source 5 printing twice
// copies once and then reuses; source 7 overwrites them; source 5 printing again copies its own
// afresh.
TBasePrintOutInfo& SettingsForAction(TPrintPath path, TActionStruct& action) {
    TBasePrintOutInfo& s = PrintPathSettings(path);
    if (path == TPrintPath::TextFile) return s;
    TPathState& p = Paths()[path];
    if (action.SourceId != p.Sender) {
        // Assigns into the stored object instead of replacing it, so references already handed out
        // stay valid.
        s = action.GetPrintOutInfo();
        p.Sender = action.SourceId;
    }
    return s;
}

// Drops settings and remembered senders together, so the next print on a path starts from
// defaults. No reference from PrintPathSettings may be used after this.
void ResetPrintPaths() { Paths().clear(); }

// Keeps the source's file name, moves it to the wallpaper folder and gives it a .bmp extension,
// matching the format written. A source such as holiday.jpg becomes holiday.bmp there, and
// holiday.png would take the same name.
std::string WallpaperPath(const std::string& source) {
    std::string name;
    if (!ExtractFileName(source, name)) return {};
    std::string path = std::string(kWallpaperFolder) + name;
    std::string out = path;
    ReplaceExtension(path, out, ".bmp");
    return out;
}

void RegisterPictureActions() {
    // The text is single-byte Windows-1252, with E4 for the umlaut. The hex escape ends at the h
    // because that is no hex digit; a letter from a to f in its place would be swallowed into the
    // escape.
    static const plat::ResString kStrings[] = {
        {IDS_SELECT_ENTRY_FIRST, "W\xE4hlen Sie zuerst einen Eintrag aus!"},
    };
    plat::RegisterStrings(kStrings);
    RegisterPrintStrings();
    Register(ActionCode::PrintDocumentFile, PrintDocumentFile);
    Register(ActionCode::PrintDocument, PrintDocumentObject);
    Register(ActionCode::ShowPicture, ShowTargetPicture);
    Register(ActionCode::ShowPictureFile, ShowPictureFile);
    Register(ActionCode::PrintPicture, PrintTargetPicture);
    Register(ActionCode::PrintPictureFile, PrintPictureFile);
    Register(ActionCode::PrintPage, PrintCurrentPage);
    Register(ActionCode::CopyPicture, CopyTargetPicture);
    Register(ActionCode::OpenOverview, OpenOverview);
    Register(ActionCode::OpenContainerOverview, OpenContainerOverview);
    Register(ActionCode::CopyPictureFile, CopyPictureFile);
    Register(ActionCode::PictureWallpaper, TargetWallpaper);
    // The lambda fixes the command string. It must stay without captures, since Register takes a
    // plain function pointer.
    Register(ActionCode::DocumentBack, [](TActionHost& h, TActionStruct& a) { DocumentHistory(h, a, "NAVIGATE=BACK"); });
    Register(ActionCode::DocumentForward, [](TActionHost& h, TActionStruct& a) { DocumentHistory(h, a, "NAVIGATE=FORWARD"); });
    Register(ActionCode::ExportRecord, [](TActionHost& h, TActionStruct&) { ExportKeyEntryRecord(h); });
    Register(ActionCode::SlideToClipboard, SlideToClipboard);
    Register(ActionCode::SlideWallpaper, SlideWallpaper);
    Register(ActionCode::CopyText, TextToClipboard);
}
