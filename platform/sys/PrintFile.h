#pragma once
// A print job's PDF file written whole or not at all: the printer writes under
// a temporary name beside the file, which is renamed over it once the job is
// done. A job that fails or is cut off (the program ends, is killed) leaves
// the previous file or none.
#include <QString>
#include <string>

#include "fs/StagedFile.h"

class QPrinter;

namespace plat {

class StagedPrintFile {
public:
    StagedPrintFile() = default;
    StagedPrintFile(const StagedPrintFile&) = delete;
    StagedPrintFile& operator=(const StagedPrintFile&) = delete;
    // Gives the printer its file name back; an uncommitted file is removed.
    ~StagedPrintFile();

    // Points a printer that writes a PDF file at a temporary file beside it
    // (a device or FIFO is written in place); nothing for a printer that
    // prints. False with errno set when no temporary file can be made.
    bool Begin(QPrinter& printer);
    // After the job, which has ended the printer's painting: renames the file
    // over its target. False with errno set; then the target is untouched.
    bool Commit();
    // Drops the temporary file (a job given up).
    void Discard();
    // The target's native path ("" for a printer that prints).
    const std::string& Target() const { return target_; }
    // The errno of the last Begin or Commit that failed (0: none failed).
    int Error() const { return error_; }

private:
    void Restore();

    StagedFile file_;
    QPrinter* printer_ = nullptr;  // while it writes the temporary file
    QString name_;                 // its file name, given back
    std::string target_;
    int error_ = 0;
};

}  // namespace plat
