// The book's timed work: its dispatcher, page changes and page building,
// loading another runtime file, database record moves.
#include <QCoreApplication>
#include <algorithm>
#include <optional>

#include "core/ActionCode.h"
#include "core/ActionQueue.h"
#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/ObjectKind.h"
#include "core/RecordView.h"
#include "core/ModalHold.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "sys/Clock.h"
#include "sys/Trace.h"

namespace {
constexpr int32_t kLifeTime = 600000;
constexpr int32_t kForever = 0x7FFFFFFF;

// Without the service hook an action has no effect, yet the caller still treats it as run.
void Execute(TBookStruct& book, const TActionStruct& action, int32_t key) {
    if (PlayerServices().ExecuteAction) PlayerServices().ExecuteAction(book, action, key);
}
}  // namespace

void TBookStruct::Post(int32_t kind, int32_t delay, int32_t lifeTime, int32_t p1, int32_t p2, uint32_t object,
                       uint32_t sender) {
    // Before StartEngine has run, messages are dropped silently. Negative parameters survive the
    // cast: -1 is turned back into -1 by HandleMessage.
    if (!TimeManager) return;
    TSysTimeManagerMsg msg;
    msg.Receiver = this;
    msg.Kind = kind;
    msg.Delay = delay;
    msg.LifeTime = lifeTime;
    msg.Param1 = uint32_t(p1);
    msg.Param2 = uint32_t(p2);
    msg.Object = object;
    msg.Sender = sender;
    TimeManager->Post(msg);
}

void TBookStruct::StartEngine() {
    // A second call keeps the manager and the messages waiting in it.
    if (TimeManager) return;
    TimeManager = new TSysTimeManager;
    Timer = std::make_unique<TSystemTimer>(10, TimeManager, true);
}

bool TBookStruct::Load(const std::string& fileName, bool nativePath) {
    StartEngine();
    PageStartTime = plat::GetTickCount();
    RuntimePath() = fileName;
    if (PlayerServices().BookFileChanged) PlayerServices().BookFileChanged();
    OpenRuntimeFile(fileName, nativePath);
    if (Loaded) {
        // A book without pages gets one empty page, in memory only.
        if (PageTable.empty()) PageTable.push_back(TPagePointer{-1, 1});
        // Without a transition the page is built inside this call, unless page changes are being
        // held.
        GoToPage(0, false);
    }
    // One tick chain: building page 0 has posted it already.
    if (!TimeManager->HasKind(BookEvent::Tick)) Post(BookEvent::Tick, TickPeriod, kLifeTime);
    // The tick chain and the timer start even if the file did not load, so a later LoadFile finds
    // them at work.
    if (AutoTimer && Timer) Timer->Start();
    return Loaded;
}

// Changes to another book while the engine runs on. A true result can also mean that the request
// was put off, since a held load runs again later from the top, refusal test included.
bool TBookStruct::LoadFile(const std::string& fileName) {
    if (fileName.empty()) return false;
    // A file the book would refuse leaves the current book as it is.
    if (const TBookLoadError refusal = RuntimeFileRefusal(fileName, false); refusal != TBookLoadError::None) {
        LoadError = refusal;
        return false;
    }
    // The name is captured by value because the caller's string may be gone when the held request
    // runs.
    if (HoldPageRequest([this, fileName] { LoadFile(fileName); })) return true;
    ActionKeys().Clear();
    if (PlayerServices().EndTransition) PlayerServices().EndTransition();
    // Keys kept through a transition come once the next book takes them.
    PageChangeInput.reset();
    // The tick stays queued so that its chain goes on into the next book; everything else was
    // meant for the old one.
    if (TimeManager) TimeManager->RemoveAllExceptKind(BookEvent::Tick);
    {
        // The braces end this rebuild before the window is invalidated and before BuildPage,
        // reached through GoToPage, starts one of its own.
        TPageRebuild rebuild;
        if (PageManager) {
            // Page and global objects go before the new file replaces the data they were built
            // from.
            PageManager->ClearPage();
            PageManager->ClearGlobalObjects();
        }
        PageStartTime = plat::GetTickCount();
        RuntimePath() = fileName;
        if (PlayerServices().BookFileChanged) PlayerServices().BookFileChanged();
        OpenRuntimeFile(fileName, false);  // names from actions are Windows-form
    }
    if (OwnerWindow) OwnerWindow->InvalidatePage(false);
    if (Loaded) {
        if (PageTable.empty()) PageTable.push_back(TPagePointer{-1, 1});
        GoToPage(0, false);
    }
    return Loaded;
}

