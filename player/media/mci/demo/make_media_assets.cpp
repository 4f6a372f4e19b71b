// Writes the media demo's files into a folder: the frames and sound track of
// the demo clip (joined into an AVI by ffmpeg afterwards), a WAV tone and a
// MIDI song.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "audio/WavFile.h"
#include "media/Smf.h"
#include "sys/ImageFile.h"
#include "sys/ToolRun.h"

namespace {

const plat::ToolCall kCall{
    "make_media_assets", "DIR",
    "Writes the demo's media files into DIR (made when missing): the frames and\n"
    "sound track of the demo clip in DIR/medien_frames (joined into an AVI\n"
    "afterwards), a WAV tone and a MIDI song.\n",
    {}, 1, 1, plat::kHelperExits};

bool WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    return plat::WriteToolFile(kCall.tool, p, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// Frame i of 30: a sky that darkens, a sun that crosses, the frame number as bars.
QImage Frame(int i) {
    QImage img(160, 120, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(40 + 6 * i, 90 + 4 * i, 220 - 6 * i));
    p.fillRect(0, 90, 160, 30, QColor(30, 140, 40));
    p.setBrush(QColor(255, 220, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(10 + i * 5, 40), 14, 14);
    for (int b = 0; b < 5; ++b) p.fillRect(8 + b * 10, 100, 6, (i >> b) & 1 ? 14 : 4, Qt::white);
    return img;
}

// PCM 8-bit mono: a tone of the given pitch with a soft start and end.
std::vector<uint8_t> Tone(uint32_t rate, double seconds, double hz) {
    const size_t n = size_t(rate * seconds);
    std::vector<uint8_t> s(n);
    for (size_t k = 0; k < n; ++k) {
        const double env = std::min({1.0, k / 400.0, (n - k) / 400.0});
        s[k] = uint8_t(128 + std::lround(90 * env * std::sin(2 * M_PI * hz * double(k) / rate)));
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        const auto app = plat::OffscreenApplication(argv[0]);
        const std::filesystem::path dir = args.operands[0];
        if (!plat::MakeToolFolder(kCall.tool, dir / "medien_frames")) return 1;
        for (int i = 0; i < 30; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%03d.png", i);
            const std::filesystem::path path = dir / "medien_frames" / name;
            std::string cause;
            if (!plat::WriteImageFile(path, Frame(i), "PNG", -1, &cause))
                return plat::ToolFailure(kCall.tool, path.string(), cause);
        }
        const plat::WaveFormat mono{1, 11025, 8};
        const plat::SmfNote melody[] = {{0, 60, 110, 96}, {0, 64, 110, 96}, {0, 67, 110, 96},
                                        {0, 72, 110, 192}, {0, 67, 100, 96}, {0, 72, 120, 288}};
        const bool ok = WriteBytes(dir / "medien_frames" / "spur.wav", plat::BuildWav(mono, Tone(11025, 3.0, 330))) &&
                        WriteBytes(dir / "medien_ton.wav", plat::BuildWav(mono, Tone(11025, 1.5, 523.25))) &&
                        WriteBytes(dir / "medien_lied.mid", plat::BuildSmf(96, 500000, melody, 0));
        return ok ? 0 : 1;
    });
}
