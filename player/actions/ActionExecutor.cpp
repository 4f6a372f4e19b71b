/*
 * Carries out one action of the book: ExecuteAction picks the case for its code and reaches the
 * book, its objects and its windows through TActionHost. Codes without a case here go to handlers
 * kept in one process-wide map. Afterwards a repeating action is queued again under a new key, and
 * the key it ran under is removed. Two things skip that end: repeatAllowed being cleared, and a
 * switch to another runtime file. An action must still be in the host's key list to repeat.
 */
#include "actions/ActionExecutor.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/ActionCode.h"
#include "core/ActionQueue.h"
#include "core/BookEvent.h"
#include "core/ObjectKind.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Trace.h"

namespace {

// The map is built on the first call, so a registration made during static initialisation finds it
// ready, whatever the order of the source files.
std::map<int16_t, TActionCodeHandler>& Handlers() {
    static std::map<int16_t, TActionCodeHandler> handlers;
    return handlers;
}

// The codes of ExecuteAction's own cases; keep with its switch.
constexpr int16_t kOwnCodes[] = {
    ActionCode::ClickButton, ActionCode::Play, ActionCode::Stop, ActionCode::Pause, ActionCode::Resume,
    ActionCode::SeekEnd, ActionCode::SeekStart, ActionCode::Eject, ActionCode::Quit, ActionCode::ShowInfoText,
    ActionCode::RelativePage, ActionCode::GoToPageId, ActionCode::PageSequence, ActionCode::Hide, ActionCode::Show,
    ActionCode::SwitchRuntimeFile, ActionCode::RecordStep, ActionCode::PreviousPage, ActionCode::Search,
    ActionCode::Minimise, ActionCode::SoundOff, ActionCode::SoundOn, ActionCode::Message,
    ActionCode::RecordStepDelay, ActionCode::NotImplemented};

// Codes without a body: only the repeat step runs.
bool IsBodiless(int16_t code) {
    return code == ActionCode::Reserved7 || code == ActionCode::Reserved19 || code == ActionCode::Reserved20;
}

// Media command of codes Play..Eject.
constexpr TMediaCommand kMediaCommand[7] = {TMediaCommand::Play,   TMediaCommand::Stop,    TMediaCommand::Pause,
                                            TMediaCommand::Resume, TMediaCommand::ToEnd,   TMediaCommand::ToStart,
                                            TMediaCommand::Eject};

// Kind of the book message of code 24; -1 when no level bit is set.
int32_t RecordStepKind(int32_t flags) {
    const bool set = flags & kActionSetPosition;
    switch (RecordStepLevel(flags)) {
    case 0: return set ? BookEvent::SetCategory : BookEvent::StepCategory;
    case 1: return set ? BookEvent::SetSubcategory : BookEvent::StepSubcategory;
    case 2: return set ? BookEvent::SetEntry : BookEvent::StepEntry;
    default: return -1;
    }
}

// Replaces the extension of the file name (not of a folder) by ".ZQV".
std::string WithZqvExtension(const std::string& path) {
    // A dot counts as the start of an extension only after the last separator: "a\film.exe" gives
    // "a\film.ZQV", but "a.b\film" has its dot at 1 before the separator at 3 and gives
    // "a.b\film.ZQV".
    const size_t sep = path.find_last_of("\\/:");
    const size_t dot = path.find_last_of('.');
    std::string base = (dot != std::string::npos && (sep == std::string::npos || dot > sep)) ? path.substr(0, dot) : path;
    return base + ".ZQV";
}

// Presses and releases at the same point, so the button goes through its own mouse handling. A
// null target or another kind of object is ignored.
void ClickButton(TActionObject* target) {
    if (!target || target->Kind() != ObjectKind::Button || !target->IsButtonItem()) return;
    const TPoint at = target->TopLeft();
    target->LButtonDown(0, at);
    target->LButtonUp(0, at);
}

// MinPage and MaxPage count from 1, and -1 means no limit, while n counts from 0. From page index
// 4 with Param 3, n is 7: a MaxPage of 8 lets it through, 7 does not. A target out of range is
// dropped, not clamped. The sum is 64-bit so that a large Param cannot overflow.
void RelativePage(TActionHost& host, const TActionStruct& a) {
    const int64_t n = int64_t(host.CurrentPage()) + a.Param;
    if (a.MaxPage != -1 && n > int64_t(a.MaxPage) - 1) return;
    if (a.MinPage != -1 && n < int64_t(a.MinPage) - 1) return;
    if (n < 0 || n >= host.PageCount()) return;
    host.GoToPage(int(n), true);
}

// The position lives in the sending button, so each button steps through its own list. It stops
// after the last entry without wrapping, and an id that leads to no page leaves it unchanged.
void PageSequence(TActionHost& host, const TActionStruct& a) {
    TActionObject* sender = host.FindObject(a.SourceId);
    if (!sender || sender->Kind() != ObjectKind::Button || !sender->IsButtonItem()) return;
    int32_t* index = sender->SequenceIndex();
    if (!index) return;
    const int32_t i = *index;
    // The smaller of the two counts guards the list access: with IdCount 3 but two ids stored,
    // positions 0 and 1 run and 2 ends the sequence.
    const int32_t count = std::min<int32_t>(a.IdCount, int32_t(a.IdList.size()));
    if (i < 0 || i > count - 1) return;
    int n = -1;
    if (!host.FindPage(a.IdList[size_t(i)], n) || n < 0 || n >= host.PageCount()) return;
    *index = i + 1;
    // The position is stored before this call, so the pointer into the button is not used once the
    // page has changed.
    host.GoToPage(n, true);
}

// False when the file was switched: the executor returns at once.
bool SwitchRuntimeFile(TActionHost& host, const TActionStruct& a) {
    // True means that nothing was switched, so ExecuteAction still does the repeat step and the
    // key removal.
    if (!host.HostIsObjectWindow()) return true;
    std::string path = a.Text1;
    host.ResolveMediaPath(path, a.PathMode1, a.Folder1);
    path = WithZqvExtension(path);
    if (!host.FileExists(path)) return true;
    // A file the book refuses is taken as a missing one, and named: the current book stays.
    if (const std::string cause = host.RuntimeFileRefusal(path); !cause.empty()) {
        host.ReportUnloadable(path, cause);
        return true;
    }
    host.SetRuntimeFileName(path);
    host.ResetInputState();
    host.LoadFile(path);
    // Read after LoadFile, so that the frame is sized from the book as it stands after the load.
    const TRect page = host.BookPageRect();
    const plat::ScreenMetrics screen = plat::GetScreenMetrics();
    const TRect frame = CentredFrame(page.Width(), page.Height(), screen.width, screen.height);
    if (host.HostHasFrame()) host.MoveFrame(frame);
    host.MoveHost(TRect{0, 0, frame.Width(), frame.Height()});
    host.InvalidateAndPump();
    return false;
}

void RecordStep(TActionHost& host, const TActionStruct& a) {
    const int32_t kind = RecordStepKind(a.Flags);
    // Adds up to 0, 1 or 2, so the message tells how many wrap flags are set, not which one.
    const int32_t wrap = ((a.Flags & kActionWrapFirst) ? 1 : 0) + ((a.Flags & kActionWrapSecond) ? 1 : 0);
    const int32_t delay = (a.Flags & kActionRepeat) ? a.RepeatDelay : 0;
    host.PostToBook(kind, a.Param, wrap, delay, kRepeatLifeTime);
}

void Message(TActionHost& host, const std::string& text, const std::string& caption) {
    plat::MessageBox(host.MessageOwner(), text, caption, plat::MB_OK | plat::MB_ICONINFORMATION);
}

}  // namespace

