// The HTML window over a fake browser library resolved by name: creation,
// addresses, element rectangle, the action codes, and the no-library mode.
#include <gtest/gtest.h>

#include "core/ActionCode.h"
#include "core/ObjectKind.h"
#include "media/dxshow/tests/PageInputCheck.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QStyle>
#include <QWidget>
#include <map>
#include <set>
#include <sys/mman.h>

#include "actions/ActionExecutor.h"
#include "actions/tests/FakeHost.h"
#include "core/BookStruct.h"
#include "core/FileIO.h"
#include "core/ModalHold.h"
#include "core/ObjectManager.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "media/web/IEData.h"
#include "media/web/IEKinds.h"
#include "media/web/IELoader.h"
#include "media/web/IEObject.h"
#include "objects/DocumentHost.h"
#include "sys/Clock.h"
#include "TestEnv.h"
#include "web/IExp.h"

namespace {

// The library calls in the order they came. Tests compare whole lists, so an extra, missing or
// reordered call fails them just as a wrong argument does.
std::vector<std::string> g_calls;
// Results by entry name without the IEXP_ prefix. A name not set here counts as 1, which is
// success; setting "GoBack" to 0 makes that entry fail.
std::map<std::string, int32_t> g_results;
// The count comes first because operator[] on a missing name would insert a 0 and turn an unset
// entry into a failing one.
int32_t Result(const std::string& name) { return g_results.count(name) ? g_results[name] : 1; }
std::string Rect(const int32_t* r) {
    return std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," + std::to_string(r[3]);
}

// Element ids from 5 on.
int32_t g_nextElement = 5;

extern "C" {
// The first window of a test gets element 5, the next 6, and so on; the expected call texts rely
// on this order of creation.
int32_t FakeAddEle() {
    g_calls.push_back("add");
    return g_nextElement++;
}
// The style is logged in decimal, so kIEHostStyle 0x56000000 appears as 1442840576. The host
// pointer differs from run to run and is noted only as present or null.
int32_t FakeCreate(int32_t id, uint32_t style, const int32_t* r, void* host, int32_t obj) {
    g_calls.push_back("create " + std::to_string(id) + " " + std::to_string(style) + " " + Rect(r) + " " +
                      (host ? "host" : "null") + " " + std::to_string(obj));
    return 1;
}
// A null address is a valid request (the library's own choice), so it is logged as "(null)"
// instead of being built into a string, which would be undefined.
int32_t FakeNavigate(int32_t id, const char* a) {
    g_calls.push_back("navigate " + std::to_string(id) + " " + (a ? a : "(null)"));
    return Result("navigate");
}
int32_t FakeSetRect(int32_t, const int32_t* r) {
    g_calls.push_back("rect " + Rect(r));
    return 1;
}
int32_t FakeShow(int32_t, int32_t s) {
    g_calls.push_back("show " + std::to_string(s));
    return 1;
}
}

// The name serves both as the log text and as the key into g_results, so one spelling in a test
// both expects a call and sets its result.
#define FAKE_CALL(NAME)                                            \
    extern "C" int32_t Fake##NAME(int32_t id) {                    \
        g_calls.push_back(#NAME " " + std::to_string(id));          \
        return Result(#NAME);                                       \
    }
FAKE_CALL(DeleteEle)
FAKE_CALL(GoBack)
FAKE_CALL(GoForward)
FAKE_CALL(Stop)
FAKE_CALL(Refresh)
FAKE_CALL(GoHome)
FAKE_CALL(ViewFontsLargest)
FAKE_CALL(ViewFontsLarge)
FAKE_CALL(ViewFontsMedium)
FAKE_CALL(ViewFontsSmall)
FAKE_CALL(ViewFontsSmallest)

// A print into the caller's printer: noted, its end held until the test ends it.
struct FakePrintJob {
    // The job keeps the caller's context next to the callback, since done must get that same
    // pointer back when the test ends the print.
    QPrinter* printer;
    IExpPrintDone done;
    void* context;
};
std::vector<FakePrintJob> g_prints;
// Logged as "Print", not "PrintTo", to match the command's name. A zero result returns before the
// job is stored, so a refused print never gets its done call.
extern "C" int32_t FakePrintTo(int32_t id, void* printer, IExpPrintDone done, void* context) {
    g_calls.push_back("Print " + std::to_string(id));
    if (!Result("Print")) return 0;
    g_prints.push_back({static_cast<QPrinter*>(printer), done, context});
    return 1;
}

// A print that runs for g_printPolls more questions, or, for the elements in
// g_hung, never ends; each question notes whether the notice that the page
// prints is on the screen.
int g_printPolls = 0;
std::set<int32_t> g_hung;
// Finds the notice by its object name among the top-level widgets, so the tests need no access to
// the code that shows it.
bool NoticeShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "TPrintNotice" && w->isVisible()) return true;
    return false;
}
// With g_printPolls at 2 the answers are 1, 1, 0, which makes three questions in the log. A hung
// element answers 1 without using up the counter.
extern "C" int32_t FakePrinting(int32_t id) {
    g_calls.push_back("Printing " + std::to_string(id) + (NoticeShown() ? " notice" : ""));
    if (g_hung.count(id)) return 1;
    return g_printPolls > 0 ? (--g_printPolls, 1) : 0;
}

