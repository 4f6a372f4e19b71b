#pragma once
// One open MCI device behind the operations the media objects use. Every
// operation composes a command string for the interpreter; the device keeps
// its own state (closed, playing, paused, ready), pauses by remembering the
// position and repeats by restarting at the end-of-play notification.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdi/WinTypes.h"

class QObject;

struct MCI_INFO_STRUCT {
    std::string Text[6];
};

// How the devices reach the interpreter (tests install a recording fake).
using TMciSender = std::function<uint32_t(const std::string& command, char* reply, uint32_t size, QObject* notify)>;
// An empty sender restores the interpreter.
void SetMciSender(TMciSender sender);

enum TMCIState : int32_t { kMciClosed = 0, kMciPlaying = 1, kMciPaused = 2, kMciReady = 3 };
// Show commands of SetWindowState.
enum : int { kMciSwHide = 0, kMciSwShowNoActivate = 4, kMciSwShow = 5 };
// Rectangles of PutRect and GetWhereRect.
enum : int { kMciSource = 0, kMciDestination = 1, kMciWindow = 2 };

class TMCI {
public:
    explicit TMCI(QObject* notifyWindow);
    TMCI(const TMCI&) = delete;
    TMCI& operator=(const TMCI&) = delete;

    // Told of a file that failed to open where the object asks for no box (path in
    // Windows form, the device's message); the player writes it to standard error.
    static std::function<void(const std::string& path, const std::string& message)> UnreportedOpenError;

    virtual const char* GetDeviceType() const = 0;
    virtual ~TMCI();
    virtual int Open(const char* path, int reportErrors);
    virtual int Close();
    virtual int Play(long from, long to, int repeat, int notify);
    virtual int PlayTrack(const int32_t* tracks, int count, int repeat);
    virtual int Stop();
    virtual int Pause();
    virtual int Resume();
    virtual int Step(int frames);
    virtual int SeekToStart();
    virtual int SeekToEnd();
    virtual int ToggleDoor();
    virtual int SeekTo(long position);
    virtual int SetTimeFormat(const std::string& format);
    virtual int GetTimeFormat(std::string& format);
    virtual uint32_t GetWindowHandle();
    virtual int SetWindowHandle(uint32_t window);
    virtual int SetWindowState(int showCommand);
    virtual int PutRect(int a, int b, int c, int d, int which);
    virtual int GetWhereRect(plat::TRect& rect, int which);
    virtual void GetInfo(MCI_INFO_STRUCT& info);
    virtual int SetAudio(int on);
    virtual void UpdatePaint(const uint32_t* hdc);
    virtual int OnNotify(uint32_t flags, uint32_t device);
    // The device takes the time format "frames" (wave, sequencer and CD audio refuse it).
    virtual bool CountsFrames() const { return true; }

    // 1 on success; a failure goes to ReportError and gives 0.
    int SendCommand(const std::string& command, char* reply = nullptr, uint32_t size = 0);
    // The device's text and the file's native path: in a box when the object
    // asks for boxes, else to UnreportedOpenError (a failed open).
    void ReportError(uint32_t error);
    // The warning box of one error text. Boxes come one after the other: one
    // asked for while another is open shows when that one closes.
    void ShowErrorBox(const std::string& text);
    static void QueueErrorBox(QObject* owner, std::string text);
    static void ShowQueuedErrorBoxes();
    // The status reply of item ("status" + alias + item + " wait"); false on failure,
    // and at once, sending nothing, while the device is not open.
    bool Status(const std::string& item, std::string& reply);

    QObject* NotifyWindow;
    uint32_t DeviceId = 0;
    std::string Alias;
    std::string Path;
    int32_t StopRequested = 0;
    int32_t Repeat = 0;
    int32_t ReportErrors = 0;
    int32_t State = kMciClosed;
    uint32_t PausedPosition = 0;
    // While set, the error boxes' texts are kept here instead of shown (a page
    // being built shows them once it is painted).
    bool HoldErrorBoxes = false;
    std::vector<std::string> HeldErrors;

protected:
    // Alias of the next device of a kind: tag, counter, one blank.
    static std::string NextAlias(const char* tag, int& counter);
};

