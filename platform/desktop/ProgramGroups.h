#pragma once
// The program-group service: takes the group command strings that the
// installer sends ([CreateGroup(..)][AddItem(..)][ShowGroup(..)][DeleteGroup(..)])
// and turns them into desktop menu entries: a .directory file and one .desktop
// file per item under $XDG_DATA_HOME, a menu file under $XDG_CONFIG_HOME.
// Tests install a RecordingProgramGroups.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The service's error codes (the values the installer's texts are keyed by).
enum : uint32_t {
    DMLERR_NO_ERROR = 0,
    DMLERR_ADVACKTIMEOUT = 0x4000,
    DMLERR_BUSY = 0x4001,
    DMLERR_DATAACKTIMEOUT = 0x4002,
    DMLERR_DLL_NOT_INITIALIZED = 0x4003,
    DMLERR_DLL_USAGE = 0x4004,
    DMLERR_EXECACKTIMEOUT = 0x4005,
    DMLERR_INVALIDPARAMETER = 0x4006,
    DMLERR_LOW_MEMORY = 0x4007,
    DMLERR_MEMORY_ERROR = 0x4008,
    DMLERR_NOTPROCESSED = 0x4009,
    DMLERR_NO_CONV_ESTABLISHED = 0x400A,
    DMLERR_POKEACKTIMEOUT = 0x400B,
    DMLERR_POSTMSG_FAILED = 0x400C,
    DMLERR_REENTRANCY = 0x400D,
    DMLERR_SERVER_DIED = 0x400E,
    DMLERR_SYS_ERROR = 0x400F,
    DMLERR_UNADVACKTIMEOUT = 0x4010,
    DMLERR_UNFOUND_QUEUE_ID = 0x4011,
};

class ProgramGroupService {
public:
    virtual ~ProgramGroupService() = default;
    // Starts a conversation; false (LastError set) when none can be had.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // Runs a command string (1252 bytes); false and LastError on failure.
    virtual bool Execute(std::string_view commands) = 0;
    virtual uint32_t LastError() const = 0;
    // After a failed Execute: the file that could not be written (native) and
    // the cause (errno); empty and 0 when no write failed.
    virtual std::filesystem::path FailedFile() const { return {}; }
    virtual int FailedCode() const { return 0; }
};

// The service in use: the desktop-menu one, or the fake a test installed.
ProgramGroupService& ProgramGroups();

// Writes the menu files.
class DesktopProgramGroups : public ProgramGroupService {
public:
    bool Connect() override;
    void Disconnect() override;
    bool Execute(std::string_view commands) override;
    uint32_t LastError() const override { return error_; }
    std::filesystem::path FailedFile() const override { return failedFile_; }
    int FailedCode() const override { return failedCode_; }

private:
    bool connected_ = false;
    uint32_t error_ = DMLERR_NO_ERROR;
    std::string group_;  // the group of the last CreateGroup
    std::filesystem::path failedFile_;
    int failedCode_ = 0;
};

struct GroupCommand {
    std::string Name;
    std::vector<std::string> Args;
};
// Parses "[Name(a,b)]..." (fields may be quoted). DMLERR_NO_ERROR or the
// code of the first fault: a quote inside a field or a control character
// gives DMLERR_INVALIDPARAMETER, anything else malformed DMLERR_NOTPROCESSED.
uint32_t ParseGroupCommands(std::string_view text, std::vector<GroupCommand>& out);

// A stable id of a group name (any case): 16 hex digits.
std::string GroupId(std::string_view groupName);
// Where the service puts a group's files.
std::filesystem::path GroupDirectoryFile(std::string_view groupName);
std::filesystem::path GroupMenuFile(std::string_view groupName);
// The item files of a group, sorted by name.
std::vector<std::filesystem::path> GroupItemFiles(std::string_view groupName);

// The Desktop Entry text of an item: Exec from a Windows command line (its
// program's Linux counterpart; a document opens through xdg-open; a Windows
// program without counterpart gets a TryExec that hides the entry).
std::string DesktopItemText(std::string_view groupName, std::string_view command, std::string_view title,
                            std::string_view icon);

// While it lives, ProgramGroups() is this fake: it records every conversation
// and command string; available false refuses conversations. With
// writeEntries the commands also reach the desktop service (files are written).
class RecordingProgramGroups : public ProgramGroupService {
public:
    explicit RecordingProgramGroups(bool available = true, bool writeEntries = false);
    ~RecordingProgramGroups() override;
    RecordingProgramGroups(const RecordingProgramGroups&) = delete;
    RecordingProgramGroups& operator=(const RecordingProgramGroups&) = delete;

    bool Connect() override;
    void Disconnect() override;
    bool Execute(std::string_view commands) override;
    uint32_t LastError() const override { return error_; }
    std::filesystem::path FailedFile() const override { return write_ ? desktop_.FailedFile() : std::filesystem::path(); }
    int FailedCode() const override { return write_ ? desktop_.FailedCode() : 0; }

    int Connects = 0;
    int Disconnects = 0;
    std::vector<std::string> Commands;

private:
    bool available_;
    bool write_;
    bool connected_ = false;
    uint32_t error_ = DMLERR_NO_ERROR;
    DesktopProgramGroups desktop_;
    ProgramGroupService* previous_;
};

}  // namespace plat
