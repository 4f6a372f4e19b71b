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
#include "media/mci/TMCI.h"
#include "pictureactions/PictureActions.h"

namespace {

// What PlayerServicesComplete writes, and its answer.
std::pair<bool, std::string> Report() {
    std::FILE* f = std::tmpfile();
    const bool complete = PlayerServicesComplete(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    std::fclose(f);
    return {complete, text};
}

TEST(PlayerStartUp, FillsEverySlotThePlayerNeeds) {
    InstallPlayerServices();
    EXPECT_EQ(EmptyPlayerSlots(), std::vector<std::string>{});
    EXPECT_EQ(Report(), (std::pair<bool, std::string>{true, ""}));
}

// Each kind of table: a slot is emptied, named on the one line, and filled again.
TEST(PlayerStartUp, NamesAnEmptiedSlot) {
    InstallPlayerServices();
    struct Case {
        const char* name;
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
             return [] { RegisterDatabase(); };
         }},
        {"SetPictureLoader cannotOpen", [] {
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
        EXPECT_EQ(EmptyPlayerSlots(), std::vector<std::string>{c.name});
        const auto [complete, text] = Report();
        EXPECT_FALSE(complete) << c.name;
        EXPECT_EQ(text, std::string("QMVRUN: empty after start-up: ") + c.name + "\n");
        refill();
        EXPECT_TRUE(EmptyPlayerSlots().empty()) << c.name;
    }
    // Two at once: both on the one line.
    auto saved = PlayerServices().UpdateMediaBars;
    PlayerServices().UpdateMediaBars = nullptr;
    UnregisterActionCode(ActionCode::Unzip);
    EXPECT_EQ(Report().second,
              "QMVRUN: empty after start-up: PlayerServices().UpdateMediaBars, RegisterActionCode(15)\n");
    PlayerServices().UpdateMediaBars = saved;
    RegisterProgramActions();
}

}  // namespace
