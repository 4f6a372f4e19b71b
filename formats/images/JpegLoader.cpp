#include "images/JpegLoader.h"

#include "images/BitmapBase.h"
#include "fs/Path.h"
#include "text/Cp1252.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>
#include <jpegint.h>  // the input controller, to tell a scan's data from the markers

namespace img {

namespace {
bool gMessages = true;

// Everything that must survive a return through the jump buffer lives here.
struct Decode {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    std::jmp_buf jump;
    plat::HGlobal block;
    bool messages = true;
    void (*standardEmit)(j_common_ptr, int) = nullptr;
    bool headerRead = false;
    bool endedEarly = false;
    JpegFault fault = JpegFault::None;
    // The bytes, then what the decoders are given past their end.
    jpeg_source_mgr src{};
    const uint8_t* end = nullptr;
    int zerosGiven = 0;
};

// An arithmetic coder leaves out the zero bytes that end its data, but a scan
// cut by a byte or two reads the same zeros in their place, with other pixels:
// the two cannot be told apart, so a scan that needs a byte past the end of the
// file is taken as cut. One that needs none decoded every pixel from its bytes.
constexpr int kArithDroppedZeros = 0;
constexpr JOCTET kJpegZero[1] = {0};
constexpr JOCTET kJpegFakeEnd[2] = {0xFF, JPEG_EOI};

Decode& Of(j_common_ptr cinfo) { return *static_cast<Decode*>(cinfo->client_data); }

[[noreturn]] void Fail(Decode& d, JpegFault fault) {
    d.fault = fault;
    std::longjmp(d.jump, 1);
}

void ErrorExit(j_common_ptr cinfo) {
    Decode& d = Of(cinfo);
    if (d.messages) (*cinfo->err->output_message)(cinfo);
    switch (cinfo->err->msg_code) {
    case JERR_NO_SOI: Fail(d, JpegFault::NotJpeg);
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED: Fail(d, JpegFault::Variant);
    default: Fail(d, d.endedEarly ? JpegFault::EndsEarly : JpegFault::Damaged);
    }
}

// Warnings that leave pixels undecoded (the library fills them with grey)
// end the load with their message; the others are told as the library tells them.
// The end of the file itself is judged where it is met (JpegFillInput) and once the
// scans are read (MissingScans).
void EmitMessage(j_common_ptr cinfo, int level) {
    Decode& d = Of(cinfo);
    jpeg_error_mgr& err = *cinfo->err;
    bool lost = false;
    if (level < 0) {
        switch (err.msg_code) {
        case JWRN_JPEG_EOF: d.endedEarly = true; break;
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION: lost = true; break;
        default: break;
        }
    }
    if (!lost) {
        if (d.messages) d.standardEmit(cinfo, level);
        else if (level < 0) ++err.num_warnings;
        return;
    }
    if (d.messages) (*err.output_message)(cinfo);
    Fail(d, d.endedEarly ? JpegFault::EndsEarly : JpegFault::Damaged);
}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

void JpegSkipInput(j_decompress_ptr cinfo, long n) {
    jpeg_source_mgr& src = *cinfo->src;
    while (n > long(src.bytes_in_buffer)) {
        n -= long(src.bytes_in_buffer);
        (*src.fill_input_buffer)(cinfo);
    }
    if (n > 0) {
        src.next_input_byte += n;
        src.bytes_in_buffer -= size_t(n);
    }
}

// Past the end of the bytes. A Huffman-coded scan cut short warns by itself
// when its codes run out, and markers are read to an end marker supplied
// here. An arithmetic-coded scan that reads past its data may have been cut.
boolean JpegFillInput(j_decompress_ptr cinfo) {
    Decode& d = Of(reinterpret_cast<j_common_ptr>(cinfo));
    if (!d.endedEarly) WARNMS(cinfo, JWRN_JPEG_EOF);
    const bool inScan = cinfo->inputctl && cinfo->coef && cinfo->inputctl->consume_input == cinfo->coef->consume_data;
    // Data that end in 0xFF end in the first byte of a marker: that marker is given.
    const bool markerStarted = d.zerosGiven == 0 && d.src.next_input_byte == d.end && d.end[-1] == 0xFF;
    if (inScan && cinfo->arith_code && !markerStarted) {
        if (++d.zerosGiven > kArithDroppedZeros) Fail(d, JpegFault::EndsEarly);
        d.src.next_input_byte = kJpegZero;
        d.src.bytes_in_buffer = sizeof kJpegZero;
        return TRUE;
    }
    d.src.next_input_byte = kJpegFakeEnd;
    d.src.bytes_in_buffer = sizeof kJpegFakeEnd;
    return TRUE;
}

// A progressive file that ended early lacks scans when some coefficient has
// not been given its last bit. (A sequential file of several scans cannot be
// told whole without its end marker.)
bool MissingScans(jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode || !cinfo.coef_bits) return jpeg_has_multiple_scans(&cinfo);
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo.coef_bits[c][k] != 0) return true;
    return false;
}

