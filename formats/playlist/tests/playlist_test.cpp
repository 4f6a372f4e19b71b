// List files, play lists, recent files and the helpers.
#include <gtest/gtest.h>

#include <QMenu>
#include <QUrl>

#include "TestEnv.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "playlist/PlayList.h"
#include "store/Registry.h"
#include "sys/MessageBox.h"

namespace {

// A fresh folder, in Windows form, with the given files (name -> content).
std::string Folder(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const auto dir = testenv::MakeDir(name);
    // WriteFile takes a path relative to the test root with forward slashes, so the folder name
    // goes in front of each file name.
    for (const auto& [f, c] : files) testenv::WriteFile(name + "/" + f, c);
    // The Windows form is what the lists store and compare, so a test can append "\\song.mp3" and
    // use the result as an expected path.
    return plat::ToWindowsPath(dir);
}

// Takes the paths in list order, which lets a whole list be compared with one vector. Works for a
// PlayList and for its Source() as well.
std::vector<std::string> Paths(const FileList& l) {
    std::vector<std::string> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(l.Item(i)->Path);
    return r;
}

}  // namespace

TEST(PlayLists, BaseDirRoundTripTagsAndNames) {
    const std::string dir = Folder("base", {{"song.mp3", "x"}, {"b.wav", "y"}, {"cover.bmp", "z"}});
    // A tag belongs to the entry above it, so the "#a" before the first path has nowhere to go and
    // is dropped. Tags and %base_dir% match in either case, blank lines are skipped, and the first
    // "#n" wins: the late one leaves "Meine Liste" in place.
    plat::WriteFileAtomic(dir + "\\list.lst",
                          "#a before any entry\r\n#n Meine Liste\r\n%base_dir%\\song.mp3\r\n#A Erstes Lied\r\n"
                          "#f 0.5\r\n#i %BASE_DIR%\\cover.bmp\r\n\r\n   \t\r\n" + dir + "\\b.wav\r\n#f -2\r\n#n late\r\n");
    FileList l;
    EXPECT_EQ(l.LoadFromFile(dir + "\\list.lst", false, false), 2);
    ASSERT_EQ(Paths(l), (std::vector<std::string>{dir + "\\song.mp3", dir + "\\b.wav"}));
    EXPECT_EQ(l.Name, "Meine Liste");
    EXPECT_EQ(l.Item(0)->Name, "Erstes Lied");
    EXPECT_FLOAT_EQ(l.Item(0)->Factor, 0.5f);
    EXPECT_EQ(l.Item(0)->IPath, dir + "\\cover.bmp");
    EXPECT_FLOAT_EQ(l.Item(1)->Factor, 1.0f);  // a negative factor is not taken
    EXPECT_EQ(l.ItemText(0), "1. Erstes Lied");
    // With true the file name is shown even though the entry has a name of its own; entry 1 has no
    // name and shows its file name either way.
    EXPECT_EQ(l.ItemText(0, true), "1. song.mp3");
    EXPECT_EQ(l.ItemText(1), "2. b.wav");
    // An index past the end gives no text at all, not an empty one.
    EXPECT_FALSE(l.ItemText(2));

    ASSERT_TRUE(l.SaveToFile(dir + "\\again.lst"));
    const auto text = plat::ReadWholeFile(dir + "\\again.lst");
    ASSERT_TRUE(text);
    // Saving puts the tags in a fixed order: "#i" now comes before "#f", the reverse of the
    // source. The placeholder is written in capitals, a blank line closes each entry, and the
    // factor 1.0 of b.wav is left out.
    EXPECT_EQ(*text, "#n Meine Liste\r\n%BASE_DIR%\\song.mp3\r\n#a Erstes Lied\r\n#i %BASE_DIR%\\cover.bmp\r\n"
                     "#f 0.5\r\n\r\n%BASE_DIR%\\b.wav\r\n\r\n");
    FileList back;
    back.LoadFromFile(dir + "\\again.lst", false, false);
    EXPECT_EQ(Paths(back), Paths(l));
    // Without Relative the folder is written out in full, so the saved text holds the real path of
    // song.mp3 instead of the placeholder.
    l.Relative = false;
    ASSERT_TRUE(l.SaveToFile(dir + "\\abs.lst"));
    EXPECT_NE(plat::ReadWholeFile(dir + "\\abs.lst")->find(dir + "\\song.mp3"), std::string::npos);
}

