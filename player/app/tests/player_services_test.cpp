// The player's services after its start-up: every slot filled, and an empty
// one named on one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "actions/ActionExecutor.h"
#include "actions/ProgramActions.h"
#include "app/PlayerStart.h"
#include "controls/DrawHelpers.h"
#include "core/BookStruct.h"
#include "core/DBaseInfo.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "core/PlayerServices.h"
#include "database/RecordMoves.h"
#include "dialogs/MediaFileDialog.h"
#include "fs/Path.h"
#include "images/PhotoCd.h"
#include "media/mci/TMCI.h"
#include "pictureactions/PictureActions.h"
#include "TestEnv.h"

namespace {

// What PlayerServicesComplete writes, and its answer.
std::pair<bool, std::string> Report() {
    // The temporary file vanishes with fclose. After the report is written the position stands at
    // the end, so without rewind the loop would read nothing.
    std::FILE* f = std::tmpfile();
    const bool complete = PlayerServicesComplete(f);
    std::rewind(f);
    std::string text;
    // c is an int so that a byte of 0xFF stays apart from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    std::fclose(f);
    return {complete, text};
}

TEST(PlayerStartUp, FillsEverySlotThePlayerNeeds) {
    InstallPlayerServices();
    EXPECT_EQ(EmptyPlayerSlots(), std::vector<std::string>{});
    // The text is checked besides the answer: with no empty slot, not even a blank line may be
    // written.
    EXPECT_EQ(Report(), (std::pair<bool, std::string>{true, ""}));
}

// A Photo CD pack of the three smallest steps (192, 384 and 768 pixels wide), neutral grey.
std::string PhotoCdPack() {
    // Each step takes 1.5 bytes per pixel, so the last ends the pack exactly at 196608 + 589824 =
    // 786432 bytes. The steps do not overlap: the first ends at 45056, before 47104, the second at
    // 194560, before 196608.
    std::string pack(196608 + 768 * 512 * 3 / 2, '\0');
    pack.replace(2048, 7, "PCD_IPI");
    const struct { size_t at; size_t w, h; } steps[] = {{8192, 192, 128}, {47104, 384, 256}, {196608, 768, 512}};
    // One pass writes two rows of brightness, 2w bytes, then a half-width row for each of the two
    // colour channels: 3w bytes for 2w pixels. For w = 192 that is 576 bytes, 64 times. 156 and
    // 137 are the zero levels of the Photo CD colour channels, hence the grey.
    for (const auto& s : steps)
        for (size_t pair = 0, at = s.at; pair < s.h / 2; ++pair, at += 3 * s.w)
            pack.replace(at, 3 * s.w, std::string(2 * s.w, char(100)) + std::string(s.w / 2, char(156)) + std::string(s.w / 2, char(137)));
    return pack;
}

// The loader the player installs: a picture record's or the preview's Photo CD step holds for
// its one load only, and the process-wide step and format are as before.
TEST(PlayerStartUp, PhotoCdSettingsHoldForOneLoad) {
    InstallPlayerServices();
    const std::string path = plat::ToWindowsPath(testenv::WriteFile("bild.pcd", PhotoCdPack()));
    // The end of the test compares with these same numbers, so a start from other values has to
    // stop it here.
    ASSERT_EQ(img::PcdResolution, 3);
    ASSERT_EQ(img::PcdFormat, 2);
    TPreviewWindow preview(nullptr);
    preview.SetFile(path);
    ASSERT_NE(preview.PictureDib(), nullptr);
    EXPECT_EQ(preview.PictureDib()->Width(), 384);  // step 1
    EXPECT_EQ(preview.PictureDib()->BitsPixel(), 24);  // format 2
    // Format 0 gives 8 bits per pixel, 2 and 3 give 24. The pack ends at step 2, so resolution 5
    // comes out as that largest one, 768 wide.
    const struct { int resolution, format, width, bits; } loads[] = {{0, 2, 192, 24}, {2, 0, 768, 8}, {5, 3, 768, 24}};
    for (const auto& l : loads) {
        auto dib = LoadDibWithPcdSettings(path, l.resolution, l.format);
        ASSERT_TRUE(dib) << l.resolution << "/" << l.format;
        EXPECT_EQ(dib->Width(), l.width) << l.resolution << "/" << l.format;
        EXPECT_EQ(dib->BitsPixel(), l.bits) << l.resolution << "/" << l.format;
    }
    EXPECT_EQ(img::PcdResolution, 3);
    EXPECT_EQ(img::PcdFormat, 2);
    EXPECT_EQ(LoadDibFromFile(path)->Width(), 768);  // the defaults: step 3, held down to 2
}

// Each kind of table: a slot is emptied, named on the one line, and filled again.
TEST(PlayerStartUp, NamesAnEmptiedSlot) {
    InstallPlayerServices();
    struct Case {
        const char* name;
        // Where a value is saved, the refill captures it by copy, since the local variable is gone
        // by the time the refill runs.
        std::function<std::function<void()>()> empty;  // empties the slot, answers how to fill it again
    } cases[] = {
        {"PlayerServices().MenuCommand", [] {
             auto saved = PlayerServices().MenuCommand;
             PlayerServices().MenuCommand = nullptr;
             return [saved] { PlayerServices().MenuCommand = saved; };
         }},
        {"PlayerServices().ExecuteAction", [] {
             auto saved = PlayerServices().ExecuteAction;
             PlayerServices().ExecuteAction = nullptr;
             return [saved] { PlayerServices().ExecuteAction = saved; };
         }},
        {"DatabaseServices().Navigate", [] {
             auto saved = DatabaseServices().Navigate;
             DatabaseServices().Navigate = nullptr;
             return [saved] { DatabaseServices().Navigate = saved; };
         }},
        {"SetDatabaseLoader", [] {
             SetDatabaseLoader(nullptr);
             // No loader was saved to be put back; registering the database again sets it.
             return [] { RegisterDatabase(); };
         }},
        {"SetPictureLoader cannotOpen", [] {
             // The loader is installed as a whole struct, so the other fields are copied along and
             // only cannotOpen is emptied.
             const TPictureLoader saved = InstalledPictureLoader();
             TPictureLoader emptied = saved;
             emptied.cannotOpen = nullptr;
             SetPictureLoader(emptied);
             return [saved] { SetPictureLoader(saved); };
         }},
        {"TMCI::UnreportedOpenError", [] {
             auto saved = TMCI::UnreportedOpenError;
             TMCI::UnreportedOpenError = nullptr;
             return [saved] { TMCI::UnreportedOpenError = saved; };
         }},
        {"PictureActionServices().ShowPicture", [] {
             auto saved = PictureActionServices().ShowPicture;
             PictureActionServices().ShowPicture = nullptr;
             return [saved] { PictureActionServices().ShowPicture = saved; };
         }},
        {"RegisterObjectFactory(6)", [] {
             // The report gives the kind by its number: Button is 6 here, DiaWindow 16 below.
             const TObjectFactory saved = GetObjectFactory(ObjectKind::Button);
             RegisterObjectFactory(ObjectKind::Button, nullptr);
             return [saved] { RegisterObjectFactory(ObjectKind::Button, saved); };
         }},
        {"RegisterDataFactory(16)", [] {
             const TDataFactory saved = GetDataFactory(ObjectKind::DiaWindow);
             RegisterDataFactory(ObjectKind::DiaWindow, nullptr);
             return [saved] { RegisterDataFactory(ObjectKind::DiaWindow, saved); };
         }},
        {"RegisterActionCode(13)", [] {
             UnregisterActionCode(ActionCode::StartProgram);
             return [] { RegisterProgramActions(); };
         }},
    };
    for (const Case& c : cases) {
        const std::function<void()> refill = c.empty();
        // Exactly one name is expected, so each case relies on the refill of the one before. The
        // checks are EXPECT because a failed ASSERT would return before refill() and leave the
        // slot empty for later tests.
        EXPECT_EQ(EmptyPlayerSlots(), std::vector<std::string>{c.name});
        const auto [complete, text] = Report();
        EXPECT_FALSE(complete) << c.name;
        EXPECT_EQ(text, std::string("QMVRUN: nach dem Start unbelegt: ") + c.name + "\n");
        refill();
        EXPECT_TRUE(EmptyPlayerSlots().empty()) << c.name;
    }
    // Two at once: both on the one line.
    auto saved = PlayerServices().UpdateMediaBars;
    PlayerServices().UpdateMediaBars = nullptr;
    UnregisterActionCode(ActionCode::Unzip);
    // The names are joined by a comma and a blank, the service slot before the action code.
    EXPECT_EQ(Report().second,
              "QMVRUN: nach dem Start unbelegt: PlayerServices().UpdateMediaBars, RegisterActionCode(15)\n");
    PlayerServices().UpdateMediaBars = saved;
    // Puts Unzip back; the same call refilled StartProgram above.
    RegisterProgramActions();
}

}  // namespace
