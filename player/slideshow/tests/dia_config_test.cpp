// The configuration dialog driven through its controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "controls/DialogSupport.h"
#include "slideshow/DiaConfig.h"
#include "testing/UserInput.h"

namespace {

// The options belong to the fixture and outlive each dialog, which works on them by reference. A
// test can therefore look at them after a dialog has closed, or open a second dialog on the same
// values.
class DiaConfig : public ::testing::Test {
protected:
    void SetUp() override { RegisterDiaStrings(); }
    void Add(const std::string& path, const std::string& header = {}) {
        options.Pictures.push_back(std::make_unique<TDiaFileInfo>(path));
        options.Pictures.back()->HeaderText = header;
    }
    template <class T>
    T* Ctl(TDiaConfigDialog& d, int id) {
        // A missing control is reported with its id. An ASSERT is not possible here, because it
        // returns without a value.
        T* c = FindControl<T>(&d, id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    std::string Shown(TDiaConfigDialog& d, int id) { return Ctl<QComboBox>(d, id)->currentText().toStdString(); }
    TDiaOption options;
};

TEST_F(DiaConfig, ShowsTheDefaults) {
    TDiaConfigDialog d(nullptr, options);
    EXPECT_EQ(d.windowTitle().toStdString(), "Diashow konfigurieren");
    EXPECT_EQ(Ctl<QComboBox>(d, IDC_DIA_TRANSITION)->currentIndex(), 0);
    EXPECT_EQ(Ctl<QComboBox>(d, IDC_DIA_TRANSITION)->count(), 24);
    // The literal is split because the "b" after \x9C is a hex digit and would be read as part of
    // the escape.
    EXPECT_EQ(Shown(d, IDC_DIA_TRANSITION), "Kein \xC3\x9C" "bergang");
    // The options hold milliseconds and the edits show seconds: 2000 appears as "2", 10000 as
    // "10".
    EXPECT_EQ(Ctl<QLineEdit>(d, IDC_DIA_TRANSITION_TIME)->text().toStdString(), "2");
    EXPECT_EQ(Ctl<QLineEdit>(d, IDC_DIA_PAGE_TIME)->text().toStdString(), "10");
    EXPECT_TRUE(Ctl<QCheckBox>(d, IDC_DIA_ENDLESS)->isChecked());
    EXPECT_EQ(Ctl<QCheckBox>(d, IDC_DIA_ENDLESS)->text().toStdString(), "Endlosmodus");
    EXPECT_EQ(Shown(d, IDC_DIA_PCD_RESOLUTION), "512x768");
    EXPECT_EQ(Shown(d, IDC_DIA_PCD_DEPTH), "True Color");
    EXPECT_FALSE(Ctl<QCheckBox>(d, IDC_DIA_BK_SOUND_ON)->isChecked());
    EXPECT_EQ(Shown(d, IDC_DIA_HEADER_ALIGN), "zentriert");
    EXPECT_EQ(Shown(d, IDC_DIA_FOOTER_ALIGN), "zentriert");
    EXPECT_EQ(Shown(d, IDC_DIA_NEXT_KEY), "Linke Maustaste");
    EXPECT_EQ(Shown(d, IDC_DIA_CANCEL_KEY), "ESCAPE");
    EXPECT_EQ(Shown(d, IDC_DIA_PREV_KEY), "Rechte Maustaste");
    // The dialog has not been shown, so isVisible would be false for every control; isVisibleTo
    // tells whether the button would appear with it.
    EXPECT_FALSE(Ctl<QPushButton>(d, IDHELP_CTL)->isVisibleTo(&d));
    // Typing stops at 8 characters.
    auto* time = Ctl<QLineEdit>(d, IDC_DIA_TRANSITION_TIME);
    // With everything selected, the inserted digits replace the "2" instead of joining it.
    time->selectAll();
    time->insert("123456789");
    EXPECT_EQ(time->text().toStdString(), "12345678");
    // No picture: the picture controls are off.
    for (int id : {IDC_DIA_DELETE, IDC_DIA_PIC_SOUND_ON, IDC_DIA_PIC_SOUND, IDC_DIA_UP, IDC_DIA_DOWN, IDC_DIA_PIC_HEADER, IDC_DIA_PIC_HEADER_FONT, IDC_DIA_PIC_HEADER_ALIGN, IDC_DIA_PIC_FOOTER, IDC_DIA_PIC_FOOTER_FONT, IDC_DIA_PIC_FOOTER_ALIGN})
        EXPECT_FALSE(Ctl<QWidget>(d, id)->isEnabled()) << id;
}

TEST_F(DiaConfig, TimesAreReadAndShownInSecondsWithOneDecimal) {
    // Comma and point both separate decimals, and digits after the third are dropped: "1,2345"
    // gives 1234. Negative or unreadable text gives 0. Large values stop at 2147483 whole seconds,
    // the most whose milliseconds fit a signed 32-bit number, so "2147483,9" loses its fraction as
    // well.
    const std::pair<const char*, uint32_t> read[] = {
        {"2,5", 2500}, {"0.8", 800}, {"1,25", 1250}, {"1,2345", 1234}, {"3,", 3000}, {"1500", 1500000},
        {"-5", 0}, {"-0,5", 0}, {"abc", 0}, {"", 0}, {"+3", 3000}, {"99999999", 2147483000u},
        {"2147483,9", 2147483000u}, {" 7", 7000},
    };
    for (auto [text, ms] : read) EXPECT_EQ(DiaSecondsToMs(text), ms) << text;
    // Shown rounded to tenths, with no decimal when the tenth is 0: 1550 becomes "1,6" and 40
    // becomes "0".
    const std::pair<uint32_t, const char*> shown[] = {
        {2000, "2"}, {10000, "10"}, {800, "0,8"}, {1500, "1,5"}, {1550, "1,6"}, {40, "0"}, {0, "0"},
        {2147483000u, "2147483"},
    };
    for (auto [ms, text] : shown) EXPECT_EQ(DiaMsToSecondsText(ms), text) << ms;

    TDiaConfigDialog d(nullptr, options);
    Ctl<QLineEdit>(d, IDC_DIA_TRANSITION_TIME)->setText("2,5");
    // Plain digits are seconds too, not milliseconds: 1500 becomes 1500000.
    Ctl<QLineEdit>(d, IDC_DIA_PAGE_TIME)->setText("1500");
    Ctl<QCheckBox>(d, IDC_DIA_ENDLESS)->setChecked(false);
    Ctl<QComboBox>(d, IDC_DIA_TRANSITION)->setCurrentIndex(7);
    Ctl<QComboBox>(d, IDC_DIA_NEXT_KEY)->setCurrentIndex(11);
    Ctl<QComboBox>(d, IDC_DIA_PCD_RESOLUTION)->setCurrentIndex(0);
    Ctl<QPushButton>(d, IDOK_CTL)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(options.TransitionTime, 2500u);
    EXPECT_EQ(options.PageTime, 1500000u);
    EXPECT_EQ(options.Endless, 0);
    EXPECT_EQ(options.Transition, 7);
    EXPECT_EQ(options.NextKey, 11);
    // The resolution is stored counting from 1, so list index 0 is stored as 1. Transition and key
    // are stored as the index itself.
    EXPECT_EQ(options.PcdResolution, 1);
}

// The shown text is not enough to restore a time: 1550 appears as "1,6", which would read back as
// 1600, and 4294967295 lies above the parser's upper limit. An untouched edit must therefore leave
// the stored number as it was.
TEST_F(DiaConfig, TimesTheUserLeavesAloneComeBackUnchanged) {
    // Also the times whose text is longer than the edits' limit of 8.
    const std::pair<uint32_t, const char*> cases[] = {{1500, "1,5"}, {800, "0,8"}, {1550, "1,6"}, {2000, "2"},
                                                      {1234567890u, "1234567,9"}, {4294967295u, "4294967,3"}};
    for (auto [ms, text] : cases) {
        options.TransitionTime = ms;
        options.PageTime = ms;
        TDiaConfigDialog d(nullptr, options);
        EXPECT_EQ(Ctl<QLineEdit>(d, IDC_DIA_TRANSITION_TIME)->text().toStdString(), text);
        EXPECT_EQ(Ctl<QLineEdit>(d, IDC_DIA_PAGE_TIME)->text().toStdString(), text);
        Ctl<QPushButton>(d, IDOK_CTL)->click();
        EXPECT_EQ(options.TransitionTime, ms);
        EXPECT_EQ(options.PageTime, ms);
    }
}

TEST_F(DiaConfig, MovesSwapWholeEntriesAndStopAtTheEnds) {
    Add("a", "A");
    Add("b", "B");
    // Only the first entry has a sound, so the checks below show that it moves along with path and
    // caption.
    options.Pictures[0]->Sound = "a.wav";
    TDiaConfigDialog d(nullptr, options);
    auto* list = Ctl<QListWidget>(d, IDC_DIA_PICTURES);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_FALSE(Ctl<QPushButton>(d, IDC_DIA_UP)->isEnabled());
    // Called directly, because clicking a disabled button does nothing. The limit has to hold in
    // Move itself.
    d.Move(-1);
    EXPECT_EQ(options.Pictures[0]->Path, "a");
    Ctl<QPushButton>(d, IDC_DIA_DOWN)->click();
    EXPECT_EQ(options.Pictures[1]->Path, "a");
    EXPECT_EQ(options.Pictures[1]->HeaderText, "A");
    EXPECT_EQ(options.Pictures[1]->Sound, "a.wav");
    EXPECT_EQ(list->item(1)->text().toStdString(), "a");
    // The selection follows the moved entry, so its own caption stays in the edits.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(Ctl<QLineEdit>(d, IDC_DIA_PIC_HEADER)->text().toStdString(), "A");
    EXPECT_FALSE(Ctl<QPushButton>(d, IDC_DIA_DOWN)->isEnabled());
    d.Move(1);
    EXPECT_EQ(options.Pictures[1]->Path, "a");
}

TEST_F(DiaConfig, DeletingTheOnlyPictureDisablesThePictureControls) {
    Add("a");
    TDiaConfigDialog d(nullptr, options);
    // The dialog selects the first picture on opening, so the controls start enabled and the
    // deletion is what turns them off.
    EXPECT_TRUE(Ctl<QWidget>(d, IDC_DIA_PIC_HEADER)->isEnabled());
    Ctl<QPushButton>(d, IDC_DIA_DELETE)->click();
    EXPECT_TRUE(options.Pictures.empty());
    EXPECT_EQ(Ctl<QListWidget>(d, IDC_DIA_PICTURES)->count(), 0);
    for (int id : {IDC_DIA_DELETE, IDC_DIA_PIC_SOUND_ON, IDC_DIA_PIC_SOUND, IDC_DIA_UP, IDC_DIA_DOWN, IDC_DIA_PIC_HEADER, IDC_DIA_PIC_HEADER_FONT, IDC_DIA_PIC_HEADER_ALIGN, IDC_DIA_PIC_FOOTER, IDC_DIA_PIC_FOOTER_FONT, IDC_DIA_PIC_FOOTER_ALIGN})
        EXPECT_FALSE(Ctl<QWidget>(d, id)->isEnabled()) << id;
}

TEST_F(DiaConfig, CaptionsAreStoredOnlyBySelectionOrFinish) {
    Add("a");
    Add("b");
    {
        // Neither another selection nor OK happens before the dialog is rejected, so both the
        // picture's caption and the global one are lost.
        TDiaConfigDialog d(nullptr, options);
        Ctl<QLineEdit>(d, IDC_DIA_PIC_HEADER)->setText("verloren");
        Ctl<QLineEdit>(d, IDC_DIA_HEADER)->setText("global");
        d.reject();
    }
    EXPECT_EQ(options.Pictures[0]->HeaderText, "");
    EXPECT_EQ(options.HeaderText, "Diashow Modul Version 1.0");
    {
        TDiaConfigDialog d(nullptr, options);
        Ctl<QLineEdit>(d, IDC_DIA_PIC_HEADER)->setText("bleibt");
        Ctl<QComboBox>(d, IDC_DIA_PIC_HEADER_ALIGN)->setCurrentIndex(2);
        d.show();
        // Choosing row 1 stores the edits into the picture shown until then, row 0. Rejecting
        // afterwards does not take that back, since the options have already been changed.
        testenv::ClickRow(Ctl<QListWidget>(d, IDC_DIA_PICTURES), 1);
        d.reject();
    }
    EXPECT_EQ(options.Pictures[0]->HeaderText, "bleibt");
    EXPECT_EQ(options.Pictures[0]->HeaderAlign, 2);
    // Choosing the shown picture again stores its values too.
    {
        TDiaConfigDialog d(nullptr, options);
        d.show();
        Ctl<QLineEdit>(d, IDC_DIA_PIC_HEADER)->setText("auch");
        // Row 0 is already current, so no change of row takes place; the click alone has to store
        // the caption.
        testenv::ClickRow(Ctl<QListWidget>(d, IDC_DIA_PICTURES), 0);
        d.reject();
    }
    EXPECT_EQ(options.Pictures[0]->HeaderText, "auch");
}

// A letter typed into a closed drop-down list selects the next entry that
// begins with it; letters typed at once are searches of their own.
TEST_F(DiaConfig, TypedLettersSelectTheNextEntry) {
    TDiaConfigDialog d(nullptr, options);
    d.show();
    auto* next = Ctl<QComboBox>(d, IDC_DIA_NEXT_KEY);
    EXPECT_EQ(Shown(d, IDC_DIA_NEXT_KEY), "Linke Maustaste");
    testenv::Key(next, Qt::Key_E, "e");
    EXPECT_EQ(Shown(d, IDC_DIA_NEXT_KEY), "ESCAPE");
    // Typed right after the "e": a search that collected letters would look for "er" here and not
    // reach this entry.
    testenv::Key(next, Qt::Key_R, "r");
    EXPECT_EQ(Shown(d, IDC_DIA_NEXT_KEY), "Rechte Maustaste");
    testenv::Key(next, Qt::Key_E, "e");
    EXPECT_EQ(Shown(d, IDC_DIA_NEXT_KEY), "ESCAPE") << "round to the first";
}

// A text put into an edit shows from its start, as an edit control shows it,
// not scrolled to its end.
TEST_F(DiaConfig, EditsShowTheirTextsFromTheStart) {
    // Setting a text leaves a QLineEdit's cursor at the end, so the dialog has to move it back for
    // each edit.
    const std::string longText(80, 'x');
    Add("a", longText);
    options.HeaderText = options.FooterText = longText;
    TDiaConfigDialog d(nullptr, options);
    d.show();
    for (int id : {IDC_DIA_HEADER, IDC_DIA_FOOTER, IDC_DIA_PIC_HEADER, IDC_DIA_TRANSITION_TIME, IDC_DIA_PAGE_TIME})
        EXPECT_EQ(Ctl<QLineEdit>(d, id)->cursorPosition(), 0) << id;
}

// Enter on a push button that has the focus clicks that button; elsewhere it is "Beenden".
TEST_F(DiaConfig, EnterOnAFocusedButtonClicksIt) {
    Add("a");
    Add("b");
    TDiaConfigDialog d(nullptr, options);
    d.show();
    testenv::Key(Ctl<QPushButton>(d, IDC_DIA_DELETE), Qt::Key_Return);
    EXPECT_EQ(options.Pictures.size(), 1u);
    // 0 is also the value of Rejected, so the visibility check below is what proves the dialog is
    // still open.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.isVisible());
    testenv::Key(Ctl<QLineEdit>(d, IDC_DIA_PIC_HEADER), Qt::Key_Return);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST_F(DiaConfig, InsertKeepsCaseAndDuplicates) {
    Add("c:\\bilder\\a.jpg");
    TDiaConfigDialog d(nullptr, options);
    // The first path differs from the existing entry only in case. It is still appended, with its
    // own spelling, and the selection stays on row 0.
    d.InsertPaths({"C:\\Bilder\\A.JPG", "C:\\Bilder\\B.jpg"});
    ASSERT_EQ(options.Pictures.size(), 3u);
    EXPECT_EQ(options.Pictures[1]->Path, "C:\\Bilder\\A.JPG");
    EXPECT_EQ(Ctl<QListWidget>(d, IDC_DIA_PICTURES)->count(), 3);
    EXPECT_EQ(Ctl<QListWidget>(d, IDC_DIA_PICTURES)->currentRow(), 0);
}

TEST_F(DiaConfig, BackgroundSoundTurnsThePictureSoundOff) {
    Add("a");
    TDiaConfigDialog d(nullptr, options);
    EXPECT_TRUE(Ctl<QWidget>(d, IDC_DIA_PIC_SOUND_ON)->isEnabled());
    // Clicked twice to see the picture's sound box go off and come back on.
    Ctl<QCheckBox>(d, IDC_DIA_BK_SOUND_ON)->click();
    EXPECT_FALSE(Ctl<QWidget>(d, IDC_DIA_PIC_SOUND_ON)->isEnabled());
    Ctl<QCheckBox>(d, IDC_DIA_BK_SOUND_ON)->click();
    EXPECT_TRUE(Ctl<QWidget>(d, IDC_DIA_PIC_SOUND_ON)->isEnabled());
}

TEST_F(DiaConfig, TestButtonRunsTheShowAndKeepsTheDialog) {
    Add("a");
    TDiaConfigDialog d(nullptr, options);
    Ctl<QLineEdit>(d, IDC_DIA_PAGE_TIME)->setText("4");
    int shows = 0;
    // Answers the dialog that the test button opens, so the show ends at once and is counted.
    ScopedDialogDriver driver([&](QDialog&) {
        ++shows;
        return int(QDialog::Accepted);
    });
    Ctl<QPushButton>(d, IDC_DIA_TEST)->click();
    EXPECT_EQ(shows, 1);
    // The edits are stored before the show runs, so it uses the new time although the
    // configuration was never accepted.
    EXPECT_EQ(options.PageTime, 4000u);
    EXPECT_EQ(d.result(), 0);
}

}  // namespace
