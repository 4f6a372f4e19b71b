#pragma once
// The LZSS member of SETUP.DAT: a 36-byte header (magic, DOS time fields,
// both sizes) and the compressed bytes (ring of 4096, look-ahead 18,
// threshold 2). Streams are stdio files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

inline constexpr uint32_t kLzssMagic = 0x00137457;
inline constexpr size_t kLzssHeaderSize = 36;

class TLZSS {
public:
    static constexpr int N = 4096, F = 18, Threshold = 2, Nil = N;

    explicit TLZSS(bool progress);
    virtual ~TLZSS();
    TLZSS(const TLZSS&) = delete;
    TLZSS& operator=(const TLZSS&) = delete;

    // Windows-form paths; offset -1 keeps the start. Each call closes the
    // stream it replaces.
    bool OpenInput(const char* path, long offset);
    bool OpenOutput(const char* path, long offset);
    // The same on native paths (tools).
    bool OpenInputNative(const std::filesystem::path& path, long offset);
    bool OpenOutputNative(const std::filesystem::path& path, long offset);
    void CloseInput();
    void CloseOutput();

    // Decodes the member at in's position. true when exactly the uncompressed
    // size came out. Never writes past that size. The output file (when opened
    // by OpenOutput*) gets the member's time.
    bool LzssDecode(std::FILE* in, std::FILE* out);
    // Writes in's bytes as one member at out's position; false for a null stream
    // or a failed write.
    bool LzssEncode(std::FILE* in, std::FILE* out);

    // Called per output byte when the progress flag is set, from the byte
    // ProgressDue() names on (a class that knows the calls before some byte
    // change nothing moves it forward).
    virtual void Progress(uint32_t written, uint32_t size) {
        (void)written;
        (void)size;
    }

    std::FILE* Input() const { return input_; }
    std::FILE* Output() const { return output_; }
    uint32_t UncompressedSize() const { return usize_; }
    uint32_t CompressedSize() const { return csize_; }
    // The member's packed DOS date (high 16 bits) and time.
    uint32_t DosDateTime() const { return dosDateTime_; }

protected:
    // Output bytes counted for progress over every member decoded so far
    // (before the current byte), and the count from which Progress is called.
    uint64_t ProgressCount() const { return progressCount_; }
    void SetProgressDue(uint64_t count) { progressDue_ = count; }
    // Ends the decoding after the current byte (it then fails).
    void StopDecoding() { stopped_ = true; }

private:
    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);
    bool OpenStream(std::FILE*& stream, const std::filesystem::path& native, const char* mode, long offset,
                    std::unique_ptr<char[]>& buffer);

    std::unique_ptr<uint8_t[]> ring_;
    int32_t matchPosition_ = 0, matchLength_ = 0;
    std::unique_ptr<int32_t[]> lson_, rson_, dad_;
    uint32_t usize_ = 0, csize_ = 0;
    uint32_t consumed_ = 0, written_ = 0;
    bool progress_;
    uint64_t progressCount_ = 0, progressDue_ = 0;
    bool stopped_ = false;
    uint32_t dosDateTime_ = 0;
    std::FILE* input_ = nullptr;
    std::FILE* output_ = nullptr;
    std::unique_ptr<char[]> inBuffer_, outBuffer_;
    std::filesystem::path outputPath_;
};

// The installer's codec: progress over the whole archive through ShowProgress.
class TProzLZSS : public TLZSS {
public:
    // show: receives each new integer percentage; when stop then answers
    // true, the member being decoded ends there and its decoding fails.
    TProzLZSS(bool progress, uint32_t total, void (*show)(int32_t percent) = nullptr, bool (*stop)() = nullptr);
    void Progress(uint32_t written, uint32_t size) override;

private:
    uint32_t total_;
    int64_t lastShown_ = 0;
    void (*show_)(int32_t);
    bool (*stop_)();
};

// Packs the six header fields into a DOS date (high 16 bits) and time.
uint32_t PackDosFields(const uint32_t fields[6]);
