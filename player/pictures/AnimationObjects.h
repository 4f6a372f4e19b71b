#pragma once
// Object kinds 3 (an FLI/FLC animation) and 10 (a bitmap-list or GIF
// animation): windowless objects stepped by timed messages of the book.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/RecordFields.h"
#include "core/DrawInfo.h"
#include "core/ObjectElement.h"
#include "dib/Dib.h"
#include "drawing/AnimatedBmpList.h"
#include "drawing/Flic.h"

enum : uint32_t {
    IDS_FLX_OBJECT_NAME = 1025,
    IDS_ABP_OBJECT_NAME = 1031,
};
// Options of the FLI/FLC record.
enum : uint16_t { kFlxLoop = 0x0004, kFlxPreload = 0x0020 };
// Data flags a new FLI/FLC record clears (the player reads neither).
enum : int32_t { kFlxClearedFlags = 0x0001 | 0x0002 };
// Data flags of the bitmap-list record.
enum : int32_t { kAbpFromFile = 0x1000, kAbpPreload = 0x2000 };

// Due times of an animation's frames, counted from the start of the run, so
// that the lateness of each timed message does not add up over the run.
class TFrameClock {
public:
    // The run (or its continuation) starts now.
    void Start();
    // Delay from now of the message for the frame due frameMs after the last one.
    int32_t Next(int32_t frameMs);

private:
    uint32_t due_ = 0;
};

class TFLXData : public TData {
public:
    TFLXData();
    TData& SetDefaults() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Int("Value", Value, 0);
        v.Int("Options", Options, 0);
        v.Text("FileName", FileName, "");
        v.Raw("Reserved", Reserved);
    }

    int16_t Value = 0;
    uint16_t Options = 0;
    std::string FileName;
    uint8_t Reserved[16] = {};
};

class TFLXObject : public TObjectElement {
public:
    TFLXObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TFLXObject() override;

    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    void Paint(const TObjectDrawInfo& info) override;
    void MediaCommand(TMediaCommand command, int32_t param) override;
    int32_t GetLength() override { return Player ? Player->FrameCount() : 0; }
    int32_t GetPosition() override { return Player ? Player->CurrentFrame() : 0; }
    void NextFrame() override;
    void SetContent(const std::string& path) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;

    TFLXData* GetData() const { return dynamic_cast<TFLXData*>(Data.get()); }
    void LoadAnimation();
    uint32_t Handle() const { return handle_; }

    bool Playing = false;
    bool Paused = false;
    std::unique_ptr<TFLX> Player;

private:
    // The page window's client DC (origin at the page's scroll position) and the frame's point on it.
    std::unique_ptr<plat::TDC> PageDC(TPoint& at) const;
    void PostFrame();
    void EndRun();
    TFrameClock clock_;
    uint32_t handle_ = 0;
};

class TABPData : public TData {
public:
    TABPData();
    ~TABPData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Text("FileName", FileName, "");
        v.Raw("Reserved", Reserved);
    }

    std::unique_ptr<plat::TDib> Picture;
    std::string FileName;
    uint8_t Reserved[16] = {};
    TAnimatedBmpHeader HeaderCopy;  // not stored
};

class TABPObject : public TObjectElement {
public:
    TABPObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TABPObject() override;

    void SetData(TData* d) override;
    void Paint(const TObjectDrawInfo& info) override;
    void MediaCommand(TMediaCommand command, int32_t param) override;
    int32_t GetLength() override { return List ? List->Header.FrameCount : 0; }
    int32_t GetPosition() override { return FrameIndex; }
    void NextFrame() override;
    void SetContent(const std::string& path) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;
    bool IsTransparent() override { return List && List->AnyTransparent(); }

    TABPData* GetData() const { return dynamic_cast<TABPData*>(Data.get()); }
    void LoadAnimation();
    uint32_t Handle() const { return handle_; }

    std::unique_ptr<TAnimatedBmpList> List;
    int32_t FrameIndex = 0;
    // The frame last put on the screen (-1: none yet); a repaint between two
    // frame messages shows it again.
    int32_t Shown = -1;
    bool Playing = false;
    bool Paused = false;

private:
    void ImportGif(const std::string& path);
    void PostFrame(int32_t frameMs);
    // Shows the frame at the index at once; later frames count from now.
    void RestartFrames();
    TFrameClock clock_;
    std::unique_ptr<TAnimWindow> window_;
    uint32_t handle_ = 0;
    bool ownFlag_ = true;  // background capture asked for, without a book registry
};

// Shared by the animation and slide records and objects: a record of a file
// name and reserved bytes after the base fields (the name passes the book's
// path resolver when read), and the one file such an object reports.
bool ReportDataFile(const std::string& name, int32_t flags, bool& flag, std::string& path);
bool ReportFileRange(std::string& path, int32_t& first, int32_t& last);

TData* CreateFLXData();
TObjectElement* CreateFLXObject(TObjectWindow* page, TObjectInfo& info, TData* data);
TData* CreateABPData();
TObjectElement* CreateABPObject(TObjectWindow* page, TObjectInfo& info, TData* data);

// The texts of kinds 3 and 10; PictureKindLibrary registers them.
void RegisterAnimationStrings();
