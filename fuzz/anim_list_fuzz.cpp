// Arbitrary bytes as an ABP or FLX bitmap list: read, prepared over a
// surface, every frame drawn; and the first frame read alone.
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "gdi/Gdi.h"
#include "FuzzApp.h"
#include "FuzzFile.h"
#include "drawing/AnimatedBmpList.h"

namespace {
class Surface : public TAnimWindow {
public:
    QImage image{64, 64, QImage::Format_RGB32};
    std::unique_ptr<plat::TDC> ClientDC() override { return std::make_unique<plat::TDC>(image); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApp<QGuiApplication>();
    auto file = FuzzMemoryFile(data, size);
    if (!file) return 0;
    Surface s;
    {
        TAnimatedBmpList list(&s, *file, {3, 4}, true);
        // A budget of 16 MiB keeps the composed bitmaps of large areas quick.
        static TComposeBudget budget(size_t(16) << 20);
        list.SetBudget(&budget);
        list.Prepare(nullptr, true);
        plat::TDC dc(s.image);
        for (int i = 0; i < list.NodeCount() && i < 64; ++i) list.DrawFrameAt(dc, i, {0, 0});
        for (int i = list.NodeCount() - 1; i >= 0 && i >= list.NodeCount() - 3; --i) list.ShowFrame(i);
    }
    auto again = FuzzMemoryFile(data, size);
    if (again) ReadAnimationFirstFrame(*again, nullptr);
    return 0;
}