TEST(PlayLists, NestingDepthCyclesAndSiblings) {
    plat::MessageBoxResponder boxes;
    // A list that includes itself: eight levels, then the message once.
    const std::string dir = Folder("cycle", {{"a.wav", "x"}});
    plat::WriteFileAtomic(dir + "\\self.lst", "%BASE_DIR%\\a.wav\r\n%BASE_DIR%\\self.lst\r\n");
    FileList l;
    // The outer list and its eight nested loads each add a.wav once before going deeper: 1 + 8 = 9
    // entries.
    EXPECT_EQ(l.LoadFromFile(dir + "\\self.lst", false, true), 9);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, "List recursion error");
    EXPECT_EQ(boxes.Calls()[0].text,
              "The maximum level of list recursion has been exceeded. Check to make sure your list does not contain a "
              "cycle.");
    EXPECT_EQ(boxes.Calls()[0].flags & plat::MB_ICONMASK, plat::MB_ICONWARNING);
    // The depth has to be back at zero after the refusal, or the next load into this list would
    // start part of the way to the limit.
    EXPECT_EQ(l.Depth, 0);

    // Nine sibling lists in one list all load.
    std::string top;
    std::vector<std::pair<std::string, std::string>> files;
    // Nine lists are one more than the eight levels allowed. If the depth were not lowered after
    // each sibling, the last one would be refused as a cycle.
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        files.push_back({"s" + n + ".wav", n});
        files.push_back({"l" + n + ".m3u", "%BASE_DIR%\\s" + n + ".wav\r\n"});
        top += "%BASE_DIR%\\l" + n + ".m3u\r\n";
    }
    files.push_back({"top.txt", top});
    const std::string sib = Folder("siblings", files);
    // The recursion message from above is still recorded; clearing it lets the checks below count
    // from zero.
    boxes.Clear();
    FileList s;
    EXPECT_EQ(s.LoadFromFile(sib + "\\top.txt", false, true), 9);
    EXPECT_TRUE(boxes.Calls().empty());
    // Not nested: list files are entries like any other.
    EXPECT_EQ(s.LoadFromFile(sib + "\\top.txt", false, false), 9);
    // The second load replaced the nine .wav entries of the first; had it appended, index 8 would
    // still be s8.wav.
    EXPECT_EQ(s.Item(8)->Path, sib + "\\l8.m3u");
    EXPECT_EQ(s.LoadFromFile(sib + "\\none.txt", false, true), 0);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, "Error opening playlist");
    // The message names the file by its native path, although the load was given the Windows form.
    const std::string none = (testenv::Root() / "siblings" / "none.txt").string();
    EXPECT_EQ(boxes.Calls()[0].text, "Unable to open the playlist \"" + none + "\".");

    // A play list built from a file list expands the lists and keeps the source.
    FileList src;
    src.CheckExists = false;
    src.Append(sib + "\\l3.m3u");
    src.Append(sib + "\\s0.wav");
    PlayList p;
    p.BuildFrom(src);
    // The content of l3.m3u takes the place of the list itself, so s3.wav stays ahead of s0.wav.
    EXPECT_EQ(Paths(p), (std::vector<std::string>{sib + "\\s3.wav", sib + "\\s0.wav"}));
    ASSERT_TRUE(p.Source());
    EXPECT_EQ(Paths(*p.Source()), Paths(src));
    // A play list loads only nested.
    EXPECT_EQ(p.LoadFromFile(sib + "\\top.txt", true, false), 0);
}

