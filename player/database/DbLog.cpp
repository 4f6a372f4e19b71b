/*
 * Formats the database's error lines into one stream that is created on first use.
 */
#include "DbLog.h"

#include <cerrno>
#include <cstring>

std::ostringstream& DbErrorStream() {
    static std::ostringstream stream;
    return stream;
}

void DbError(const char* tag, const std::string& text) { DbErrorStream() << "#ERR> " << tag << ": " << text << '\n'; }

void DbFileError(const char* tag, const char* text) {
    // Taken first, since building the text could change errno.
    const int e = errno;
    DbError(tag, std::string(text) + ", " + (e ? std::strerror(e) : "no syserror"));
}