void TBookStruct::StartTransition() { Post(BookEvent::TransitionStart, 0, kLifeTime); }

// Leaves the current page and has page n built, either at once or after a transition driven by
// timed messages. False means only that n is out of range; true means the change was accepted, not
// that the page is already there.
bool TBookStruct::GoToPage(int n, bool withTransition, const TDbJumpRequest* jump) {
    if (n < 0 || n >= PageCount()) return false;
    if (PageChangesHeld()) {
        // The jump is copied because the caller's pointer may no longer be valid when the held
        // request runs.
        std::optional<TDbJumpRequest> kept;
        if (jump) kept = *jump;
        HoldPageRequest([this, n, withTransition, kept] { GoToPage(n, withTransition, kept ? &*kept : nullptr); });
        return true;
    }
    // Keys and closes that come while the media of the page stop and the
    // next one is built reach that page once it takes input.
    plat::InputHold input;
    if (PlayerServices().HideSearchDialogs) PlayerServices().HideSearchDialogs();
    ActionKeys().Clear();
    if (TimeManager) TimeManager->RemoveAllExceptKind(BookEvent::Tick);
    // Must follow the clearing of keys and messages, which would otherwise throw these actions
    // away. PageManager still holds the page being left, so its leave actions are the ones queued.
    if (withTransition) QueueLeaveActions();
    SetABPFlags();
    PagePainted() = false;
    if (PageManager) {
        PageManager->StopMedia(false, true);
        PageManager->Active = false;
    }
    if (PlayerServices().CloseToolTip) PlayerServices().CloseToolTip();
    // CurrentPage already names the new page while a transition runs, though the objects are still
    // those of the old page until BuildPage loads the record.
    PreviousPage = CurrentPage;
    CurrentPage = n;
    // The style read here is that of the page being left, so that page decides whether there is a
    // transition.
    if (withTransition && (Options.Flags & kOptTransitions) && PageManager && PageManager->PageInfo.Style.Transition) {
        // Kept in a member because it must outlast this call: the transition runs over later
        // messages, and BuildPage lets the hold go.
        if (!PageChangeInput) PageChangeInput = std::make_unique<plat::InputHold>();
        StartTransition();
    } else
        BuildPage(jump);
    return true;
}

