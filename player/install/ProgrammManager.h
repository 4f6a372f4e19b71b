#pragma once
// The program-group client: builds the group command string and sends it to
// the platform's program-group service. Every failure ends in a message box.
#include <cstdint>
#include <string>
#include <vector>

struct TProgManItem {
    std::string Command;
    std::string Title;
    std::string Icon;  // empty: the program's own icon
};

class TProgrammManager {
public:
    // title: the caption of the manager's message boxes. Connects and then
    // waits 2000 ms on the platform clock while events run.
    explicit TProgrammManager(const std::string& title);
    ~TProgrammManager();
    TProgrammManager(const TProgrammManager&) = delete;
    TProgrammManager& operator=(const TProgrammManager&) = delete;

    bool AddItem(const TProgManItem& item);
    // Sends the group with its items, then the ShowGroup command.
    void CreateGroup();
    void DeleteGroup();
    // The service's error notification (type 0x8002) shows its message.
    static uint32_t CallBack(uint32_t type);

    bool Connected() const { return connected_; }
    const std::string& Title() const { return title_; }
    const std::string& CommandString() const { return command_; }

    std::string GroupName = "Programmgruppe";

private:
    // Sends one command string; an unsendable field or a failed execute shows
    // the matching error text.
    void Send(const std::string& commands, bool valid);

    bool connected_ = true;
    std::string title_;
    std::string command_;
    std::string showCommand_;
    std::vector<TProgManItem> items_;
};

// The manager that exists now (one at most), or null.
extern TProgrammManager* CurrentProgramManager;

// The text of a service error code.
std::string DdeErrorText(uint32_t code);
// Shows the service's last error (caption: the current manager's title, or "DDEML").
void ShowDdeError();
void ShowDdeError(uint32_t code);
// A field as sent: kept when it needs no quotes or is already quoted,
// quoted when it holds ,()[] or a blank; false for a quote or control
// character inside it.
bool GroupField(const std::string& text, std::string& out);
