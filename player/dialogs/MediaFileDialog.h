#pragma once
// The media file-open dialog: the file dialog with a preview of the selected
// file (picture, animation frame, video or sound in a small media window with
// a play bar, or text), three information lines, a "Vorschau" switch and an
// "&Bearbeiten" button that opens the file in its associated program.
// Controls keep their resource ids as object names (template 1510 or 1520).
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dib/Dib.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTextEdit;
class QTimer;

// File kinds of the mask.
enum : uint32_t {
    kMediaMaskPictures = 0x01,
    kMediaMaskText = 0x02,
    kMediaMaskSound = 0x04,
    kMediaMaskFlic = 0x08,
    kMediaMaskAnimations = 0x10,
    kMediaMaskVideo = 0x20,
    kMediaMaskRtf = 0x40,
};

// Templates and control ids of the open dialog's preview panel.
enum : int {
    IDD_MEDIA_PREVIEW = 1510,  // picture preview
    IDD_MEDIA_TEXT = 1520,     // text preview
    IDC_MEDIA_PREVIEW_WINDOW = 100,
    IDC_MEDIA_INFO1 = 1097,    // three information lines
    IDC_MEDIA_INFO2 = 1098,
    IDC_MEDIA_INFO3 = 1099,
    IDC_MEDIA_PREVIEW_ON = 2000,
    IDC_MEDIA_TEXT = 2001,
    IDC_MEDIA_EDIT = 2002,
};

// The filter text of a mask ("Desc|patterns|..."), all files last.
std::string MediaFileFilter(uint32_t mask);
// IDD_MEDIA_TEXT for exactly kMediaMaskText or kMediaMaskRtf, else IDD_MEDIA_PREVIEW.
int MediaDialogTemplate(uint32_t mask);
// The preview switch, kept for the whole run.
bool& MediaPreviewSwitch();
// "Dateigrösse" in KB: length / 1000 rounded, halves up, at least 1.
int64_t PreviewKilobytes(int64_t bytes);
// The first frame of an FLI/FLC (kind 4) or ABP/FLX (kind 5) file; the
// animation library installs it. Null image: no preview.
using TFirstFrameLoader = std::function<QImage(const std::string& path, int kind)>;
void SetFirstFrameLoader(TFirstFrameLoader loader);
bool HasFirstFrameLoader();

// A small media window: one MCI device on the file, its video (if any) above a
// play bar of a play/stop button and a position slider.
class TMediaPreview : public QWidget {
public:
    explicit TMediaPreview(QWidget* parent);
    ~TMediaPreview() override;
    // Opens the file (Windows form); false when no device takes it.
    bool Open(const std::string& path);
    void Play();
    void Stop();
    const std::string& Alias() const { return alias_; }
    QWidget* VideoArea() const { return video_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void Poll();
    std::string alias_;
    QWidget* video_;
    QPushButton* play_;
    QSlider* slider_;
    QTimer* timer_;
    bool open_ = false;
};

class TPreviewWindow : public QFrame {
public:
    enum Kind { None = 0, Picture = 1, Media = 2, Text = 3, Flic = 4, Animation = 5 };
    explicit TPreviewWindow(QWidget* parent);
    ~TPreviewWindow() override;
    // Replaces the preview (path in Windows form; empty: none).
    void SetFile(const std::string& path);
    int PreviewKind() const { return kind_; }
    const plat::TDib* PictureDib() const { return picture_.get(); }
    TMediaPreview* MediaWindow() const { return media_.get(); }
    // Where the picture lands: fitted, never enlarged, centred.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int kind_ = None;
    std::unique_ptr<plat::TDib> picture_;
    QImage frame_;
    std::unique_ptr<TMediaPreview> media_;
};

class TMMFileOpenDialog : public QFileDialog {
public:
    TMMFileOpenDialog(QWidget* owner, uint32_t mask, const std::string& start);
    ~TMMFileOpenDialog() override;
    // The selection changed to a native path.
    void SelectionChanged(const QString& nativePath);
    void PreviewToggled(bool on);
    void UpdatePreview();
    void EditClicked();
    int Template() const { return template_; }
    const std::string& SelectedPath() const { return selected_; }
    TPreviewWindow* Preview() const { return preview_; }

private:
    int template_;
    std::string selected_;  // Windows form
    TPreviewWindow* preview_;
    QLabel* info_[3];
    QCheckBox* check_;
    QTextEdit* textHost_ = nullptr;
    QPushButton* edit_;
};

// Runs the dialog; true on OK with path holding the chosen file (Windows form).
bool RunMediaFileDialog(QWidget* owner, uint32_t mask, std::string& path);
