// make_anim_assets DIR: the animation page's files, drawn by our code and
// written by our writers: an FLC, an ABP and an FLX list, an animated GIF, and
// a slide container with its six pictures.
#include <QGuiApplication>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "fs/Path.h"
#include "drawing/AnimatedBmpList.h"
#include "images/DibReader.h"
#include "drawing/Flic.h"
#include "images/GifWriter.h"
#include "pictures/AnimationObjects.h"
#include "pictures/SlideOverview.h"
#include "sys/ToolRun.h"

namespace {

// main hands this to RunToolCall and takes the tool's name for its messages from it. The spelling
// of the option must match the one main asks for, and the folders named in its text must match
// those that main makes and Seeds fills.
const plat::ToolCall kCall{
    "make_anim_assets", "[--seeds] DIR",
    "Writes the demo's animation files into DIR (made when missing): an FLC, an\n"
    "ABP and an FLX list, an animated GIF, and a slide container with its six\n"
    "pictures.\n",
    {{"--seeds", nullptr, "write small files of every kind for the fuzz targets' corpora\n"
                          "instead (DIR/flic, DIR/anim_list, DIR/anim_records)"}},
    1, 1, plat::kHelperExits};

// Native puts this before each name. main sets it to the operand, while Seeds moves it from one
// subfolder to the next and does not set it back.
std::string gDir;
// The file written last: the one a failure names.
std::string gFile;

// A 256-colour picture with a base palette: 0 black, 1 white, 2-9 fixed colours,
// 16-31 the animation colours (frame k shows entry 16 + k), 32-63 a grey ramp.
std::unique_ptr<plat::TDib> Canvas(int w, int h) {
    // Only the colour table is filled here; the callers paint the whole area themselves.
    auto d = std::make_unique<plat::TDib>(w, h, 8, 256);
    plat::RGBQUAD* t = d->Colors();
    const uint8_t fixed[8][3] = {{220, 40, 40}, {40, 160, 60}, {40, 80, 220}, {240, 200, 40},
                                 {160, 60, 200}, {40, 200, 200}, {250, 130, 30}, {120, 120, 120}};
    t[0] = {0, 0, 0, 0};
    t[1] = {255, 255, 255, 0};
    // The table stores blue first, so the red, green, blue triples above are turned round: {220,
    // 40, 40} becomes blue 40, green 40, red 220.
    for (int i = 0; i < 8; ++i) t[2 + i] = {fixed[i][2], fixed[i][1], fixed[i][0], 0};
    // A step of 2.4 radians is about 137 degrees. The values stay between 8 and 248, so the casts
    // to a byte cannot overflow; k = 0 gives blue 78, green 49, red 248.
    for (int k = 0; k < 16; ++k)  // a hue circle, each entry far from its neighbours
        t[16 + k] = {uint8_t(128 + 120 * std::cos(k * 2.4 + 2)), uint8_t(128 + 120 * std::cos(k * 2.4 + 4)),
                     uint8_t(128 + 120 * std::cos(k * 2.4)), 0};
    for (int g = 0; g < 32; ++g) t[32 + g] = {uint8_t(100 + 4 * g), uint8_t(100 + 4 * g), uint8_t(100 + 4 * g), 0};
    return d;
}

// Right and bottom are exclusive. The area is clipped to the picture first, and an empty or
// inverted one writes nothing.
void Rect(plat::TDib& d, int l, int t, int r, int b, uint8_t c) {
    for (int y = std::max(t, 0); y < std::min(b, d.Height()); ++y)
        for (int x = std::max(l, 0); x < std::min(r, d.Width()); ++x) d.Row(y)[x] = c;
}

// The rim is inclusive, so radius 12 spans 25 pixels. Each pixel is checked against the picture's
// edges, which lets a disc stick out on any side.
void Disc(plat::TDib& d, int cx, int cy, int rad, uint8_t c) {
    for (int y = cy - rad; y <= cy + rad; ++y)
        for (int x = cx - rad; x <= cx + rad; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad && x >= 0 && y >= 0 && x < d.Width() &&
                y < d.Height())
                d.Row(y)[x] = c;
}

// Building the path also records it in gFile, which main prints on failure. A writer that got its
// path another way would be reported under the previous file's name.
std::string Native(const std::string& name) { return gFile = gDir + "/" + name; }

bool Flc() {
    // 120 × 90, 12 frames: a ball crossing a grey ramp; the left third shows entry 16 + k.
    std::vector<std::unique_ptr<plat::TDib>> frames;
    // The ball's centre starts at x = 50 and ends at 105, where radius 12 still fits into 120
    // columns. Its colour repeats after eight frames: frame 8 uses entry 2 again.
    for (int k = 0; k < 12; ++k) {
        auto d = Canvas(120, 90);
        // Diagonal bands seven pixels wide. The largest x + y is 208, which gives entry 32 + 29 =
        // 61, so the ramp does not wrap at this size.
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) d->Row(y)[x] = uint8_t(32 + (x + y) / 7 % 32);
        Rect(*d, 0, 0, 40, 90, uint8_t(16 + k));
        Disc(*d, 50 + 5 * k, 45 + int(20 * std::sin(k * 0.6)), 12, uint8_t(2 + k % 8));
        frames.push_back(std::move(d));
    }
    TFLX w;
    // Create takes the first picture, so the loop appends from 1. FinishWriting gets the first
    // picture again for the closing ring frame, which leads from the last picture back to the
    // start.
    if (!w.Create(Native("anim_film.flc"), 150, frames[0].get(), true)) return false;
    for (size_t k = 1; k < frames.size(); ++k)
        if (!w.AppendFrame(frames[k].get())) return false;
    return w.FinishWriting(frames[0].get());
}