// A name outside the table gives null, as a library without that entry would. Tests wrap this
// function in a lambda to hide a single entry; those lambdas capture nothing, so they convert to a
// plain function pointer.
void* FakeResolve(const char* name) {
    static const std::map<std::string, void*> entries = {
        {"IEXP_AddEle", (void*)&FakeAddEle},           {"IEXP_Create", (void*)&FakeCreate},
        {"IEXP_Navigate2", (void*)&FakeNavigate},      {"IEXP_SetEleRect", (void*)&FakeSetRect},
        {"IEXP_ShowEle", (void*)&FakeShow},            {"IEXP_DeleteEle", (void*)&FakeDeleteEle},
        {"IEXP_GoBack", (void*)&FakeGoBack},           {"IEXP_GoForward", (void*)&FakeGoForward},
        {"IEXP_Stop", (void*)&FakeStop},               {"IEXP_Refresh", (void*)&FakeRefresh},
        {"IEXP_GoHome", (void*)&FakeGoHome},           {"IEXP_PrintTo", (void*)&FakePrintTo},
        {"IEXP_ViewFontsLargest", (void*)&FakeViewFontsLargest},
        {"IEXP_ViewFontsLarge", (void*)&FakeViewFontsLarge},
        {"IEXP_ViewFontsMedium", (void*)&FakeViewFontsMedium},
        {"IEXP_ViewFontsSmall", (void*)&FakeViewFontsSmall},
        {"IEXP_ViewFontsSmallest", (void*)&FakeViewFontsSmallest},
        {"IEXP_Printing", (void*)&FakePrinting},
    };
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second;
}

class Host : public TDocumentHost {
public:
    // The object registers itself for its own lifetime. As a fixture member it outlives the
    // elements that a test body creates.
    Host() { SetDocumentHost(this); }
    ~Host() override { SetDocumentHost(nullptr); }
    bool BookOpen() override { return true; }
    void ResolveMediaPath(std::string& p) override {
        if (p.rfind("X:\\", 0) == 0) p = "C:\\BOOK\\" + p.substr(3);
    }
    QWidget* PageWidget(TObjectWindow*) override { return &page; }
    QWidget page;
};

// Makes an element through the real factory, with id 4200 and a rectangle of 300 by 200 (310 - 10
// and 220 - 20). The default flags 0x1000 are those of a new TIEData, with neither scroll bar bit
// set.
std::unique_ptr<TIEObject> Make(const std::string& address, int32_t flags = 0x1000) {
    auto* d = new TIEData;
    d->Address = address;
    d->Flags = flags;
    TObjectInfo info;
    info.Header.Kind = ObjectKind::HTMLWindow;
    info.Header.Id = 4200;
    info.Geometry.Rect = {10, 20, 310, 220};
    return std::unique_ptr<TIEObject>(static_cast<TIEObject*>(CreateIEObject(nullptr, info, d)));
}

