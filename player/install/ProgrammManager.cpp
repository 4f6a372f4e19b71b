/*
 * Turns a group name and a list of items into bracketed command strings for the platform's
 * program-group service, and shows failures in message boxes. Constructing the manager registers
 * it as the current one, connects and waits; items are then queued, CreateGroup sends them, and
 * the destructor disconnects. Names, commands and icons pass through GroupField first, and one bad
 * field keeps the whole string from being sent. The current manager pointer gives the free error
 * functions their caption.
 */
#include "install/ProgrammManager.h"

#include "desktop/ProgramGroups.h"
#include "foundation/FailureText.h"
#include "sys/EventLoop.h"
#include "sys/MessageBox.h"

TProgrammManager* CurrentProgramManager = nullptr;

namespace {
std::string Caption() { return CurrentProgramManager ? CurrentProgramManager->Title() : std::string("DDEML"); }
}  // namespace

std::string DdeErrorText(uint32_t code) {
    static const char* const texts[] = {
        "Fehler: DMLERR_ADVACKTIMEOUT",
        "Fehler: DMLERR_BUSY\t",
        "Fehler: DMLERR_DATAACKTIMEOUT ",
        "Fehler: DMLERR_DLL_NOT_INITIALIZED\t",
        "Fehler: DMLERR_DLL_USAGE",
        "Fehler: DMLERR_EXECACKTIMEOUT",
        "Fehler: DMLERR_INVALIDPARAMETER",
        "Fehler: DMLERR_LOW_MEMORY",
        "Fehler: DMLERR_MEMORY_ERROR",
        "Fehler: DMLERR_NOTPROCESSED",
        "Fehler: DMLERR_NO_CONV_ESTABLISHED",
        "Fehler: DMLERR_POKEACKTIMEOUT",
        "Fehler: DMLERR_POSTMSG_FAILED",
        "Fehler: DMLERR_REENTRANCY",
        "Fehler: DMLERR_SERVER_DIED",
        "Fehler: DMLERR_SYS_ERROR",
        "Fehler: DMLERR_UNADVACKTIMEOUT",
        "Fehler: DMLERR_UNFOUND_QUEUE_ID",
    };
    // The table follows the code order without gaps, so the offset from 0x4000 is the index:
    // 0x4006 gives entry 6, DMLERR_INVALIDPARAMETER, and 0x4011 the last of the 18.
    if (code >= 0x4000 && code <= 0x4011) return texts[code - 0x4000];
    return "Unbekannter DDE-Fehler";
}

void ShowDdeError(uint32_t code) {
    plat::MessageBox(nullptr, DdeErrorText(code), Caption(), plat::MB_OK | plat::MB_ICONINFORMATION);
}

// A menu file that could not be written is named with its cause.
void ShowDdeError() {
    const plat::ProgramGroupService& service = plat::ProgramGroups();
    if (service.FailedCode() == 0) {
        ShowDdeError(service.LastError());
        return;
    }
    plat::MessageBox(nullptr,
                     FailureMessage(DdeErrorText(service.LastError()), ShownNativePath(service.FailedFile()),
                                    CauseText(service.FailedCode())),
                     Caption(), plat::MB_OK | plat::MB_ICONINFORMATION);
}

bool GroupField(const std::string& text, std::string& out) {
    // The first quote after the opening one must be the last character. "a b" in quotes passes
    // unchanged, while a lone quote or a third one inside falls through to the refusal below.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
        text.find('"', 1) == text.size() - 1) {
        out = text;
    } else if (text.find('"') != std::string::npos) {
        return false;
    } else {
        out = text.find_first_of(",()[] ") == std::string::npos ? text : '"' + text + '"';
    }
    // Unsigned, so that bytes from 0x80 up, such as a Windows-1252 umlaut, do not count as
    // negative and get refused as control characters.
    for (unsigned char c : out)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

TProgrammManager::TProgrammManager(const std::string& title) : title_(title) {
    items_.reserve(11);
    CurrentProgramManager = this;
    if (!plat::ProgramGroups().Connect()) {
        plat::MessageBox(nullptr,
                         "Konnte Konversation nicht starten. Stellen Sie sicher, dassder Programmanager "
                         "verf\xFCgbar ist.",
                         title_, plat::MB_OK | plat::MB_ICONERROR);
        connected_ = false;
        return;
    }
    plat::ModalHold hold;
    // The condition is never true, so the wait lasts its full 2000 ms; a failed connection has
    // returned before it.
    plat::WaitUntil([] { return false; }, 2000);
}

TProgrammManager::~TProgrammManager() {
    CurrentProgramManager = nullptr;
    if (connected_) plat::ProgramGroups().Disconnect();
}

bool TProgrammManager::AddItem(const TProgManItem& item) {
    items_.push_back(item);
    return true;
}

void TProgrammManager::Send(const std::string& commands, bool valid) {
    if (!valid) {
        // An invalid string never reaches the service, so the code is given here instead of being
        // read from the service's last error.
        ShowDdeError(plat::DMLERR_INVALIDPARAMETER);
        return;
    }
    if (!plat::ProgramGroups().Execute(commands)) ShowDdeError();
}

void TProgrammManager::CreateGroup() {
    std::string group, field;
    bool valid = GroupField(GroupName, group);
    command_ = "[CreateGroup(" + group + ")]";
    for (const TProgManItem& item : items_) {
        command_ += "[AddItem(";
        // GroupField stands left of the && so that it still runs after an earlier failure; the
        // other way round, field would keep the previous item's text.
        valid = GroupField(item.Command, field) && valid;
        command_ += field + ",";
        valid = GroupField(item.Title, field) && valid;
        command_ += field;
        if (!item.Icon.empty()) {
            valid = GroupField(item.Icon, field) && valid;
            command_ += "," + field;
        }
        command_ += ")]";
    }
    Send(command_, valid);
    showCommand_ += "[ShowGroup(" + group + ",1)]";
    Send(showCommand_, GroupField(GroupName, group));
}

void TProgrammManager::DeleteGroup() {
    if (!connected_) return;
    std::string group;
    const bool valid = GroupField(GroupName, group);
    Send("[CreateGroup(" + group + ")][DeleteGroup(" + group + ")]", valid);
}

uint32_t TProgrammManager::CallBack(uint32_t type) {
    if (type == 0x8002)
        plat::MessageBox(nullptr, "Kritischer DDE-Fehler!", Caption(), plat::MB_OK | plat::MB_ICONINFORMATION);
    return 0;
}