// Loads the record of CurrentPage, places the database, sets what is visible, lets the window
// paint and only then starts timings, media and actions. GoToPage calls it directly, or the
// BuildPage message does after a transition.
void TBookStruct::BuildPage(const TDbJumpRequest* jump) {
    if (!PageManager) return;
    // A page change asked for while this one is built follows it; keys and
    // closes come once the page is active.
    plat::InputHold input;
    // Released only after the local hold exists, so there is no gap in which input could slip
    // through.
    PageChangeInput.reset();
    TPageChangeHold hold;
    // An optional, so that it can be ended midway, before the first paint, while the other two
    // holds last to the end of the function.
    std::optional<TPageRebuild> rebuild(std::in_place);
    LoadPageRecord(CurrentPage);
    // Loading the page records whether the page left had options of its own.
    const bool hadOptions = PreviousPageHadOptions();
    TObjectManager& page = *PageManager;

    int32_t jumpSub = 0, jumpEntry = 0;
    if (page.DBInfo.DbFlags & kDbBound) {
        // Trees that start on their first node move the database there, level by level.
        bool tree = false;
        for (const auto& o : page.Objects) {
            auto* view = dynamic_cast<TRecordView*>(o.get());
            if (o->Kind() != ObjectKind::NaviTree || (o->StyleFlags() & kStyleGlobalOwnData) || !view || !view->AutoSelectsFirst())
                continue;
            tree = true;
            // A tree rooted at subcategories gives 0 and -1, one rooted at entries 0 and 0, and
            // others -1 and -1, where -1 means that level is not set. With several such trees the
            // last one decides what RecordJump gets.
            jumpSub = view->IsSubcategoryRooted() || view->IsEntryRooted() ? 0 : -1;
            jumpEntry = view->IsEntryRooted() ? 0 : -1;
            // With a jump given, the database is not moved to the first record here; the trees
            // still select their first item.
            if (!jump) GoToDBRecord(0, jumpSub, jumpEntry, true);
            view->SelectFirstItem();
        }
        // Without such a tree the page starts on the first record of all three levels.
        if (!tree && !jump) GoToDBRecord(0, 0, 0, false);
    }
    PageStartTime = plat::GetTickCount();
    if (plat::TraceOn()) {
        int32_t id = 0;
        GetPageId(CurrentPage, id);
        plat::Trace("page " + std::to_string(CurrentPage + 1) + " id=" + std::to_string(id));
    }
    SetInitialVisibility();
    // A focused child of the old page has gone with it: the keyboard returns to the page.
    if (OwnerWindow) OwnerWindow->TakeFocusBack();

    // Window options: the page's own, or the book's again after a page that had its own.
    const bool bookAgain = hadOptions && !page.HasPageOptions;
    if ((page.HasPageOptions || bookAgain) && OwnerWindow)
        OwnerWindow->ApplyWindowOptions(bookAgain ? Options : page.PageOptions);
    // The page is whole: it paints and takes input again.
    rebuild.reset();
    // Also a page that keeps the frame's size gets the scroll bars of its own.
    if (OwnerWindow) OwnerWindow->StartPageScroll();
    if (OwnerWindow) OwnerWindow->InvalidatePage(false);

    // Set before the pump, which may already deliver the first paint. A handler run by the pump
    // may ask for another page; the hold puts that off, so page stays usable below.
    PagePainted() = true;
    if (OwnerWindow) OwnerWindow->PumpMessages();
    ScheduleObjectTimes();
    page.Active = true;

    if (page.DBInfo.DbFlags & kDbBound) {
        for (const auto& o : page.Objects)
            if (o->StyleFlags() & kStyleContentDriven) {
                // One message serves the whole page, hence the break at the first content-driven
                // object. Without jump or tree it carries 0 and 0.
                Post(BookEvent::RecordJump, 0, kLifeTime, jump ? jump->Subcategory : jumpSub, jump ? jump->Entry : jumpEntry);
                break;
            }
    }
    UpdateMediaBars();
    QueueEnterActions();
    ScheduleNextPage();
    // The tick may wait in the incoming queue when this runs inside a tick.
    if (TimeManager && !TimeManager->HasKind(BookEvent::Tick)) Post(BookEvent::Tick, TickPeriod, kLifeTime);
    if (PlayerServices().ShowSearchDialogs) PlayerServices().ShowSearchDialogs();
}

// Sets the state an object has before its timed messages arrive. An object that is not listed, not
// shown at start and has no first phase keeps the visibility it had.
void TBookStruct::SetInitialVisibility() {
    if (!PageManager) return;
    for (const auto& o : PageManager->Objects) {
        o->HiddenByList = false;
        int dummy = 0;
        const bool windowed = o->GetHandle() != 0;
        // The list of hidden objects wins over the timing flags, and HiddenByList makes
        // ScheduleObjectTimes skip the object, so no timing brings it back.
        if (PageManager->HiddenObjects.Find(o->Id(), dummy)) {
            if (windowed) o->Hide(false, false);
            o->Visible = false;
            o->HiddenByList = true;
        } else if (o->Info.Timing.Flags & kTimingShownAtStart) {
            if (windowed) o->Show(false, false);
            // Visible is set for objects without a window too, since Show and Hide are called here
            // only for those with a handle.
            o->Visible = true;
        } else if (int64_t(o->Info.Timing.TimeBase) * o->Info.Timing.Phase1 != 0) {
            // Time base 1000 and first phase 2 mean a start after 2000, so the object stays hidden
            // until its ShowObject message. The 64-bit product cannot overflow.
            if (windowed) o->Hide(false, false);
            o->Visible = false;
        }
    }
}