TEST(PlayLists, CapRejectedFilesAndCdTracks) {
    plat::MessageBoxResponder boxes;
    std::string big;
    // 1100 lines are 77 more than the 1023 entries a list holds.
    for (int i = 0; i < 1100; ++i) big += "C:\\CD\\Track" + std::to_string(i) + ".CDA\r\n";
    const std::string dir = Folder("cap", {{"ok.wav", "x"}, {"big.lst", big}});
    FileList l;
    EXPECT_EQ(l.LoadFromFile(dir + "\\big.lst", false, false), 1023);  // missing .CDA files are kept
    // A full list refuses both ways of adding, and it does so without a message.
    EXPECT_FALSE(l.Append("C:\\more.wav"));
    EXPECT_FALSE(l.InsertFile("C:\\more.wav", 0));
    EXPECT_TRUE(boxes.Calls().empty());

    // A missing file: the warning; No turns further warnings off.
    plat::WriteFileAtomic(dir + "\\bad.lst", dir + "\\gone1.wav\r\n" + dir + "\\gone2.wav\r\n%BASE_DIR%\\ok.wav\r\n");
    // The answer must be queued before the load, because the box comes up while the list is being
    // read.
    boxes.Answer({plat::IDNO});
    FileList b;
    // gone1.wav raises the box, the No clears Warn, gone2.wav is then dropped silently, and only
    // ok.wav is added.
    EXPECT_EQ(b.LoadFromFile(dir + "\\bad.lst", false, false), 1);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Invalid file in playlist : \"" + (testenv::Root() / "cap" / "gone1.wav").string() +
                                         "\". File will not be added.\nContinue to warn? ");
    EXPECT_EQ(boxes.Calls()[0].caption, "Warning");
    EXPECT_FALSE(b.Warn);
    // Play lists do not check.
    PlayList p;
    p.LoadFromFile(dir + "\\bad.lst", false, true);
    // Both missing files are kept here, next to ok.wav.
    EXPECT_EQ(p.Count(), 3);
}

TEST(PlayLists, EditingKeepsTheCurrentIndex) {
    PlayList p;
    // Position -1 means the end of the list.
    for (const char* f : {"C:\\a.wav", "C:\\b.wav", "C:\\c.wav", "C:\\d.wav"}) p.InsertFile(f, -1);
    p.SetCurrent(2);
    p.InsertFile("C:\\x.wav", 1);  // before the current: it moves down
    EXPECT_EQ(p.Current(), 3);
    EXPECT_EQ(p.Item(3)->Path, "C:\\c.wav");
    // Removing an entry before the current one moves the index back, so it still points at c.wav.
    p.RemoveAt(0);
    EXPECT_EQ(p.Current(), 2);
    p.Item(0)->Marked = true;
    p.Item(1)->Marked = true;
    // x.wav and b.wav both lie before the current entry, so its index drops by two, from 2 to 0.
    EXPECT_EQ(p.RemoveMarked(), 2);
    EXPECT_EQ(p.Current(), 0);
    EXPECT_EQ(Paths(p), (std::vector<std::string>{"C:\\c.wav", "C:\\d.wav"}));
    // Names are compared without regard to case; an index past the end, as in the next call, is
    // refused.
    EXPECT_EQ(p.RemoveByName("C:\\D.WAV"), 1);
    EXPECT_FALSE(p.RemoveAt(5));

    FileList l;
    for (const char* f : {"C:\\1", "C:\\2", "C:\\3", "C:\\4"}) l.InsertFile(f, -1);
    // The move calls work on Selected, while RemoveMarked above works on Marked. The two selected
    // entries move as a block, and "1" ends up below them.
    l.Item(1)->Selected = l.Item(2)->Selected = true;
    EXPECT_TRUE(l.MoveMarkedUp());
    EXPECT_EQ(Paths(l), (std::vector<std::string>{"C:\\2", "C:\\3", "C:\\1", "C:\\4"}));
    EXPECT_FALSE(l.MoveMarkedUp());  // at the edge: selections cleared
    EXPECT_FALSE(l.Item(0)->Selected);
    // After the two moves up, index 2 is "1"; moving it down swaps it with "4".
    l.Item(2)->Selected = true;
    EXPECT_TRUE(l.MoveMarkedDown());
    EXPECT_EQ(Paths(l), (std::vector<std::string>{"C:\\2", "C:\\3", "C:\\4", "C:\\1"}));
    l.Shuffle();
    // The order after a shuffle is random, so only the count can be checked.
    EXPECT_EQ(l.Count(), 4);

    // A selection text: a folder and names, or full paths.
    const char sel[] = "C:\\MUSIK\0a.wav\0b.wav\0\0";
    FileList s;
    EXPECT_EQ(s.AddFiles(sel, sizeof sel, true, 0, -1), 2);
    EXPECT_EQ(Paths(s), (std::vector<std::string>{"C:\\MUSIK\\a.wav", "C:\\MUSIK\\b.wav"}));
    const char full[] = "C:\\x.wav\0\0";
    // The last argument is the insert position: 0 puts x.wav in front of the two entries already
    // there. The result counts just the files added by this call.
    EXPECT_EQ(s.AddFiles(full, sizeof full, false, 0, 0), 1);
    EXPECT_EQ(s.Item(0)->Path, "C:\\x.wav");
}