plat::HGlobal Run(Decode& d, std::span<const uint8_t> bytes) {
    d.cinfo.err = jpeg_std_error(&d.err);
    d.err.error_exit = ErrorExit;
    d.standardEmit = d.err.emit_message;
    d.err.emit_message = EmitMessage;
    d.cinfo.client_data = &d;
    if (setjmp(d.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        d.block.reset();  // a block already made is freed, not leaked
        return nullptr;
    }
    jpeg_create_decompress(&d.cinfo);
    d.src.next_input_byte = bytes.data();
    d.src.bytes_in_buffer = bytes.size();
    d.end = bytes.data() + bytes.size();
    d.src.init_source = JpegInitSource;
    d.src.fill_input_buffer = JpegFillInput;
    d.src.skip_input_data = JpegSkipInput;
    d.src.resync_to_restart = jpeg_resync_to_restart;
    d.src.term_source = JpegTermSource;
    d.cinfo.src = &d.src;
    jpeg_read_header(&d.cinfo, TRUE);
    d.headerRead = true;
    // Only grey and RGB output are stored; other colour spaces give no picture.
    if (d.cinfo.out_color_space != JCS_GRAYSCALE && d.cinfo.out_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&d.cinfo);
        d.fault = JpegFault::Variant;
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
        d.fault = JpegFault::TooLarge;
        return nullptr;
    }
    jpeg_start_decompress(&d.cinfo);
    // A file of several scans has been read whole by now.
    if (d.endedEarly && jpeg_has_multiple_scans(&d.cinfo) && MissingScans(d.cinfo)) Fail(d, JpegFault::EndsEarly);
    // The rows are written whole below; only their padding is zeroed.
    d.block = plat::GlobalAlloc(size_t(size), plat::GlobalFill::Undefined);
    if (!d.block) {
        jpeg_destroy_decompress(&d.cinfo);
        d.fault = JpegFault::TooLarge;
        return nullptr;
    }
    uint8_t* base = d.block->Lock();
    std::memset(base, 0, size_t(40 + 4 * colors));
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
    const uint64_t used = w * uint64_t(bits / 8);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const uint64_t n = d.cinfo.output_scanline;
        uint8_t* dst = pixels + (h - 1 - n) * rowBytes;
        std::memset(dst + used, 0, size_t(rowBytes - used));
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
    // Rows the library did not give stay zero.
    std::memset(pixels, 0, size_t((h - d.cinfo.output_scanline) * rowBytes));
    jpeg_finish_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    return std::move(d.block);
}
}  // namespace

void SetJpegMessages(bool on) { gMessages = on; }

void TellJpegCannotOpen(const std::string& winPath) {
    if (!gMessages) return;
    const std::filesystem::path native = plat::ToNativePath(winPath);
    std::fprintf(stderr, "can't open %s\n", native.empty() ? plat::Cp1252ToUtf8(winPath).c_str() : native.c_str());
}

plat::HGlobal LoadJpegAsDib(const std::string& winPath) {
    TByteFile f;
    if (!f.Open(winPath)) {
        TellJpegCannotOpen(winPath);
        return nullptr;
    }
    return LoadJpegFromMemory({f.Data(), f.Length()});
}

plat::HGlobal LoadJpegFromMemory(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    auto d = std::make_unique<Decode>();
    d->messages = gMessages;
    return Run(*d, bytes);
}

JpegFault DiagnoseJpeg(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return JpegFault::NotJpeg;
    auto d = std::make_unique<Decode>();
    d->messages = false;
    Run(*d, bytes);
    return d->fault;
}

int TJpegReader::LoadByName(const std::string& winPath) {
    block_ = LoadJpegAsDib(winPath);
    return block_ ? kErrNone : kErrNoCode;
}

std::string TJpegReader::FailureText(const std::string& winPath, int) {
    TByteFile f;
    switch (f.Open(winPath) ? DiagnoseJpeg({f.Data(), f.Length()}) : JpegFault::None) {
    case JpegFault::EndsEarly: return "the file ends early";
    case JpegFault::Damaged: return "damaged picture data";
    case JpegFault::Variant: return "a picture variant that is not read";
    case JpegFault::TooLarge: return "the picture is too large";
    case JpegFault::None:
    case JpegFault::NotJpeg: break;
    }
    return {};
}

}  // namespace img
