#include "images/JpegLoader.h"

#include "images/BitmapBase.h"
#include "fs/Path.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace img {

namespace {
bool gMessages = true;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
    if (gMessages) (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}

// Everything that must survive a return through the jump buffer lives here.
struct Decode {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    plat::HGlobal block;
};

plat::HGlobal Run(Decode& d, std::span<const uint8_t> bytes) {
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = ErrorExit;
    if (!gMessages) d.err.pub.emit_message = Quiet;
    if (setjmp(d.err.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        d.block.reset();  // a block already made is freed, not leaked
        return nullptr;
    }
    jpeg_create_decompress(&d.cinfo);
    jpeg_mem_src(&d.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    // Only grey and RGB output are stored; other colour spaces give no picture.
    if (d.cinfo.out_color_space != JCS_GRAYSCALE && d.cinfo.out_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&d.cinfo);
        return nullptr;
    }
#ifdef JCS_EXTENSIONS
    // The library writes blue, green, red straight into the rows.
    if (d.cinfo.out_color_space == JCS_RGB) d.cinfo.out_color_space = JCS_EXT_BGR;
#endif
    jpeg_calc_output_dimensions(&d.cinfo);
    const uint64_t w = d.cinfo.output_width, h = d.cinfo.output_height;
    const int bits = d.cinfo.out_color_space == JCS_GRAYSCALE ? 8 : 24;
    const bool bgr = d.cinfo.out_color_space != JCS_RGB;
    const uint64_t rowBytes = (bits * w + 31) / 32 * 4;
    const uint64_t colors = bits == 8 ? 256 : 0;
    const uint64_t size = 40 + 4 * colors + rowBytes * h;
    // The decoder's own buffers grow with the picture too: refuse before starting.
    if (size > gMaxBlockBytes || w * h * 3 > gMaxBlockBytes) {
        jpeg_destroy_decompress(&d.cinfo);
        return nullptr;
    }
    jpeg_start_decompress(&d.cinfo);
    d.block = plat::GlobalAlloc(size_t(size));
    if (!d.block) {
        jpeg_destroy_decompress(&d.cinfo);
        return nullptr;
    }
    uint8_t* base = d.block->Lock();
    plat::BITMAPINFOHEADER hdr{};
    hdr.biSize = 40;
    hdr.biWidth = int32_t(w);
    hdr.biHeight = int32_t(h);
    hdr.biPlanes = 1;
    hdr.biBitCount = uint16_t(bits);
    hdr.biSizeImage = uint32_t(rowBytes * h);
    hdr.biXPelsPerMeter = hdr.biYPelsPerMeter = 2953;
    hdr.biClrUsed = uint32_t(colors);
    plat::WriteDibHeader(hdr, base);
    for (uint64_t i = 0; i < colors; ++i) {
        uint8_t* q = base + 40 + 4 * i;
        q[0] = q[1] = q[2] = uint8_t(i);
        q[3] = 0;
    }
    uint8_t* pixels = base + 40 + 4 * colors;
    JSAMPARRAY row = (*d.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_IMAGE,
                                                  JDIMENSION(w * d.cinfo.output_components), 1);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const uint64_t n = d.cinfo.output_scanline;
        uint8_t* dst = pixels + (h - 1 - n) * rowBytes;
        if (bgr) {
            JSAMPROW target = dst;
            if (jpeg_read_scanlines(&d.cinfo, &target, 1) != 1) break;
            continue;
        }
        if (jpeg_read_scanlines(&d.cinfo, row, 1) != 1) break;
        const uint8_t* src = row[0];
        if (bits == 8) {
            std::memcpy(dst, src, size_t(w));
        } else {
            for (uint64_t x = 0; x < w; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    return std::move(d.block);
}
}  // namespace

void SetJpegMessages(bool on) { gMessages = on; }

plat::HGlobal LoadJpegAsDib(const std::string& winPath) {
    TByteFile f;
    if (!f.Open(winPath)) {
        if (gMessages) std::fprintf(stderr, "can't open %s\n", plat::ToNativePath(winPath).c_str());
        return nullptr;
    }
    return LoadJpegFromMemory({f.Data(), f.Length()});
}

plat::HGlobal LoadJpegFromMemory(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    auto d = std::make_unique<Decode>();
    return Run(*d, bytes);
}

}  // namespace img