// Frames of the lists: 80 × 60 area; a 50 × 40 picture whose black (key) corners
// let the page show through, placed further right each frame.
std::vector<std::unique_ptr<plat::TDib>> ListPictures(int count, int w, int h) {
    std::vector<std::unique_ptr<plat::TDib>> out;
    for (int k = 0; k < count; ++k) {
        auto d = Canvas(w, h);
        // Entry 0 must fill what the disc leaves free, because List and Gif name it as the
        // transparent colour.
        Rect(*d, 0, 0, w, h, 0);
        // Steps of three keep the discs within the animation colours for up to six pictures: k = 5
        // gives entry 31.
        Disc(*d, w / 2, h / 2, std::min(w, h) / 2 - 1, uint8_t(16 + 3 * k));
        Rect(*d, w / 2 - 4, 2, w / 2 + 4, h - 2, 1);
        out.push_back(std::move(d));
    }
    return out;
}

bool List(const std::string& name, bool flx) {
    TAnimatedBmpHeader h;
    h.Width = 80;
    h.Height = 60;
    h.LoopCount = -1;
    // FLX frames are the FLIC's own pictures: the whole area each.
    const auto pics = flx ? ListPictures(4, 80, 60) : ListPictures(4, 50, 40);
    std::vector<TAnimFrameOut> fr;
    for (int k = 0; k < 4; ++k) {
        TAnimatedBmpFrameInfo info;
        info.KeyColor = 0;
        info.Transparent = 1;
        info.Delay = 200;
        // The last ABP picture starts at 30 and is 50 wide, so it ends exactly at the area's width
        // of 80.
        info.X = flx ? 0 : 10 * k;
        info.Y = flx ? 0 : 10;
        info.FrameWidth = pics[size_t(k)]->Width();
        info.FrameHeight = pics[size_t(k)]->Height();
        fr.push_back({info, pics[size_t(k)].get()});
    }
    TFile f;
    if (!f.OpenNative(Native(name), TFile::ReadWrite | TFile::Create | TFile::Truncate)) return false;
    // The FLX writer takes one frame time for the whole list, the same 200 that the frames carry
    // as their delay.
    return flx ? WriteFlxFile(f, h, fr, 200) : WriteAbpFile(f, h, fr);
}

bool Gif() {
    std::FILE* f = std::fopen(Native("anim_kreis.gif").c_str(), "wb");
    if (!f) return false;
    img::TGifWriter w;
    w.loopCount = 0;
    const auto pics = ListPictures(5, 60, 60);
    // WriteHeader reports success as a value of zero or more, unlike the other writer calls here,
    // which are tested as true or false.
    bool ok = w.WriteHeader(f, 60, 60, 8, pics[0].get()) >= 0;
    for (int k = 0; k < 5 && ok; ++k) {
        img::TGifFrame fr;
        fr.imageWidth = fr.imageHeight = 60;
        fr.delay = 250;
        // Disposal 1 leaves a frame standing under the next one. Nothing shows through at the
        // edges, since disc and bar have the same shape in all five pictures.
        fr.disposal = 1;
        fr.transparent = 1;  // the black corners let the page show
        fr.transparentColor = 0;
        ok = w.WriteGraphicControl(f, fr, pics[size_t(k)].get()) && w.WriteImage(f, fr, pics[size_t(k)].get());
    }
    ok = ok && w.WriteTrailer(f);
    // fclose comes first so that the file is closed after a failed write too, and so that an error
    // while flushing counts as a failure.
    return std::fclose(f) == 0 && ok;
}

bool Slides() {
    TBmpContainer c;
    c.FrameStyle = 2;
    c.Flags = 3;
    c.SelColor = 0x0000FFFF;
    for (int i = 0; i < 6; ++i) {
        // Pictures 3 and 6 are upright, the others are landscape.
        const bool landscape = i % 3 != 2;
        const int w = landscape ? 240 : 160, h = landscape ? 160 : 240;
        auto big = Canvas(w, h);
        Rect(*big, 0, 0, w, h, uint8_t(32 + 4 * i));
        Disc(*big, w / 2, h / 2, 50, uint8_t(2 + i));
        const std::string name = "dia_" + std::to_string(i + 1) + ".bmp";
        if (!img::WriteBmpFile(plat::ToWindowsPath(Native(name)), *big->Block())) return false;
        auto thumb = Canvas(w / 4, h / 4);
        // Takes every fourth pixel without blending. Indices can be copied as they are because
        // both pictures have Canvas's colour table.
        for (int y = 0; y < h / 4; ++y)
            for (int x = 0; x < w / 4; ++x) thumb->Row(y)[x] = big->Row(4 * y)[4 * x];
        // The entry names the picture on drive E:, not by its place in DIR. Release is the TDib's
        // own method, and its result goes to the container.
        c.Add("E:\\" + name, thumb->Release());
    }
    TFile f;
    if (!f.OpenNative(Native("anim_dias.cnt"), TFile::WriteOnly | TFile::Create | TFile::Truncate)) return false;
    return c.Write(f);
}