// A page of 800 x 600 on a 1024 x 768 screen gives 112, 84, 912, 684. One 1200 wide starts at x 0
// and is cut to 1024.
TRect CentredFrame(int32_t w, int32_t h, int32_t sw, int32_t sh) {
    const int32_t x = std::max(0, sw - w) / 2;
    const int32_t y = std::max(0, sh - h) / 2;
    return TRect{x, y, x + std::min(sw, w), y + std::min(sh, h)};
}

// A second registration replaces the first. A handler for a code that has its own case in
// ExecuteAction is not reached.
void RegisterActionCode(int16_t code, TActionCodeHandler handler) { Handlers()[code] = std::move(handler); }
void UnregisterActionCode(int16_t code) { Handlers().erase(code); }

std::vector<int16_t> UnhandledActionCodes() {
    std::vector<int16_t> codes;
    for (int16_t code = 1; code <= ActionCode::Last; ++code)
        if (!IsBodiless(code) && std::find(std::begin(kOwnCodes), std::end(kOwnCodes), code) == std::end(kOwnCodes) &&
            !Handlers().count(code))
            codes.push_back(code);
    return codes;
}

TActionStruct* FindKeyedAction(TActionHost& host, int32_t key) { return host.Keys().FindKeyedAction(key); }
TActionKeyStruct* FindActionKey(TActionHost& host, int32_t key) { return host.Keys().FindActionKey(key); }
void RemoveActionKey(TActionHost& host, int32_t key) { host.Keys().RemoveActionKey(key); }
void RemoveActionKeyOf(TActionHost& host, int32_t objectId, int16_t code) {
    host.Keys().RemoveActionKeyOf(objectId, code);
}

