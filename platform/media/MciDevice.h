#pragma once
// What a device type gives the MCI interpreter, and the registry of device
// types. The interpreter keeps modes, time formats, aliases and notifications;
// a backend only plays, stops, seeks and answers in milliseconds.
#include <QRect>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QWidget;

namespace plat {

struct MciTrackSpan {
    uint64_t startMs = 0;
    uint64_t lengthMs = 0;
    bool audio = true;
};

enum class MciRect { Source, Destination, Window };
enum class MciWindowState { Hide, Show, Deactivate };

class MciBackend {
public:
    virtual ~MciBackend() = default;

    virtual uint64_t LengthMs() const = 0;
    virtual uint64_t PositionMs() const = 0;
    // Plays [fromMs, toMs). Reaching toMs calls the end callback once.
    virtual bool Play(uint64_t fromMs, uint64_t toMs) = 0;
    // Stops where it stands; no end callback.
    virtual void Stop() = 0;
    // Moves the position while stopped.
    virtual bool Seek(uint64_t ms) = 0;
    // Holds and continues a play; the end callback stays due.
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;

    // Video and animation: frames per second (0 for no frames).
    virtual double FramesPerSecond() const { return 0; }
    // Audio CD: the tracks; empty for every other kind.
    virtual std::vector<MciTrackSpan> Tracks() const { return {}; }
    // Wave: the sample format for the "samples" and "bytes" time formats.
    virtual uint32_t SampleRate() const { return 0; }
    virtual uint32_t BytesPerSecond() const { return 0; }
    // Kind-specific status items ("channels", "tempo", ...); nothing when unknown.
    virtual std::optional<std::string> StatusItem(const std::string& item) const { return std::nullopt; }
    // False while the medium cannot be read (CD drive with open door, no disc).
    virtual bool Ready() const { return true; }
    virtual bool MediaPresent() const { return true; }
    virtual bool SetDoor(bool open) { return false; }

    // Playback window (video and animation only).
    virtual bool HasWindow() const { return false; }
    virtual bool SetWindow(QWidget* parent) { return false; }
    virtual QWidget* Window() const { return nullptr; }
    virtual bool SetWindowState(MciWindowState) { return false; }
    virtual bool PutRect(MciRect, const QRect&) { return false; }
    virtual std::optional<QRect> WhereRect(MciRect) const { return std::nullopt; }
    virtual bool UpdatePaint(QPainter*) { return false; }
    virtual bool SetAudio(bool on) { return false; }

    // Set by the interpreter: called when a play reaches its end.
    void SetEndCallback(std::function<void()> cb) { ended_ = std::move(cb); }

protected:
    void Ended() {
        if (ended_) ended_();
    }

private:
    std::function<void()> ended_;
};

struct MciOpenRequest {
    std::string type;               // device type name
    std::string element;            // file as the command gave it (Windows form), may be empty
    std::filesystem::path file;     // the element mapped to a native path
    bool shareable = false;
};

// Makes a backend for a request; on failure returns null and sets error.
using MciDeviceFactory = std::function<std::unique_ptr<MciBackend>(const MciOpenRequest&, uint32_t* error)>;

struct MciDeviceType {
    std::string name;                     // "waveaudio"
    MciDeviceFactory factory;
    std::vector<std::string> extensions;  // ".wav", lower case, chosen when no type is named
    bool needsElement = true;             // false: opened by its name alone ("cdaudio")
    std::vector<std::string> timeFormats; // first one is the default
};

// Adds or replaces a device type (a later registration of a name wins).
void RegisterMciDeviceType(MciDeviceType type);
// Removes a registered type (tests); open devices keep their backend.
void UnregisterMciDeviceType(const std::string& name);
// The type registered for a name (any case), or null.
const MciDeviceType* FindMciDeviceType(const std::string& name);
// The type chosen for a file extension (with its point, any case), or null.
const MciDeviceType* MciDeviceTypeForExtension(const std::string& extension);

}  // namespace plat