class IEWindow : public ::testing::Test {
protected:
    // The log, results and counters are globals shared by the tests, so each test resets them. The
    // resolver has to be in place before an element is made, because creation already calls the
    // library.
    void SetUp() override {
        RegisterIEKind();
        SetIExpResolver(FakeResolve);
        g_calls.clear();
        g_results.clear();
        g_printPolls = 0;
        g_prints.clear();
        g_hung.clear();
        g_nextElement = 5;
        // Prints go into a PDF file.
        plat::SetPrintOutputFile((testenv::MakeDir("ie_print") / "seite.pdf").string());
    }
    // Prints still open are ended as failed, so that each stored callback gets its end. A test
    // that has called done itself must clear g_prints first, or the job would be ended twice.
    void TearDown() override {
        for (const FakePrintJob& job : g_prints) job.done(job.context, 0, "ended");
        plat::SetPrintOutputFile("");
        SetIExpResolver(nullptr);
    }
    Host host;
};

TEST_F(IEWindow, CreationNavigationAndCleanUp) {
    // Taken from the style in use, so the expected rectangles hold whatever width its scroll bars
    // have.
    const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    auto o = Make("http://example.invalid/a.html");
    // The element is created with an empty rectangle, navigated, and only then given the size of
    // its host window. The rectangle starts at 0,0 because it is relative to that window, not to
    // the page.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"add", "create 5 1442840576 0,0,0,0 host 4200",
                                                  "navigate 5 http://example.invalid/a.html", "rect 0,0,300,200"}));
    EXPECT_EQ(o->ElementId(), 5);
    EXPECT_STREQ(o->GetName(), "HTML-Fenster");
    // Hidden scroll bars push the element out by their extents.
    o->GetIEData()->Flags = 0x1003;
    EXPECT_EQ(o->ElementRect(300, 200), (TRect{0, 0, 300 + sb, 200 + sb}));
    // Bit 0x2 alone adds the extent to the width, bit 0x1 alone to the height. ElementRect reads
    // the flags at each call, so changing them on the live element is enough.
    o->GetIEData()->Flags = 0x1002;
    EXPECT_EQ(o->ElementRect(300, 200), (TRect{0, 0, 300 + sb, 200}));
    o->GetIEData()->Flags = 0x1001;
    EXPECT_EQ(o->ElementRect(300, 200), (TRect{0, 0, 300, 200 + sb}));
    g_calls.clear();
    o.reset();
    // Destruction first asks whether the element still prints, then hides it, then deletes it.
    // Deleting it earlier would take the element away under a running print.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Printing 5", "show 0", "DeleteEle 5"}));

    // An empty address makes the element but does not navigate.
    g_calls.clear();
    auto e = Make("");
    // The three calls are add, create and rect; the navigate call between the last two is the one
    // left out.
    EXPECT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[2], "rect 0,0,300,200");
}

TEST_F(IEWindow, APrintFinishesBeforeItsWindowGoesAndBeforeThePlayerEnds) {
    // The window goes (a page change, the end): the wait shows the notice
    // until the element's print is done, then the element is deleted.
    auto o = Make("");
    g_calls.clear();
    g_printPolls = 2;
    o.reset();
    // The first question comes before the notice is up, so an element that does not print causes
    // no flicker. The two polls answer 1, the third question answers 0 and ends the wait.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Printing 5", "Printing 5 notice", "Printing 5 notice",
                                                 "show 0", "DeleteEle 5"}));
    EXPECT_FALSE(NoticeShown());

    // The print of every HTML window, before the player ends.
    auto w = Make("");
    g_calls.clear();
    g_printPolls = 2;
    EXPECT_TRUE(FinishWebPrints());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Printing 6", "Printing 6 notice", "Printing 6 notice"}));
    g_calls.clear();
    // The counter has run down to 0, so one question settles it and the notice stays away.
    EXPECT_TRUE(FinishWebPrints());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Printing 6"}));

    // Without the entry (an older library) nothing waits.
    SetIExpResolver([](const char* n) -> void* { return std::string(n) == "IEXP_Printing" ? nullptr : FakeResolve(n); });
    // The fake would still report a running print, but it cannot be reached without its entry; the
    // wait has to succeed at once.
    g_printPolls = 2;
    EXPECT_TRUE(FinishWebPrints());
    g_calls.clear();
    w.reset();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"show 0", "DeleteEle 6"}));
}