TEST(PlayLists, RecentFilesInTheRegistryAndMenu) {
    // Entries left by another test would otherwise be loaded and upset the counts.
    plat::Registry::ResetDefault();
    RecentFileList r(4, false);
    r.Load();
    EXPECT_EQ(r.Used(), 0);
    // The value for a slot exists even though no file is in use yet.
    EXPECT_TRUE(plat::Registry::Default().GetString(plat::HKey::CurrentUser, "Software\\QMV\\MP3\\Recent Files", "File 3"));
    for (const char* f : {"C:\\a.mp3", "C:\\b.mp3", "C:\\c.mp3"}) r.Add(f);
    // The match ignores case, and the entry takes over the new spelling.
    r.Add("c:\\A.MP3");  // already there: to the top, no growth
    EXPECT_EQ(r.Used(), 3);
    EXPECT_EQ(r.Entry(0), "c:\\A.MP3");
    EXPECT_EQ(r.Entry(1), "C:\\c.mp3");
    EXPECT_EQ(r.Entry(2), "C:\\b.mp3");
    r.Add("C:\\d.mp3");
    // The order before this call is d, A, c, b; b.mp3 drops out and c.mp3 becomes the last.
    r.Add("C:\\e.mp3");  // full: the oldest falls off
    EXPECT_EQ(r.Used(), 4);
    EXPECT_EQ(r.Entry(3), "C:\\c.mp3");
    EXPECT_TRUE(r.Remove("C:\\D.mp3"));
    EXPECT_FALSE(r.Remove("C:\\none.mp3"));
    EXPECT_EQ(r.Used(), 3);
    r.Save();
    RecentFileList again(4, false);
    again.Load();
    EXPECT_EQ(again.Used(), 3);
    EXPECT_EQ(again.Entry(0), "C:\\e.mp3");

    QMenu menu;
    // An action carrying a recent-file id counts as an old entry, so UpdateMenu removes it: three
    // actions remain, not four.
    QAction* stray = menu.addAction("old");
    stray->setData(RecentFileList::kFileMenuId);
    again.UpdateMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 3);
    // The ampersand makes the position number the key that picks the entry in the menu.
    EXPECT_EQ(menu.actions()[0]->text(), "&1 C:\\e.mp3");
    EXPECT_EQ(menu.actions()[2]->data().toInt(), 16002);
    again.Add("C:\\f.mp3");
    // Updating again replaces the three earlier actions, giving four and not seven.
    again.UpdateMenu(&menu);
    EXPECT_EQ(menu.actions().size(), 4);
    RecentFileList lists(2, true);
    EXPECT_EQ(lists.KeyName(), "Software\\QMV\\MP3\\Recent Lists");
}

