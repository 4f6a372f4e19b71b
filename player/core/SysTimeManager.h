#pragma once
// The timed-message engine: messages wait in a sorted queue until their delay
// has passed and are then handed to their receiver on the UI thread.
#include <cstdint>
#include <memory>
#include <vector>

namespace plat { class Timer; class MessageTarget; }

class TSysTimeManager;

class TTimersFriend;

struct TSysTimeManagerMsg {
    TTimersFriend* Receiver = nullptr;
    int8_t Priority = 0;
    uint32_t TimeStamp = 0;
    int32_t Delay = 0;
    int32_t LifeTime = 600000;
    uint32_t Sender = 0;
    uint32_t Object = 0;
    uint32_t Extra = 0;
    int32_t Kind = -1;
    uint32_t Param1 = 0;  // object handles are matched by RemoveObjectMsgs
    uint32_t Param2 = 0;
};

// Queue order: lower priority first, then older time stamp (both signed).
bool operator<(const TSysTimeManagerMsg& a, const TSysTimeManagerMsg& b);

// Receiver answers to HandleMessage.
enum : int { kMsgKeep = 0, kMsgStop = -1, kMsgDone = 1 };

class TTimersFriend {
public:
    virtual ~TTimersFriend();
    // 0 keeps the message queued, -1 drops both queues, anything else removes it.
    virtual int HandleMessage(TSysTimeManager* manager, const TSysTimeManagerMsg& msg) = 0;

    bool SetManager(TSysTimeManager* m) { Manager = m; return true; }

    TSysTimeManager* Manager = nullptr;
    uint8_t RemoveOnDestroy = 0;
};

class TSystemTimer;

class TSysTimeManager {
public:
    using Clock = uint32_t (*)();

    TSysTimeManager();
    ~TSysTimeManager();
    TSysTimeManager(const TSysTimeManager&) = delete;
    TSysTimeManager& operator=(const TSysTimeManager&) = delete;

    // Into the incoming queue; considered from the end of the next tick on.
    int Post(TSysTimeManagerMsg& msg);
    // Straight into the active queue.
    int PostNow(TSysTimeManagerMsg& msg);
    // Delivers the due messages, then merges the incoming queue.
    void Tick();

    void RemoveReceiver(TTimersFriend* receiver);
    void RemoveKind(int32_t kind);
    void RemoveAllExceptKind(int32_t kind);
    // Also reaches the messages posted during the current tick.
    void RemoveObjectMsgs(uint32_t object);
    // First message of the kind at or after start (0 when start < 1).
    bool FindNext(int32_t kind, int& start, TSysTimeManagerMsg& found);

    // A message of the kind waits in either queue.
    bool HasKind(int32_t kind) const;
    size_t ActiveCount() const { return active_.size(); }
    size_t IncomingCount() const { return incoming_.size(); }
    bool Enabled() const { return enabled_ != 0; }

    TSystemTimer* Timer = nullptr;

private:
    using Queue = std::vector<std::unique_ptr<TSysTimeManagerMsg>>;
    static void Insert(Queue& q, const TSysTimeManagerMsg& msg);
    template <class Pred> void RemoveIf(Pred pred);
    void DropAll();

    Queue active_;
    Queue incoming_;
    uint8_t enabled_ = 1;
};

// Drives a manager: a periodic timer asks the hidden timer window for a tick
// (message WM_USER + 1) unless a tick is already running.
class TSystemTimer {
public:
    TSystemTimer(uint32_t periodMs, TSysTimeManager* manager, bool ownsManager);
    ~TSystemTimer();
    TSystemTimer(const TSystemTimer&) = delete;
    TSystemTimer& operator=(const TSystemTimer&) = delete;

    bool Start();
    void Stop();
    bool Running() const;
    bool InTick() const { return inTick_ != 0; }
    TSysTimeManager* Manager() const { return manager_; }

private:
    void TimerProc();
    void OnTickMessage();

    uint32_t resolution_ = 1;
    uint8_t usable_ = 1;
    uint32_t period_;
    TSysTimeManager* manager_;
    uint8_t inTick_ = 0;
    uint8_t ownsManager_;
    std::unique_ptr<plat::Timer> timer_;
    std::unique_ptr<plat::MessageTarget> window_;
};