// Changes the list entry, from which the repeat step queues again. A message already posted keeps
// the delay it was posted with.
void SetAutoStepDelay(TActionHost& host, int32_t delay) {
    TActionKeyList& keys = host.Keys();
    for (size_t i = 0; i < keys.Count(); ++i) {
        TActionStruct* a = keys.At(i).Action.get();
        if (a && a->Code == ActionCode::RecordStep && (a->Flags & kActionRepeat)) {
            a->RepeatDelay = delay;
            return;
        }
    }
}

bool QuitPresentation(TActionHost& host) {
    if (host.DeskWindowExists() && host.HostHasFrame()) host.DetachFrameFromDesk();
    return host.PostQuit();
}

void ShowBookInfoText(TActionHost& host) { Message(host, host.InfoText(), host.AppTitle()); }

void ExecuteAction(TActionHost& host, const TActionStruct& queued, int32_t key) {
    // A copy, because a case may change the key list or load another book while queued still
    // refers to the caller's action.
    TActionStruct a(queued);
    bool repeatAllowed = true;
    if (plat::TraceOn())
        plat::Trace("run key=" + std::to_string(key) + " code=" + std::to_string(a.Code) + " sender=" +
                    std::to_string(a.SourceId) + " target=" + std::to_string(a.TargetId) + " param=" + std::to_string(a.Param));

    switch (a.Code) {
    case ActionCode::ClickButton: ClickButton(host.FindObject(a.TargetId)); break;
    case ActionCode::Play: case ActionCode::Stop: case ActionCode::Pause: case ActionCode::Resume:
    case ActionCode::SeekEnd: case ActionCode::SeekStart: case ActionCode::Eject:
        // Such a Play keeps its key: it is neither queued again nor removed at the end of this
        // call.
        if (a.Code == ActionCode::Play && a.WaitForPrevious == 1) repeatAllowed = false;
        // The code itself is the index, so the values of these codes must stay within 0 to 6 and
        // in the table's order.
        if (TActionObject* t = host.FindObject(a.TargetId)) t->MediaCommand(kMediaCommand[a.Code], 0);
        break;
    case ActionCode::Quit: QuitPresentation(host); break;
    case ActionCode::ShowInfoText: ShowBookInfoText(host); break;
    case ActionCode::RelativePage: RelativePage(host, a); break;
    case ActionCode::GoToPageId: {
        int n = -1;
        if (host.FindPage(a.Param, n)) host.GoToPage(n, true);
        break;
    }
    case ActionCode::PageSequence: PageSequence(host, a); break;
    case ActionCode::Hide: if (TActionObject* t = host.FindObject(a.TargetId)) t->Hide(true, true); break;
    case ActionCode::Show: if (TActionObject* t = host.FindObject(a.TargetId)) t->Show(true, false); break;
    case ActionCode::SwitchRuntimeFile:
        if (!SwitchRuntimeFile(host, a)) return;
        break;
    case ActionCode::RecordStep: RecordStep(host, a); break;
    case ActionCode::PreviousPage:
        if (host.PreviousPage() >= 0) host.GoToPage(host.PreviousPage(), true);
        break;
    case ActionCode::Search: host.OpenSearchDialog((a.SearchOptions & kSearchKeywordIndex) != 0, a); break;
    case ActionCode::Minimise: host.MinimiseMainFrame(); break;
    case ActionCode::SoundOff:
        host.StopSounds();
        host.SetSoundOff(true);
        break;
    case ActionCode::SoundOn: host.SetSoundOff(false); break;
    // This code carries its message in the folder fields: Folder2 is the text, Folder1 the
    // caption.
    case ActionCode::Message: Message(host, a.Folder2, a.Folder1); break;
    case ActionCode::RecordStepDelay: SetAutoStepDelay(host, a.Param); break;
    case ActionCode::NotImplemented: Message(host, "Diese Funktion ist noch nicht implementiert!", host.AppTitle()); break;
    default:
        // A code nobody registered does nothing here but still reaches the repeat step and the key
        // removal.
        if (a.Code > 0 && a.Code <= ActionCode::Last && !IsBodiless(a.Code)) {
            auto it = Handlers().find(a.Code);
            if (it != Handlers().end()) it->second(host, a, key, repeatAllowed);
        }
        break;
    }

    if ((a.Flags & kActionRepeat) && repeatAllowed) {
        // Looked up again because the action just run may have removed its own key; then there is
        // no repeat.
        if (const TActionStruct* found = FindKeyedAction(host, key)) {
            // Queued once more on its own; the delay is the one this run started with.
            const int32_t delay = a.RepeatDelay;
            QueueActionList(host.Keys(), std::span<const TActionStruct* const>(&found, 1), host.BookSenderId(),
                            TNextKeyRule::Unchained, [&host, delay](int32_t newKey, const TActionStruct&) {
                                host.PostToBook(BookEvent::ActionDue, newKey, 0, delay, kRepeatLifeTime);
                            });
        }
    }
    // Comes after the repeat step, since found points to the action held under this key.
    if (repeatAllowed) RemoveActionKey(host, key);
}
