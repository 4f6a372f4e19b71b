#pragma once
// The executor over the open book: a TActionHost for TBookStruct, and the
// registration that makes the book's dispatcher run actions through it.
#include "actions/ActionHost.h"

class TBookStruct;
class TObjectElement;

class TBookActionHost : public TActionHost {
public:
    explicit TBookActionHost(TBookStruct& book) : book_(book) {}
    ~TBookActionHost() override;

    TActionKeyList& Keys() override;
    int32_t BookSenderId() const override;
    void PostToBook(int32_t kind, int32_t param1, int32_t param2, int32_t delay, int32_t lifeTime) override;
    TActionObject* FindObject(int32_t id) override;
    void ResolveMediaPath(std::string& path, int16_t mode, const std::string& folder) override;
    int CurrentPage() const override;
    int PreviousPage() const override;
    int PageCount() const override;
    bool FindPage(int32_t pageId, int& index) const override;
    void GoToPage(int index, bool transitions) override;
    bool HostIsObjectWindow() const override;
    bool FileExists(const std::string& path) const override;
    void SetRuntimeFileName(const std::string& path) override;
    void ResetInputState() override;
    bool LoadFile(const std::string& path) override;
    std::string RuntimeFileRefusal(const std::string& path) const override;
    void ReportUnloadable(const std::string& path, const std::string& cause) override;
    TRect BookPageRect() const override;
    bool HostHasFrame() const override;
    void MoveFrame(const TRect& r) override;
    void MoveHost(const TRect& r) override;
    void InvalidateAndPump() override;
    bool DeskWindowExists() const override;
    void DetachFrameFromDesk() override;
    bool PostQuit() override;
    std::string InfoText() const override;
    std::string AppTitle() const override;
    QWidget* MessageOwner() const override;
    std::optional<uint32_t> ActionDueTime() const override;
    void StopSounds() override;
    void SetSoundOff(bool off) override;
    void MinimiseMainFrame() override;
    void ResolveBookPath(std::string& path) override;
    void ShowMainFrameMinimised(bool minimised) override;
    QImage HostImage() const override;
    void FocusHost() override;
    void OpenSearchDialog(bool keywordList, const TActionStruct& action) override;

private:
    TBookStruct& book_;
    std::vector<std::unique_ptr<TActionObject>> wrappers_;
};

// Installs the executor as the book's action service.
void RegisterBookActions();
