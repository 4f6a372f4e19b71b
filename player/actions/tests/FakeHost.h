/*
 * Lets executor tests run without a real book or windows. Queries are answered from public fields
 * that a test sets beforehand, and commands are written into other fields that it checks
 * afterwards. Page jumps are the main calls with behaviour of their own: they move current and
 * previous as well as being recorded. Queue puts actions into the same key list that the code
 * under test gets from Keys().
 */
#pragma once
// A book, page and windows made of plain records, for executor tests.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "actions/ActionHost.h"

// Calls are logged as text in the order they arrive, so a test can compare the whole sequence, not
// just whether something happened.
struct FakeObject : TActionObject {
    int16_t kind = 6;
    bool button = true;
    TRect rect{40, 30, 140, 60};
    int32_t sequence = 0;
    std::vector<std::string> calls;

    int16_t Kind() const override { return kind; }
    bool IsButtonItem() const override { return button; }
    TPoint TopLeft() const override { return {rect.left, rect.top}; }
    void LButtonDown(uint32_t keys, TPoint p) override { Log("down", keys, p); }
    void LButtonUp(uint32_t keys, TPoint p) override { Log("up", keys, p); }
    void MediaCommand(TMediaCommand command, int32_t param) override {
        calls.push_back("media " + std::to_string(int(command)) + " " + std::to_string(param));
    }
    // The two digits are update, then force: "show 10" is an update without force.
    void Show(bool update, bool force) override {
        calls.push_back(std::string("show ") + (update ? "1" : "0") + (force ? "1" : "0"));
    }
    // Here the digits are erase, then update.
    void Hide(bool erase, bool update) override {
        calls.push_back(std::string("hide ") + (erase ? "1" : "0") + (update ? "1" : "0"));
    }
    // Hands out the address of the field, so a caller can change the index in place; null when the
    // object is not a button.
    int32_t* SequenceIndex() override { return button ? &sequence : nullptr; }

private:
    // Keys 1 at point 5,7 logs as "down 1 5,7".
    void Log(const char* what, uint32_t keys, TPoint p) {
        calls.push_back(std::string(what) + " " + std::to_string(keys) + " " + std::to_string(p.x) + "," +
                        std::to_string(p.y));
    }
};

// The defaulted comparison covers all five fields, so an expected message can be compared as a
// whole.
struct PostedMsg {
    int32_t kind, param1, param2, delay, lifeTime;
    friend bool operator==(const PostedMsg&, const PostedMsg&) = default;
};

struct FakeHost : TActionHost {
    TActionKeyList keys;
    std::vector<PostedMsg> posted;
    // Held by value. Map nodes do not move, so a pointer from FindObject stays valid while further
    // objects are added.
    std::map<int32_t, FakeObject> objects;
    // Page numbers are positions in this list, not ids: id 300 is page 2.
    std::vector<int32_t> pageIds{100, 200, 300, 400, 500, 600};
    int current = 0;
    int previous = -1;
    std::vector<int> visited;
    bool objectWindow = true;
    std::set<std::string> files;
    std::string runtimeFile;
    std::string loaded;
    bool inputReset = false;
    TRect pageRect{0, 0, 640, 480};
    bool hasFrame = true;
    TRect frame{}, host{};
    bool pumped = false;
    bool desk = false, detached = false;
    int quits = 0;
    bool soundOff = false;
    int stopSounds = 0;
    std::vector<bool> searches;
    int minimised = 0;

    TActionKeyList& Keys() override { return keys; }
    int32_t BookSenderId() const override { return -7; }
    void PostToBook(int32_t kind, int32_t p1, int32_t p2, int32_t delay, int32_t life) override {
        posted.push_back({kind, p1, p2, delay, life});
    }
    TActionObject* FindObject(int32_t id) override {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : &it->second;
    }
    // Only mode 2 changes the path, and no separator is added: folder "\Sound\" and path "a.wav"
    // give "D:\Sound\a.wav".
    void ResolveMediaPath(std::string& path, int16_t mode, const std::string& folder) override {
        if (mode == 2) path = "D:" + folder + path;
    }
    int CurrentPage() const override { return current; }
    int PreviousPage() const override { return previous; }
    int PageCount() const override { return int(pageIds.size()); }
    // n is left as it was when the id is unknown.
    bool FindPage(int32_t id, int& n) const override {
        for (size_t i = 0; i < pageIds.size(); ++i)
            if (pageIds[i] == id) { n = int(i); return true; }
        return false;
    }
    // A number out of range changes nothing and is not recorded. A jump to the current page does
    // count, and makes previous equal to current.
    void GoToPage(int n, bool) override {
        if (n < 0 || n >= PageCount()) return;
        previous = current;
        current = n;
        visited.push_back(n);
    }
    bool HostIsObjectWindow() const override { return objectWindow; }
    // Compares the exact string, so upper and lower case matter.
    bool FileExists(const std::string& p) const override { return files.count(p) != 0; }
    void SetRuntimeFileName(const std::string& p) override { runtimeFile = p; }
    void ResetInputState() override { inputReset = true; }
    // Succeeds for any path; only the last one is kept.
    bool LoadFile(const std::string& p) override { loaded = p; return true; }
    TRect BookPageRect() const override { return pageRect; }
    bool HostHasFrame() const override { return hasFrame; }
    void MoveFrame(const TRect& r) override { frame = r; }
    void MoveHost(const TRect& r) override { host = r; }
    void InvalidateAndPump() override { pumped = true; }
    bool DeskWindowExists() const override { return desk; }
    void DetachFrameFromDesk() override { detached = true; }
    bool PostQuit() override { ++quits; return true; }
    std::string InfoText() const override { return "Info zum Buch"; }
    std::string AppTitle() const override { return "Demo"; }
    void StopSounds() override { ++stopSounds; }
    void SetSoundOff(bool off) override { soundOff = off; }
    void OpenSearchDialog(bool keywordList, const TActionStruct&) override { searches.push_back(keywordList); }
    void MinimiseMainFrame() override { ++minimised; }

    // Queues a copy of a under a fresh key, as a button does.
    int32_t Queue(const TActionStruct& a, int32_t prev = -1) {
        // The action is copied, so a test can change or reuse its own afterwards.
        auto k = std::make_unique<TActionKeyStruct>();
        k->Action = std::make_unique<TActionStruct>(a);
        k->Key = keys.NextKeyNumber();
        k->PreviousKey = prev;
        // Read before Insert takes the record over, since k is empty after the move.
        const int32_t key = k->Key;
        keys.Insert(std::move(k));
        return key;
    }
};
