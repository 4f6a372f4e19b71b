#pragma once
// The DirectShow window library: elements that play a video or sound file in
// (or for) a window. Times are milliseconds. When an element's play ends, the
// user message set by DXS_SetUserMessage is posted to its window as a
// PostedEvent. Video plays through Qt Multimedia into a frame-painting child
// of the window (its sound track on Qt's audio output). Sound-only files play
// through the wave-out shim: ".mid"/".rmi" on the sequencer, kinds with a
// decoder of ours decoded by it (".wav" built in), the rest decoded by Qt.
// UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/WavFile.h"

class QWidget;

namespace plat {

struct DxsRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What the DXS_ entries call; tests put a fake in its place.
class DxsLibrary {
public:
    virtual ~DxsLibrary() = default;
    virtual int32_t Init() = 0;
    virtual int32_t Avail() = 0;
    virtual int32_t SetUserMessage(uint32_t message) = 0;
    virtual int32_t AddEle(QWidget* window) = 0;
    virtual int32_t Load(int32_t id, const char* path, QWidget* window, int32_t show) = 0;
    virtual int32_t GetVideoSize(int32_t id, int32_t* width, int32_t* height) = 0;
    virtual int32_t SetEleRect(int32_t id, const DxsRect* rect) = 0;
    virtual int32_t ShowEle(int32_t id, int32_t show) = 0;
    virtual int32_t StartEle(int32_t id) = 0;
    virtual int32_t StopEle(int32_t id) = 0;
    virtual int32_t PauseEle(int32_t id) = 0;
    virtual int32_t Seek(int32_t id, double ms) = 0;
    virtual int32_t SeekToBegin(int32_t id) = 0;
    virtual int32_t SeekToEnd(int32_t id) = 0;
    virtual double GetPlayTime(int32_t id) = 0;
    virtual double GetCurPos(int32_t id) = 0;
    virtual int32_t DeleteEle(int32_t id) = 0;
};

// Decodes a sound file (Windows-form path) into PCM; nothing when it cannot
// (then Qt's decoder is tried).
using DxsAudioDecoder = std::function<std::optional<WavData>(const std::string& path)>;
// Files with these extensions (".mp3") are decoded by `decode`; a later
// registration of an extension replaces the earlier one.
void RegisterDxsAudioDecoder(const std::vector<std::string>& extensions, DxsAudioDecoder decode);

// The library over Qt Multimedia and the sequencer.
std::unique_ptr<DxsLibrary> MakeQtDxsLibrary();
// Replaces the library the entries use (null: the real one); returns the previous replacement.
DxsLibrary* SetDxsLibrary(DxsLibrary* library);

int32_t DXS_Init();
// Non-zero when the media framework can decode at least one container.
int32_t DXS_Avail();
int32_t DXS_SetUserMessage(uint32_t message);
int32_t DXS_AddEle(QWidget* window);
// Returns once the file has loaded or failed (input is held meanwhile); 0 on failure.
int32_t DXS_Load(int32_t id, const char* path, QWidget* window, int32_t show);
int32_t DXS_GetVideoSize(int32_t id, int32_t* width, int32_t* height);
int32_t DXS_SetEleRect(int32_t id, const DxsRect* rect);
int32_t DXS_ShowEle(int32_t id, int32_t show);
int32_t DXS_StartEle(int32_t id);
int32_t DXS_StopEle(int32_t id);
int32_t DXS_PauseEle(int32_t id);
int32_t DXS_Seek(int32_t id, double ms);
int32_t DXS_SeekToBegin(int32_t id);
int32_t DXS_SeekToEnd(int32_t id);
double DXS_GetPlayTime(int32_t id);
double DXS_GetCurPos(int32_t id);
int32_t DXS_DeleteEle(int32_t id);

}  // namespace plat
