#include "sys/PrintFile.h"

#include <QPrinter>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace plat {

namespace {
// Whether the PDF in fd is whole as its engine wrote it: it ends with
// "startxref N %%EOF", "xref" stands at N (the offset the engine counted as
// it wrote), and its table of K entries of 20 bytes is followed by "trailer".
// The engine ignores its own write errors: a full disk or a size limit leaves
// a file short of what was counted, or cut before its end.
bool PdfWhole(FileHandle& file) {
    const int64_t size = file.Size();
    if (size <= 0) return false;
    char tail[256];
    const int64_t tailAt = size > int64_t(sizeof tail) ? size - int64_t(sizeof tail) : 0;
    const int64_t got = file.ReadAt(tailAt, tail, size_t(size - tailAt));
    if (got != size - tailAt) return false;
    std::string_view end(tail, size_t(got));
    while (!end.empty() && std::strchr(" \r\n", end.back())) end.remove_suffix(1);
    if (end.size() < 5 || end.substr(end.size() - 5) != "%%EOF") return false;
    const size_t mark = end.rfind("startxref");
    if (mark == std::string_view::npos) return false;
    const std::string number(end.substr(mark + 9, end.size() - 5 - mark - 9));
    char* stop = nullptr;
    const long long at = std::strtoll(number.c_str(), &stop, 10);
    if (stop == number.c_str() || at <= 0 || at >= tailAt + int64_t(mark)) return false;
    char head[64] = {};
    const int64_t headGot = file.ReadAt(at, head, sizeof head - 1);
    if (headGot < 8 || std::strncmp(head, "xref", 4) != 0) return false;
    // "xref\n0 K\n" (a blank may stand before a line end)
    char* p = head + 4;
    const long first = std::strtol(p, &p, 10);
    const long count = std::strtol(p, &p, 10);
    if (first != 0 || count <= 0) return false;
    while (*p == ' ' || *p == '\r' || *p == '\n') ++p;
    const int64_t trailerAt = at + int64_t(p - head) + int64_t(count) * 20;
    char word[7] = {};
    return trailerAt < size && file.ReadAt(trailerAt, word, sizeof word) == int64_t(sizeof word) &&
           std::memcmp(word, "trailer", sizeof word) == 0;
}

// The cause of a PDF left short: what the system says to one more byte at its
// end (a full disk, the file-size limit), else an input/output error.
int ShortWriteCause(FileHandle& file) {
    const int64_t size = file.Size();
    if (size >= 0 && file.Seek(size, SEEK_SET) == size && !file.Write(" ", 1) && errno != 0) return errno;
    return EIO;
}
}  // namespace

StagedPrintFile::~StagedPrintFile() { Restore(); }

bool StagedPrintFile::Begin(QPrinter& printer) {
    Restore();
    file_.Discard();
    target_.clear();
    error_ = 0;
    const QString name = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || name.isEmpty()) return true;
    target_ = name.toLocal8Bit().toStdString();
    if (!file_.Open(target_, nullptr, SpecialTarget::WriteInPlace)) {
        error_ = errno;
        return false;
    }
    // A stream or a device is written in place, by the printer.
    if (file_.InPlace()) {
        file_.Discard();
        return true;
    }
    // The printer opens the temporary file by its name; ours stays open to be
    // synced when the job is done.
    printer_ = &printer;
    name_ = name;
    printer.setOutputFileName(QString::fromLocal8Bit(file_.TempName().c_str()));
    return true;
}

bool StagedPrintFile::Commit() {
    Restore();
    if (!file_.File().IsOpen()) return true;
    if (!PdfWhole(file_.File())) {
        error_ = ShortWriteCause(file_.File());
        file_.Discard();
        errno = error_;
        return false;
    }
    if (file_.Commit()) return true;
    error_ = errno;
    return false;
}

void StagedPrintFile::Discard() {
    Restore();
    file_.Discard();
}

void StagedPrintFile::Restore() {
    if (!printer_) return;
    // A name of its own keeps the printer's PDF format; a job still painting keeps its file.
    if (printer_->printerState() != QPrinter::Active) printer_->setOutputFileName(name_);
    printer_ = nullptr;
}

}  // namespace plat
