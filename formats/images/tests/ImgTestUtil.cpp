/*
 * Runs outside programs and turns pictures from different sources into the same form, so that a
 * test can compare them byte by byte. PNM files, BMP files and packed DIB blocks all end as rows
 * of red, green, blue from the top. A picture whose format is refused comes back empty, and
 * Compare reports an empty picture as a size mismatch, so a failed read cannot pass as equal. The
 * GIF encoder stands apart and builds image data from palette indices.
 */
#include "ImgTestUtil.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX leaves the declaration of this variable to the program; the spawn call needs it to hand on
// the environment.
extern char** environ;

namespace imgtest {

// Returns the exit code, or -1 when the program could not be started or did not exit normally, for
// example when a signal ended it.
int Run(const std::vector<std::string>& argv, const std::string& stdoutFile) {
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the call; the list must end with a
    // null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&fa, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Messages on stderr are discarded, so a failing tool shows only through its exit code.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Looks for an executable of this name in each folder of PATH; with PATH unset the answer is
// false.
bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "");
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Seed(const std::string& relPath, const std::string& bytes) {
    const char* dir = std::getenv("QMV_WRITE_SEEDS");
    if (!dir || !*dir) return;
    const std::filesystem::path p = std::filesystem::path(dir) / relPath;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

Rgb ReadPnm(const std::filesystem::path& path) {
    const std::string d = ReadAll(path);
    size_t pos = 0;
    // Skips white space and comments from # to the end of the line, then returns the text up to
    // the next white space; at the end of the data it returns an empty string.
    auto token = [&]() {
        while (pos < d.size()) {
            if (d[pos] == '#') {
                while (pos < d.size() && d[pos] != '\n') ++pos;
            } else if (isspace(static_cast<unsigned char>(d[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        const size_t start = pos;
        while (pos < d.size() && !isspace(static_cast<unsigned char>(d[pos]))) ++pos;
        return d.substr(start, pos - start);
    };
    Rgb img;
    const std::string magic = token();
    if (magic != "P6" && magic != "P5") return img;
    img.w = std::stoi(token());
    img.h = std::stoi(token());
    const int maxv = std::stoi(token());
    // Exactly one white-space byte separates the header from the pixels. Calling token() again
    // would also skip pixel bytes that happen to look like white space or #.
    ++pos;
    const bool grey = magic == "P5";
    if (maxv != 255) return Rgb{};
    img.px.resize(size_t(img.w) * img.h * 3);
    for (size_t i = 0; i < size_t(img.w) * img.h; ++i) {
        for (int c = 0; c < 3; ++c) {
            // A grey file has one sample per pixel, which goes to all three channels. Samples
            // missing from a short file become 0.
            const size_t at = pos + (grey ? i : 3 * i + c);
            img.px[3 * i + c] = at < d.size() ? uint8_t(d[at]) : 0;
        }
    }
    return img;
}

void WritePpm(const std::filesystem::path& path, const Rgb& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.w << " " << image.h << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.px.data()), std::streamsize(image.px.size()));
}

// Works on a copy of the block, so the caller's block is left as it is.
Rgb FromDib(const plat::GlobalBlock& block) {
    plat::TDib dib(std::make_unique<plat::GlobalBlock>(block));
    Rgb img;
    if (!dib.Valid()) return img;
    img.w = dib.Width();
    img.h = dib.Height();
    img.px.resize(size_t(img.w) * img.h * 3);
    const plat::BITMAPINFOHEADER hd = dib.Header();
    const auto* h = &hd;
    // The default masks are 5-5-5 for 16 bits and 8-8-8 for 32 bits; a bit-field block replaces
    // them with its own.
    uint32_t masks[3] = {0x7C00, 0x3E0, 0x1F};
    if (h->biBitCount == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h->biCompression == plat::BI_BITFIELDS) plat::ReadDibMasks(*dib.Block(), masks);
    // Scales a masked value to 0..255: for a 5-bit channel, 31 gives 255 and 16 gives 16 * 255 /
    // 31 = 131. A zero mask has to return early, as the search for its lowest set bit would never
    // end.
    auto channel = [](uint32_t v, uint32_t m) {
        if (!m) return 0;
        int s = 0;
        while (!(m >> s & 1)) ++s;
        return int(((v & m) >> s) * 255 / (m >> s));
    };
    for (int y = 0; y < img.h; ++y) {
        const uint8_t* row = dib.Row(y);
        for (int x = 0; x < img.w; ++x) {
            uint8_t* o = &img.px[(size_t(y) * img.w + x) * 3];
            // Stays -1 for direct colours, so only the palette depths go through the table lookup
            // below.
            int idx = -1;
            switch (h->biBitCount) {
                // The leftmost pixel is the highest bit: x = 9 reads bit 6 of byte 1. At 4 bits
                // the even column is the high half of the byte.
                case 1: idx = row[x / 8] >> (7 - x % 8) & 1; break;
                case 4: idx = (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4; break;
                case 8: idx = row[x]; break;
                case 16: {
                    const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
                    o[0] = uint8_t(channel(v, masks[0]));
                    o[1] = uint8_t(channel(v, masks[1]));
                    o[2] = uint8_t(channel(v, masks[2]));
                    break;
                }
                case 24: o[0] = row[3 * x + 2]; o[1] = row[3 * x + 1]; o[2] = row[3 * x]; break;
                case 32: {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * x, 4);
                    o[0] = uint8_t(channel(v, masks[0]));
                    o[1] = uint8_t(channel(v, masks[1]));
                    o[2] = uint8_t(channel(v, masks[2]));
                    break;
                }
            }
            if (idx >= 0) {
                // An index beyond the colour table gives black instead of a read past the table.
                const plat::RGBQUAD q = uint32_t(idx) < dib.NumColors() ? dib.Colors()[idx] : plat::RGBQUAD{0, 0, 0, 0};
                o[0] = q.rgbRed;
                o[1] = q.rgbGreen;
                o[2] = q.rgbBlue;
            }
        }
    }
    return img;
}

Rgb FromBmpFile(const std::filesystem::path& path) {
    const std::string d = ReadAll(path);
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return {};
    plat::GlobalBlock b;
    // A packed DIB is what follows the 14-byte file header; the size check above makes sure of a
    // 40-byte info header as well.
    b.bytes.assign(d.begin() + 14, d.end());
    return FromDib(b);
}

Diff Compare(const Rgb& a, const Rgb& b) {
    Diff d;
    d.sizeMatch = a.w == b.w && a.h == b.h && a.px.size() == b.px.size() && !a.px.empty();
    if (!d.sizeMatch) return d;
    double sum = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
        const int v = std::abs(int(a.px[i]) - int(b.px[i]));
        d.max = std::max(d.max, v);
        sum += v;
    }
    d.mean = sum / double(a.px.size());
    return d;
}

// Writes each index as its own code at a fixed width of s + 1 bits, so the output is valid LZW but
// not compressed. Each index must be below 2^s, or it would collide with the clear and end codes.
std::string GifLzw(const std::vector<uint8_t>& indices, int s) {
    const int clear = 1 << s, end = clear + 1, width = s + 1;
    std::string out(1, char(s));
    std::string data;
    uint32_t acc = 0;
    int nbits = 0;
    auto put_code = [&](int code) {
        // Codes are packed from the lowest bit up, and a code may span two bytes.
        acc |= uint32_t(code) << nbits;
        nbits += width;
        while (nbits >= 8) {
            data.push_back(char(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
    };
    // After a clear the decoder adds one entry per code from the second on; clear
    // again before the next free code reaches 2^width.
    const int perRun = (1 << width) - (clear + 2);
    int sinceClear = 0;
    put_code(clear);
    for (uint8_t v : indices) {
        // With s = 2 the clear code is 4 and the end code 5, so a run holds 8 - 6 = 2 indices;
        // with s = 8 it holds 512 - 258 = 254.
        if (sinceClear == perRun) {
            put_code(clear);
            sinceClear = 0;
        }
        put_code(v);
        ++sinceClear;
    }
    put_code(end);
    if (nbits > 0) data.push_back(char(acc & 0xFF));
    // The data goes out in sub-blocks of at most 255 bytes, each after its length byte, so 600
    // bytes become 255, 255 and 90. The zero byte after the loop ends the list.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(char(n));
        out += data.substr(i, n);
    }
    out.push_back('\0');
    return out;
}

}  // namespace imgtest