// A print the engine never finishes holds the player two minutes (its clock)
// from the moment the end, a page change or a book switch begins, for all the
// prints it waits for together; a print given up is never waited for again.
TEST_F(IEWindow, PrintsThatNeverEndShareOneDeadlineAndAreGivenUpOnce) {
    // The waits are measured on this clock, which starts at 1000 ms. Two minutes from there end at
    // 1000 + 120000 = 121000.
    plat::FakeClock clock(1000);
    clock.SetAutoAdvance(true);
    // The end: two windows print, then both go.
    auto a = Make(""), b = Make("");
    g_hung = {5, 6};
    // False reports that the wait gave up. Both elements, 5 and 6, hang, yet the clock shows one
    // period of two minutes, not two.
    EXPECT_FALSE(FinishWebPrints());
    EXPECT_EQ(clock.NowMs(), 121000u);
    EXPECT_FALSE(NoticeShown());
    a.reset();
    b.reset();
    EXPECT_EQ(clock.NowMs(), 121000u) << "the prints given up are not waited for again";

    // A page rebuilt (a page change, a book switch) takes down two windows
    // that print for ever, the first a second after the rebuild began.
    auto c = Make(""), d = Make("");
    g_hung = {7, 8};
    {
        // The deadline is set by the start of the rebuild at 121000, so it lies at 241000. The
        // first window goes at 122000 and still ends its wait at 241000, not 242000; the second
        // finds the time used up and waits no more.
        TPageRebuild rebuild;
        clock.Advance(1000);
        c.reset();
        EXPECT_EQ(clock.NowMs(), 241000u);
        d.reset();
        EXPECT_EQ(clock.NowMs(), 241000u) << "one deadline for the page's prints";
    }

    // The next page change has a deadline of its own.
    auto f = Make("");
    g_hung = {9};
    {
        // A new rebuild starts at 241000 and gets its full two minutes, ending at 361000. The
        // prints given up before do not shorten it.
        TPageRebuild rebuild;
        f.reset();
    }
    EXPECT_EQ(clock.NowMs(), 361000u);
}