// The file-based kinds: fresh alias at every open.
class TMCIFileDevice : public TMCI {
public:
    using TMCI::TMCI;
    int Open(const char* path, int reportErrors) override;

protected:
    virtual const char* AliasTag() const = 0;
    virtual int& AliasCounter() const = 0;
};

class TMCIAviVideo : public TMCIFileDevice {
public:
    using TMCIFileDevice::TMCIFileDevice;
    const char* GetDeviceType() const override { return "avivideo"; }

protected:
    const char* AliasTag() const override { return " avi#"; }
    int& AliasCounter() const override;
};

class TMCIQtwVideo : public TMCIFileDevice {
public:
    using TMCIFileDevice::TMCIFileDevice;
    const char* GetDeviceType() const override { return "qtwvideo"; }
    int Play(long from, long to, int repeat, int notify) override;

protected:
    const char* AliasTag() const override { return " qtw#"; }
    int& AliasCounter() const override;
};

class TMCIMpegVideo : public TMCIFileDevice {
public:
    using TMCIFileDevice::TMCIFileDevice;
    const char* GetDeviceType() const override { return "mpegvideo"; }

protected:
    const char* AliasTag() const override { return " mpg#"; }
    int& AliasCounter() const override;
};

class TMCIAnimation : public TMCIFileDevice {
public:
    using TMCIFileDevice::TMCIFileDevice;
    const char* GetDeviceType() const override { return "animation1"; }
    int Play(long from, long to, int repeat, int notify) override;
    uint32_t GetWindowHandle() override;
    int SetWindowHandle(uint32_t window) override;
    int SetAudio(int on) override { return 1; }
    void UpdatePaint(const uint32_t* hdc) override;

protected:
    const char* AliasTag() const override { return " ani#"; }
    int& AliasCounter() const override;
};

// Sound kinds: no playback window, no rectangles, no audio switch.
template <class Base>
class TMCINoWindow : public Base {
public:
    using Base::Base;
    uint32_t GetWindowHandle() override { return 0; }
    int SetWindowHandle(uint32_t) override { return 0; }
    int SetWindowState(int) override { return 0; }
    int PutRect(int, int, int, int, int) override { return 0; }
    int GetWhereRect(plat::TRect&, int) override { return 0; }
    int SetAudio(int) override { return 0; }
    // Nothing to paint: the device would refuse the command.
    void UpdatePaint(const uint32_t*) override {}
    bool CountsFrames() const override { return false; }
};
using TMCIAudioDevice = TMCINoWindow<TMCIFileDevice>;

class TMCIWaveAudio : public TMCIAudioDevice {
public:
    using TMCIAudioDevice::TMCIAudioDevice;
    const char* GetDeviceType() const override { return "waveaudio"; }
    void GetInfo(MCI_INFO_STRUCT& info) override;

protected:
    const char* AliasTag() const override { return " wav#"; }
    int& AliasCounter() const override;
};

class TMCISequencer : public TMCIAudioDevice {
public:
    using TMCIAudioDevice::TMCIAudioDevice;
    const char* GetDeviceType() const override { return "sequencer"; }
    void GetInfo(MCI_INFO_STRUCT& info) override;

protected:
    const char* AliasTag() const override { return " mid#"; }
    int& AliasCounter() const override;
};

class TMCICDAudio : public TMCINoWindow<TMCI> {
public:
    using TMCINoWindow<TMCI>::TMCINoWindow;
    const char* GetDeviceType() const override { return "cdaudio"; }
    int Open(const char* path, int reportErrors) override;
    int PlayTrack(const int32_t* tracks, int count, int repeat) override;
    int SeekToStart() override;
    int SeekToEnd() override;
    int ToggleDoor() override;
    int OnNotify(uint32_t flags, uint32_t device) override;

    int PlayEntry(uint32_t track);
    int GetNumberOfTracks();
    bool IsMediaPresent();
    // " Track nn - " and the length; packed TMSF length when asked.
    std::string GetTrackText(uint32_t track, uint32_t* tmsf = nullptr);

    static constexpr int kMaxTracks = 99;
    uint8_t CurrentEntry = 0;
    uint8_t TrackList[kMaxTracks] = {};
    uint8_t Count = 0;
    int32_t NextRequested = 0;
    int32_t BackRequested = 0;

};

// Resets the per-kind alias counters (tests).
void ResetMciAliasCounters();