namespace {
// Phase sums times a time base can exceed 32 bits: 60000 * 40000 = 2400000000 becomes 2147483647
// instead of a negative delay.
int32_t Ms(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

void TBookStruct::ScheduleObjectTimes() {
    if (!PageManager) return;
    for (const auto& o : PageManager->Objects) {
        if (o->HiddenByList) continue;
        const TTimingInfo& t = o->Info.Timing;
        const uint32_t id = uint32_t(o->Id());
        if (t.Flags & kTimingShownAtStart) {
            int32_t delay = 0;
            if (o->StyleFlags() & kStylePlayMedia) {
                // A media object appears now, but its ShowObject message, whose handler starts the
                // media, comes 500 later. Objects shown at start get no HideObject message.
                o->Show(true, false);
                delay = 500;
            }
            Post(BookEvent::ShowObject, delay, kLifeTime, 0, 0, id);
        } else {
            // Time base 100 and phases 5, 20, 3 and 2: shown at 500 and hidden at 30 * 100 = 3000,
            // both counted from now.
            Post(BookEvent::ShowObject, Ms(int64_t(t.TimeBase) * t.Phase1), kLifeTime, 0, 0, id);
            if (!(t.Flags & kTimingNeverHidden))
                Post(BookEvent::HideObject, Ms(int64_t(t.TimeBase) * (int64_t(t.Phase1) + t.Phase2 + t.Phase3 + t.Phase4)), kLifeTime, 0,
                     0, id);
        }
    }
}

void TBookStruct::QueueActions(const std::array<TActionStruct, 4>& list) {
    QueueActionList(ActionKeys(), std::span<const TActionStruct>(list), kBookSenderId, TNextKeyRule::BySlot,
                    [this](int32_t key, const TActionStruct& action) {
                        // The message carries the key number, not a pointer, so one that outlives
                        // its key simply finds nothing when it falls due.
                        Post(BookEvent::ActionDue, action.StartDelay, kActionKeyLifeTime, key);
                    });
}

void TBookStruct::QueueEnterActions() {
    if (PageManager) QueueActions(PageManager->EnterActions);
}

void TBookStruct::QueueLeaveActions() {
    if (PageManager) QueueActions(PageManager->LeaveActions);
}

// Posts a single message for the end of this page's time: either the advance to the next page or
// the end of the presentation. Without auto-advance nothing is posted.
void TBookStruct::ScheduleNextPage() {
    if (!(Options.Flags & kOptAutoAdvance) || !PageManager) return;
    const TTimingInfo& t = PageManager->PageInfo.Timing;
    const int32_t delay = Ms(int64_t(t.TimeBase) * (int64_t(t.Phase1) + t.Phase2 + t.Phase3 + t.Phase4));
    int next = -1;
    bool end = false;
    if (Options.Flags & kOptPageSequence) {
        TLongArray& sequence = Options.PageSequence;
        // An index past the last item starts the sequence over at 0. SequenceIndex persists
        // between pages, so each call takes the next item.
        if (!sequence.IsValidIndex(SequenceIndex)) SequenceIndex = 0;
        if (sequence.IsValidIndex(SequenceIndex)) {
            FindPage(sequence.Items[size_t(SequenceIndex)], next);
            ++SequenceIndex;
        } else {
            end = true;
        }
    } else if (CurrentPage >= PageCount() - 1) {
        // Page 0 is used only when the presentation loops; otherwise end sends EndPresentation and
        // next is ignored.
        next = 0;
        end = true;
    } else {
        next = CurrentPage + 1;
    }
    const bool loop = (Options.Flags & (kOptAutoAdvance | kOptLoop)) == (kOptAutoAdvance | kOptLoop);
    // Both messages name the page that posted them, so HandleMessage can ignore one that arrives
    // after the page was left.
    if (end && !loop)
        Post(BookEvent::EndPresentation, delay, kLifeTime, CurrentPage);
    else
        Post(BookEvent::AutoAdvance, delay, kLifeTime, next, CurrentPage);
}

// The returned handle is what ABPFrame messages carry as Sender. The counter is shared with
// AddFLXInfo, so handles of the two lists do not collide until it wraps.
uint32_t TBookStruct::AddABPInfo(TObjectElement* object, std::function<void()> reload) {
    ABPInfo e;
    e.Object = object;
    e.Handle = NextAnimHandle++;
    e.Reload = std::move(reload);
    ABPList.push_back(std::move(e));
    return ABPList.back().Handle;
}

// Drops every entry of the object; frame messages still waiting for it then match no handle and do
// nothing.
void TBookStruct::RemoveABPInfo(TObjectElement* object) {
    std::erase_if(ABPList, [object](const ABPInfo& e) { return e.Object == object; });
}

// The result points into ABPList, so it should not be kept across AddABPInfo or RemoveABPInfo.
// Null when the object has no entry.
ABPInfo* TBookStruct::FindABPInfo(const TObjectElement* object) {
    for (ABPInfo& e : ABPList)
        if (e.Object == object) return &e;
    return nullptr;
}

uint32_t TBookStruct::AddFLXInfo(TObjectElement* object) {
    FLXList.push_back({object, NextAnimHandle++});
    return FLXList.back().Handle;
}

void TBookStruct::RemoveFLXInfo(TObjectElement* object) {
    std::erase_if(FLXList, [object](const FLXInfo& e) { return e.Object == object; });
}

// Marks all entries at once; GoToPage does this when a page is left and the Refresh message before
// the bitmaps are reloaded.
void TBookStruct::SetABPFlags() {
    for (ABPInfo& e : ABPList) e.Flag = 1;
}

void TBookStruct::UpdateMediaBars() {
    if (PlayerServices().UpdateMediaBars) PlayerServices().UpdateMediaBars(*this);
}

// Also false when there is no page manager or no database service, so the caller cannot tell this
// from a failed move.
bool TBookStruct::GoToDBRecord(int32_t category, int32_t subcategory, int32_t entry, bool levelOnly) {
    if (!PageManager || !DatabaseServices().GoToRecord) return false;
    return DatabaseServices().GoToRecord(*this, category, subcategory, entry, levelOnly);
}

void TBookStruct::NavigateDBRecord(const TSysTimeManagerMsg& msg) {
    // The range test needs the six Set and Step kinds to stay consecutive, 14 to 19; another kind
    // numbered between them would be passed to the database.
    if (msg.Kind < BookEvent::SetCategory || msg.Kind > BookEvent::StepEntry) return;
    if (!PageManager || !(PageManager->DBInfo.DbFlags & kDbBound) || !PageManager->KeyIndex) return;
    if (DatabaseServices().Navigate) DatabaseServices().Navigate(*this, msg);
}

void TBookStruct::RefreshAfterRestore() {
    if (OwnerWindow) OwnerWindow->InvalidatePage(false);
}

// Runs one due message. Kinds that break out of the switch also pass NavigateDBRecord, which picks
// out the record moves; those that return early skip it. Only a waiting action returns kMsgKeep.
int TBookStruct::HandleMessage(TSysTimeManager* manager, const TSysTimeManagerMsg& m) {
    // A copy, because handlers such as GoToPage clear the queue while the fields are still needed,
    // at the latest by NavigateDBRecord.
    const TSysTimeManagerMsg msg = m;
    if (!msg.Receiver) return kMsgDone;
    Manager = manager;
    const int32_t p1 = int32_t(msg.Param1);
    const int32_t p2 = int32_t(msg.Param2);

    switch (msg.Kind) {
    case BookEvent::Tick: {
        // The next tick is posted first, so the chain goes on whether or not there is a page and
        // whatever the rest does.
        Post(BookEvent::Tick, TickPeriod, kForever);
        if (!PageManager) break;
        TObjectManager& page = *PageManager;
        const int32_t before = page.RestTicks++;
        TPlayerServices& s = PlayerServices();
        // The count before the increment is tested: starting from 0, the fourth tick is the first
        // that can open a tool tip. The reset after opening starts the wait again.
        if (before >= 3 && !(s.ToolTipOpen && s.ToolTipOpen()) && page.HoverObjectId != -1) {
            TObjectElement* o = page.FindObject(page.HoverObjectId);
            if (o && (o->StyleFlags() & kStyleToolTip) && !(OwnerWindow && OwnerWindow->MainFrameMinimised())) {
                if (s.OpenToolTip) s.OpenToolTip(*this, *o, page.LastMousePoint);
                page.RestTicks = 0;
            }
        }
        break;
    }
    case BookEvent::Refresh: {
        SetABPFlags();
        // Reloading may add or drop entries: work on a copy of the callbacks.
        std::vector<std::function<void()>> reloads;
        for (const ABPInfo& e : ABPList)
            if (e.Reload && e.Object && e.Object->Kind() == ObjectKind::ABP) reloads.push_back(e.Reload);
        for (auto& r : reloads) r();
        RefreshAfterRestore();
        return kMsgDone;
    }
    case BookEvent::ABPFrame:
        for (const ABPInfo& e : ABPList)
            if (e.Handle == msg.Sender && e.Object) {
                // The loop is left right after the call, so it does not step on through a list
                // that NextFrame may have changed.
                e.Object->NextFrame();
                break;
            }
        return kMsgDone;
    case BookEvent::FLXFrame:
        for (const FLXInfo& e : FLXList)
            if (e.Handle == msg.Sender && e.Object) {
                e.Object->NextFrame();
                break;
            }
        return kMsgDone;
    case BookEvent::PlayEnded:
        // Removing the play action's key also releases an action that waits for it, since
        // ActionDue tests whether the previous key still exists.
        ActionKeys().RemoveActionKeyOf(int32_t(msg.Sender), ActionCode::Play);
        break;
    case BookEvent::ActionDue: {
        TActionStruct* action = ActionKeys().FindKeyedAction(p1);
        // The key may have been cleared after its message was posted.
        if (!action) break;
        // Puts the former due time back on every way out of this case, so an action run from
        // within another one does not leave its own time behind.
        struct DueScope {
            std::optional<uint32_t>& due;
            std::optional<uint32_t> saved;
            ~DueScope() { due = saved; }
        } dueScope{ActionDueTime, ActionDueTime};
        // The moment the action was meant to run, not the present one: stamp 10000 and delay 250
        // give 10250 however late the message is handled.
        ActionDueTime = msg.TimeStamp + uint32_t(msg.Delay);
        if (!action->WaitForPrevious) {
            Execute(*this, *action, p1);
            // Removed by number after the call: the action may have changed the page and so
            // cleared the list, which leaves action itself unusable here.
            ActionKeys().RemoveActionKey(p1);
            return kMsgDone;
        }
        TActionKeyStruct* key = ActionKeys().FindActionKey(p1);
        if (!key) break;
        // While the previous key is in the list, the message is kept to be tried again. Previous
        // key -1, the first of its list, never waits.
        if (key->PreviousKey != -1 && ActionKeys().FindKeyedAction(key->PreviousKey)) return kMsgKeep;
        Execute(*this, *action, p1);
        return kMsgDone;
    }
    case BookEvent::EndPresentation:
        if (p1 == CurrentPage) QuitPresentation(this);
        break;
    case BookEvent::GoToPage:
        // A request for the page already shown is ignored, so it is not built again.
        if (p1 != CurrentPage) GoToPage(p1, true);
        break;
    case BookEvent::AutoAdvance:
        if (p2 == CurrentPage) GoToPage(p1, true);
        break;
    case BookEvent::TransitionStart: {
        TPlayerServices& s = PlayerServices();
        if (s.EndTransition) s.EndTransition();
        // Stays -1 without a page or a transition service, and the page is then built directly. An
        // interval of 0 still counts as running.
        int32_t interval = -1;
        if (PageManager && s.StartTransition) {
            const TObjectInfo& info = PageManager->PageInfo;
            // The transition takes the last phase of the page being left: phase 10 and time base
            // 100 give 1000.
            interval = s.StartTransition(OwnerWindow ? OwnerWindow->Widget() : nullptr, info.Style.Transition,
                                         Ms(int64_t(info.Timing.Phase4) * info.Timing.TimeBase));
        }
        TransitionRunning = interval >= 0;
        TransitionInterval = interval;
        // Either way leads to BuildPage, directly or after the last step. That message gets the
        // unlimited life time, for if it expired the new page would not be built.
        if (TransitionRunning)
            Post(BookEvent::TransitionStep, interval, kLifeTime);
        else
            Post(BookEvent::BuildPage, 0, kForever);
        break;
    }
    case BookEvent::TransitionStep: {
        // A step that comes after the end is dropped without posting BuildPage, so the page is not
        // built twice.
        if (!TransitionRunning) return kMsgDone;
        TPlayerServices& s = PlayerServices();
        if (s.StepTransition && s.StepTransition()) {
            Post(BookEvent::TransitionStep, TransitionInterval, kLifeTime);
        } else {
            if (s.EndTransition) s.EndTransition();
            TransitionRunning = false;
            Post(BookEvent::BuildPage, 0, kForever);
        }
        break;
    }
    case BookEvent::ShowObject:
        // The object is looked up by identifier because the page may no longer hold it.
        if (PageManager)
            if (TObjectElement* o = PageManager->FindObject(int32_t(msg.Object))) {
                o->Show(true, false);
                PageManager->StartMedia(*o);
            }
        break;
    case BookEvent::HideObject:
        if (PageManager)
            if (TObjectElement* o = PageManager->FindObject(int32_t(msg.Object))) {
                // Media stop before the object is hidden, the reverse of ShowObject, which shows
                // the object before starting them.
                PageManager->StopObjectMedia(*o);
                o->Hide(false, true);
            }
        break;
    case BookEvent::BuildPage:
        BuildPage(nullptr);
        break;
    case BookEvent::RecordJump:
        // A -1 in either level asks for a level-only move, matching what BuildPage puts in for a
        // tree not rooted at that level.
        GoToDBRecord(0, p1, p2, p1 == -1 || p2 == -1);
        break;
    default:
        break;
    }
    NavigateDBRecord(msg);
    return kMsgDone;
}
