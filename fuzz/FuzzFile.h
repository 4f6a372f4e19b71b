#pragma once
// The fuzz input as an open file (a memory file) for the record readers.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/File.h"

inline std::unique_ptr<TFile> FuzzMemoryFile(const uint8_t* data, size_t size) {
    const int fd = memfd_create("fuzz", 0);
    if (fd < 0) return nullptr;
    if (size > 0 && write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return nullptr;
    }
    lseek(fd, 0, SEEK_SET);
    return std::make_unique<TFile>(fd, true);
}