// The PDF appears under its name only once the print has ended well; a
// print that fails leaves the earlier file.
TEST_F(IEWindow, PrintFileRenamedWhenWhole) {
    // The same folder name as in SetUp, so this is where the print output path points.
    const std::filesystem::path folder = testenv::MakeDir("ie_print");
    const std::filesystem::path pdf = folder / "seite.pdf";
    auto o = Make("");
    // A file that cannot be opened reads as "(none)", which lets a missing PDF be compared like
    // any other content.
    auto content = [](const std::filesystem::path& p) {
        QFile f(QString::fromStdString(p.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(none)");
    };
    auto files = [&] { return std::distance(std::filesystem::directory_iterator(folder), {}); };
    // A whole PDF as the engine ends one: its table where the trailer says.
    auto whole = [](const std::string& head) {
        return head + "\nxref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n" +
               std::to_string(head.size() + 1) + "\n%%EOF\n";
    };
    const std::string fresh = whole("%PDF-neu");
    // The good print has to come first: the failing one then has an earlier file that must
    // survive.
    for (bool ok : {true, false}) {
        g_prints.clear();
        ASSERT_TRUE(o->Print());
        ASSERT_EQ(g_prints.size(), 1u);
        // The printer writes to another name in the same folder, so the finished file can take its
        // final name by a rename without being copied.
        const QString temp = g_prints[0].printer->outputFileName();
        EXPECT_NE(temp.toStdString(), pdf.string());
        EXPECT_EQ(std::filesystem::path(temp.toStdString()).parent_path(), folder);
        {
            QFile f(temp);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The failing round also writes a complete PDF, so it is the reported result alone
            // that keeps the new content from replacing the old.
            f.write(ok ? fresh.c_str() : whole("%PDF-halb").c_str());
        }
        EXPECT_EQ(content(pdf), ok ? "(none)" : fresh) << "written in place";
        g_prints[0].done(g_prints[0].context, ok ? 1 : 0, ok ? nullptr : "ended");
        // This job has had its end; clearing the list keeps TearDown from calling done a second
        // time.
        g_prints.clear();
        EXPECT_EQ(content(pdf), fresh);
        EXPECT_FALSE(QFile::exists(temp));
        // One entry in the folder means that the temporary file is gone after a failure as well as
        // after a success.
        EXPECT_EQ(files(), 1);
    }
}

TEST_F(IEWindow, AddressRule) {
    struct Case {
        const char* content;
        std::string stored;   // the data's address
        std::string library;  // what the library gets
    };
    // Built with the player's own path mapping, so the expected URL follows the place where drive
    // C is mapped on this machine.
    const std::string fileUrl = "file://" + plat::ToNativePath("C:\\BOOK\\seite.html").string();
    const Case cases[] = {
        {"X:\\seite.html", "C:\\BOOK\\seite.html", fileUrl},
        {"http://x.invalid/X:\\a", "http://x.invalid/X:\\a", "http://x.invalid/X:\\a"},
        {"seiten\\b.html", "seiten\\b.html", "seiten\\b.html"},
    };
    auto o = Make("");
    for (const Case& c : cases) {
        g_calls.clear();
        // New content is resolved, stored and navigated to at once, with no new rectangle, so
        // exactly one call is logged. The data keeps the book's path form; the file URL is made
        // only for the library.
        o->SetContent(c.content);
        EXPECT_EQ(o->GetIEData()->Address, c.stored) << c.content;
        ASSERT_EQ(g_calls.size(), 1u) << c.content;
        EXPECT_EQ(g_calls[0], "navigate 5 " + c.library) << c.content;
        // Starts false so that the check below proves GetFile has set it.
        bool flag = false;
        std::string path;
        ASSERT_TRUE(o->GetFile(0, flag, path));
        EXPECT_TRUE(flag);
        EXPECT_EQ(path, c.stored);
    }
    std::string p = "X:\\r.htm";
    int32_t a = 0, b = 0;
    // Resolves the path handed in, not the element's own address, and reports -1 as there is no
    // range of frames.
    EXPECT_TRUE(o->GetFileRange(0, p, a, b));
    EXPECT_EQ(p, "C:\\BOOK\\r.htm");
    EXPECT_EQ(a, -1);
    EXPECT_EQ(o->GetFileCount(), 1);
}

TEST_F(IEWindow, CommandsByActionCode) {
    auto o = Make("");
    // Indexed by code - 59: code 59 is GoForward and code 70 is GoBack. The null entry is code 63,
    // which navigates with a null address instead of calling an entry of its own.
    const char* entries[] = {"GoForward",          "Stop",          "Refresh",          "GoHome",
                             nullptr,              "ViewFontsLargest", "ViewFontsLarge", "ViewFontsMedium",
                             "ViewFontsSmall",     "ViewFontsSmallest", "Print",         "GoBack"};
    for (int code = 59; code <= 70; ++code) {
        g_calls.clear();
        EXPECT_TRUE(RunIECommand(*o, code)) << code;
        const std::string want = entries[code - 59] ? std::string(entries[code - 59]) + " 5" : "navigate 5 (null)";
        EXPECT_EQ(g_calls, (std::vector<std::string>{want})) << code;
        // A zero result is a failure.
        g_results[entries[code - 59] ? entries[code - 59] : "navigate"] = 0;
        EXPECT_FALSE(RunIECommand(*o, code)) << code;
    }
    // Code 71 lies just past the last HTML window command and is refused.
    EXPECT_FALSE(RunIECommand(*o, 71));
}

TEST_F(IEWindow, MissingEntryFailsAndNoLibraryModeDoesNothing) {
    // One missing entry fails its own command only; the element is still created and its other
    // commands work.
    SetIExpResolver([](const char* n) -> void* { return std::string(n) == "IEXP_GoBack" ? nullptr : FakeResolve(n); });
    auto o = Make("");
    EXPECT_FALSE(o->GoBack());
    EXPECT_TRUE(o->GoForward());

    SetIExpResolver([](const char*) -> void* { return nullptr; });
    g_calls.clear();
    auto none = Make("http://x.invalid/");
    // The id keeps its initial -1 when no element could be added, and the commands then fail
    // without reaching the library.
    EXPECT_EQ(none->ElementId(), -1);
    for (int code = 59; code <= 70; ++code) EXPECT_FALSE(RunIECommand(*none, code)) << code;
    EXPECT_TRUE(g_calls.empty());
    // The host window exists even without the library, so the page still has a child widget to
    // place.
    ASSERT_TRUE(none->ChildWidget());
    none.reset();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(IEWindow, RecordRoundTrip) {
    TIEData d;
    EXPECT_EQ(d.Flags, 0x1000);
    d.Address = "X:\\start.html";
    d.Flags = 0x1003;
    d.Reserved[0] = 9;
    const int fd = memfd_create("rec", 0);
    TFile f(fd, true);
    d.Write(f);
    const int64_t end = f.Position();
    // Bytes behind the record show whether reading stops in the right place: a read that took too
    // much would leave the position past end.
    f.Write("tail", 4);
    f.Seek(0);
    TIEData r;
    r.Read(f);
    EXPECT_EQ(r.Address, "C:\\BOOK\\start.html");  // read through the resolver
    EXPECT_EQ(r.Flags, 0x1003);
    // The reserved bytes are carried through unchanged, so a record that uses them survives being
    // read and written again.
    EXPECT_EQ(r.Reserved[0], 9);
    EXPECT_EQ(f.Position(), end);
    TIEData c;
    c.Assign(&r);
    EXPECT_EQ(c.Address, r.Address);
    TPlaceholderData other;
    // Assigning from a record of another type resets to defaults, so the address copied just
    // before must be gone.
    c.Assign(&other);
    EXPECT_TRUE(c.Address.empty());
}

TEST_F(IEWindow, NoLibraryModeForwardsMouseToThePage) {
    SetIExpResolver([](const char*) -> void* { return nullptr; });
    auto o = Make("http://x.invalid/");
    ExpectClicksReachThePage(o->ChildWidget());
}

namespace {
// The executor's view of a page object backed by a real element.
struct ElementObject : FakeObject {
    // The kind comes from the real element, since the executor has to tell an HTML window from
    // other objects. The element is only borrowed and must outlive this object.
    explicit ElementObject(TObjectElement* e) : element(e) { kind = e->Kind(); }
    TObjectElement* Element() override { return element; }
    TObjectElement* element;
};
struct PageHost : FakeHost {
    std::map<int32_t, ElementObject*> elements;
    // Ids with a real element are answered first, the others by the plain fake: 4200 finds the
    // HTML window, 4300 a fake object of kind 2.
    TActionObject* FindObject(int32_t id) override {
        auto it = elements.find(id);
        return it == elements.end() ? FakeHost::FindObject(id) : it->second;
    }
};
}  // namespace

TEST_F(IEWindow, ExecutorRunsCodes59To70OnHtmlWindowsOnly) {
    auto o = Make("");
    ElementObject web(o.get());
    // This local host hides the fixture member of the same name, which stays registered as the
    // document host meanwhile.
    PageHost host;
    host.elements[4200] = &web;
    host.objects[4300].kind = 2;  // another kind: nothing
    TActionStruct a;
    // The enabled bit is set because a disabled action would not run, and the repeat bit is taken
    // out of the defaults.
    a.Flags = (kActionDefaultFlags | kActionEnabled) & ~kActionRepeat;
    for (int16_t code : {ActionCode::HtmlBack, ActionCode::HtmlForward, ActionCode::HtmlNavigate}) {
        g_calls.clear();
        a.Code = code;
        a.TargetId = 4200;
        ExecuteAction(host, a, -1);
        const std::string want = code == 70 ? "GoBack 5" : code == 59 ? "GoForward 5" : "navigate 5 (null)";
        EXPECT_EQ(g_calls, (std::vector<std::string>{want})) << code;
        g_calls.clear();
        // The same action aimed at another kind must reach neither the library nor the object
        // itself.
        a.TargetId = 4300;
        ExecuteAction(host, a, -1);
        EXPECT_TRUE(g_calls.empty()) << code;
        EXPECT_TRUE(host.objects[4300].calls.empty()) << code;
    }
}

}  // namespace
