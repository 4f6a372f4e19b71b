#pragma once
// The DirectShow window (kind 17): a child window of the page that plays its
// file through the DirectShow library, or MP3 files (with the internal-decoder
// flag) through TMP3. Mouse and keys in the window go on to the page.
#include <QWidget>
#include <memory>

#include "DXShowData.h"
#include "PageInputWindow.h"
#include "core/ObjectElement.h"

namespace mpeg { class TMP3; }

enum : uint32_t { IDS_DXSHOW_OBJECT = 1068 };
// The placeholder picture of an audio-only window (not among our resources: nothing is drawn).
enum : int { IDB_DXSHOW_AUDIO = 20419 };
// Posted by the library and the MP3 decoding thread at the end of play.
inline constexpr uint32_t kDxsEndOfPlay = 0x0400 + 1;
// Posted to itself: the boxes held while its page was built can show.
inline constexpr uint32_t kDxsShowHeldBoxes = 0x0400 + 2;

class TDXShowObject;

class TDXShowWindow : public TPageInputWindow {
public:
    TDXShowWindow(QWidget* parent, TDXShowObject* owner);

protected:
    void customEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* e) override;

private:
    TDXShowObject* owner_;
};

class TDXShowObject : public TObjectElement, public TPageInputForwarder {
public:
    TDXShowObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TDXShowObject() override;

    QWidget* ChildWidget() const override { return window_.get(); }
    void SetData(TData* d) override;
    void LButtonDblClk(uint32_t, TPoint) override {}
    void Paint(const TObjectDrawInfo& info) override;
    void MediaCommand(TMediaCommand command, int32_t param) override;
    int32_t GetLength() override;
    int32_t GetPosition() override;
    void SetContent(const std::string& text) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;
    bool IsAudioOnly() const override { return IsAudioFile(); }

    // The path names a sound file (".mp3", ".mp2", ".mid", ".wav", ".snd", ".ra").
    bool IsAudioFile() const;
    // Plays through TMP3: an ".mp3" path with the internal-decoder flag.
    bool PlaysThroughMp3() const;
    void SetupWindow();
    void LoadMedia();
    // Message 1025; `run`: its wParam, the MP3 run that ended.
    void EvEndOfPlay(uintptr_t run = 0);
    // Paints the page, then shows the boxes of the MP3 load.
    void ShowHeldBoxes();
    void EvSize();

    TDXShowData* GetDXShowData() const { return dynamic_cast<TDXShowData*>(Data.get()); }
    mpeg::TMP3* Mp3() const { return mp3_.get(); }
    int32_t ElementId() const { return elementId_; }
    bool Playing() const { return playing_; }

private:
    void PostMediaEnded();
    void SizeWindow(int w, int h);
    void LoadMp3();
    void TraceLoad(bool loaded) const;

    std::unique_ptr<mpeg::TMP3> mp3_;
    std::unique_ptr<TDXShowWindow> window_;
    int32_t elementId_ = -1;
    bool playing_ = false;
};

TObjectElement* CreateDXShowObject(TObjectWindow* page, TObjectInfo& info, TData* data);