// Small files of every kind for the fuzz targets' corpora (DIR/flic, DIR/anim_list, DIR/anim_records).
bool Seeds() {
    // Keeps the operand, since gDir is changed for each group below.
    const std::string root = gDir;
    auto pics = ListPictures(3, 12, 9);
    // FLIC: an FLC of three pictures.
    gDir = root + "/flic";
    {
        TFLX w;
        if (!w.Create(Native("seed_three.flc"), 40, pics[0].get(), true)) return false;
        if (!w.AppendFrame(pics[1].get()) || !w.AppendFrame(pics[2].get()) || !w.FinishWriting(pics[0].get()))
            return false;
    }
    // Lists: ABP and FLX of the three pictures.
    gDir = root + "/anim_list";
    {
        TAnimatedBmpHeader h;
        h.Width = 16;
        h.Height = 12;
        std::vector<TAnimFrameOut> fr;
        for (int k = 0; k < 3; ++k) {
            TAnimatedBmpFrameInfo info;
            info.X = k;
            info.Y = 1;
            // Only the middle picture is marked transparent, so the seeds hold both cases.
            info.Transparent = uint8_t(k % 2);
            fr.push_back({info, pics[size_t(k)].get()});
        }
        TFile a, f;
        if (!a.OpenNative(Native("seed.abp"), TFile::ReadWrite | TFile::Create | TFile::Truncate) ||
            !WriteAbpFile(a, h, fr))
            return false;
        h.Width = 12;
        h.Height = 9;
        if (!f.OpenNative(Native("seed.flx"), TFile::ReadWrite | TFile::Create | TFile::Truncate) ||
            !WriteFlxFile(f, h, fr, 30))
            return false;
    }
    // Records (first byte: 0 animation, 1 animated bitmap, 2 slide overview, 3 container file).
    gDir = root + "/anim_records";
    {
        TFLXData flx;
        flx.FileName = "E:\\film.flc";
        flx.Options = 0x24;
        TABPData abp;
        abp.FileName = "E:\\bilder.abp";
        TBmpContData cont;
        cont.FileName = "E:\\dias.cnt";
        // The position in this array becomes the file's first byte, so the order must stay as it
        // is.
        TData* records[3] = {&flx, &abp, &cont};
        for (int k = 0; k < 3; ++k) {
            TFile f;
            if (!f.OpenNative(Native("seed_record" + std::to_string(k)), TFile::ReadWrite | TFile::Create | TFile::Truncate))
                return false;
            const uint8_t kind = uint8_t(k);
            f.Write(&kind, 1);
            records[k]->Write(f);
        }
        TBmpContainer c;
        // The middle entry has a name but no picture. Releasing the other two gives away pictures
        // that the FLIC and list blocks read, so this has to come after them.
        for (int k = 0; k < 3; ++k) c.Add("E:\\dia" + std::to_string(k) + ".bmp", k == 1 ? nullptr : pics[size_t(k)]->Release());
        TFile f;
        if (!f.OpenNative(Native("seed_container"), TFile::ReadWrite | TFile::Create | TFile::Truncate)) return false;
        const uint8_t kind = 3;
        f.Write(&kind, 1);
        if (!c.Write(f)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        // Held in a variable so that the application lives until all drawing is done.
        const auto app = plat::OffscreenApplication(argv[0]);
        gDir = args.operands[0];
        const bool seeds = args.Has("--seeds");
        // The empty name stands for DIR itself and comes first, so the subfolders, needed only for
        // seeds, find their parent.
        for (const char* folder : {"", "/flic", "/anim_list", "/anim_records"})
            if ((seeds || !*folder) && !plat::MakeToolFolder(kCall.tool, gDir + folder)) return 1;
        // Clears what starting up or making folders may have left, so that an old error is not
        // reported for a file.
        errno = 0;
        // The chain stops at the first failure, which leaves gFile at the file concerned.
        const bool ok = seeds ? Seeds()
                                            : Flc() && List("anim_bilder.abp", false) && List("anim_bilder.flx", true) &&
                                                  Gif() && Slides();
        if (ok) return 0;
        // A failure that set no errno is reported as a general input/output error.
        return plat::ToolFailure(kCall.tool, gFile, plat::ErrorText(errno ? errno : EIO));
    });
}