TEST(PlayLists, Helpers) {
    struct Time {
        uint64_t ms;
        const char* text;
    };
    // 247000 ms are 247 s, or 4 * 60 + 7. Part seconds are cut off, so 59999 stays at 59. Minutes
    // have at least three digits and grow when needed. The ull matters: 60000 * 123456 does not
    // fit in 32 bits.
    for (const Time& t : {Time{247000, "004:07"}, Time{0, "000:00"}, Time{59999, "000:59"},
                          Time{60000ull * 1000 + 5000, "1000:05"}, Time{60000ull * 123456, "123456:00"}})
        EXPECT_EQ(FormatMinutesSeconds(t.ms), t.text) << t.ms;
    std::string d, n;
    EXPECT_EQ(TrackNumberFromName("D:\\Track07.cda", &d, &n), 7);
    // The first text is the track number without its leading zero, the second the number of the
    // following track.
    EXPECT_EQ(d, "7");
    EXPECT_EQ(n, "8");
    // Both output texts may be null.
    EXPECT_EQ(TrackNumberFromName("TRACK12.CDA", nullptr, nullptr), 12);
    EXPECT_EQ(TrackNumberFromName("x.cda", &d, &n), 0);
    for (const char* yes : {"a.TXT", "b.lst", "c.M3u"}) EXPECT_TRUE(IsListFileName(yes)) << yes;
    // An extension alone is not enough: ".lst" has no name before the dot.
    for (const char* no : {".lst", "a.mp3", "lst"}) EXPECT_FALSE(IsListFileName(no)) << no;
    EXPECT_EQ(NumberToText(255, 16), "ff");
    EXPECT_EQ(NumberToText(-12, 10), "-12");
    EXPECT_EQ(TextToNumber("42x"), 42);
    std::string multi;
    AppendToMultiString(multi, "eins");
    AppendToMultiString(multi, "zwei");
    // Each text ends in a null and one more closes the list: 5 + 5 + 1 = 11 bytes. The second
    // append has to write over the closing null of the first. The length is given because the
    // literal contains nulls.
    EXPECT_EQ(multi, std::string("eins\0zwei\0\0", 11));
    EXPECT_TRUE(InMultiString(multi, "ZWEI"));
    EXPECT_FALSE(InMultiString(multi, "drei"));
    EXPECT_EQ(FileNamePart("C:\\A\\b.wav"), "b.wav");
    EXPECT_TRUE(IsBlankLine(" \t"));
    EXPECT_FALSE(IsBlankLine(" x"));

    const auto dir = testenv::MakeDir("drop");
    char buf[512];
    const QList<QUrl> urls{QUrl::fromLocalFile(QString::fromStdString((dir / "a.wav").string())),
                           QUrl("https://example.invalid/x"), QUrl::fromLocalFile(QString::fromStdString((dir / "b.lst").string()))};
    // The web address is not a local file and is passed over, so two of the three are stored, one
    // null after each.
    EXPECT_EQ(CollectDroppedFiles(buf, sizeof buf, urls), 2);
    const std::string first(buf);
    EXPECT_EQ(first, plat::ToWindowsPath(dir / "a.wav"));
    EXPECT_EQ(std::string(buf + first.size() + 1), plat::ToWindowsPath(dir / "b.lst"));
    char tiny[8];
    // When not even the first path fits, nothing is stored in part: the buffer holds an empty
    // text.
    EXPECT_EQ(CollectDroppedFiles(tiny, sizeof tiny, urls), 0);
    EXPECT_EQ(tiny[0], 0);

    plat::MessageBoxResponder boxes;
    ShowMCIError(nullptr, 275, "MP3");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_FALSE(boxes.Calls()[0].text.empty());
    EXPECT_EQ(boxes.Calls()[0].caption, "MP3");
    EXPECT_FALSE(LaunchFile("C:\\none.wav", nullptr, "", "C:\\no\\such\\program.exe"));
}
