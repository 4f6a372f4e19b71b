// The programs' rule (UseRegularFilesOnly, process-wide, hence a test program
// of its own): every way a file is opened or read refuses a device, FIFO or
// socket in its place, never waiting on a FIFO's other end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "TestEnv.h"
#include "fs/FileOps.h"
#include "fs/MappedFile.h"
#include "fs/Path.h"
#include "fs/StagedFile.h"

namespace fsys = std::filesystem;

namespace {

// A bound socket at path (kept open while the test runs).
int BindSocket(const fsys::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps the final zero of the cleared address.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? fd : -1;
}

TEST(RegularFilesOnly, EveryOpenerRefusesWhatIsNoFile) {
    // Has to precede the openers: the rule applies to the whole process from this call on.
    plat::UseRegularFilesOnly();
    const fsys::path dir = testenv::MakeDir("spezial");
    // Nobody opens the other end of this FIFO, so an opener that waited for one would hang the
    // test here instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "rohr").c_str(), 0600), 0);
    const int socket = BindSocket(dir / "sockel");
    ASSERT_GE(socket, 0);
    testenv::WriteFile("spezial/datei", "inhalt");

    struct Opener {
        const char* name;
        std::function<bool(const fsys::path&)> opens;  // true when it opened (or read) the path
    };
    const auto win = [](const fsys::path& p) { return plat::ToWindowsPath(p); };
    // The last entry asks for WriteInPlace, which lets a FIFO be written when the process-wide
    // rule is not set; here the rule wins over it.
    const Opener openers[] = {
        {"ReadWholeFileNative", [](const fsys::path& p) { return plat::ReadWholeFileNative(p).has_value(); }},
        {"OpenFile read", [&](const fsys::path& p) { return plat::OpenFile(win(p), plat::OpenMode::Read).IsOpen(); }},
        {"OpenFile append",
         [&](const fsys::path& p) { return plat::OpenFile(win(p), plat::OpenMode::Append).IsOpen(); }},
        {"OpenNativeFile write",
         [](const fsys::path& p) {
             // Write access with creation allowed: a special file already at the path must still
             // be refused, not taken as the file to write.
             plat::NativeAccess a;
             a.read = false;
             a.write = a.create = true;
             return plat::OpenNativeFile(p, a).IsOpen();
         }},
        {"OpenStreamNative rb",
         [](const fsys::path& p) {
             // The stream is closed at once, since only whether it opened counts.
             std::FILE* f = plat::OpenStreamNative(p, "rb");
             if (f) std::fclose(f);
             return f != nullptr;
         }},
        {"OpenStreamNative wb",
         [](const fsys::path& p) {
             std::FILE* f = plat::OpenStreamNative(p, "wb");
             if (f) std::fclose(f);
             return f != nullptr;
         }},
        {"MappedFile", [&](const fsys::path& p) { return plat::MappedFile().MapForReading(win(p)); }},
        {"CopyFileBytes", [&](const fsys::path& p) { return plat::CopyFileBytes(win(p), win(dir / "kopie")); }},
        {"StagedFile in place",
         [](const fsys::path& p) { return plat::StagedFile().Open(p, nullptr, plat::SpecialTarget::WriteInPlace); }},
    };
    // Each opener meets the three special files first and then the regular one, so a refusal is
    // known to depend on the kind of file.
    for (const Opener& o : openers) {
        for (const char* special : {"rohr", "sockel", "/dev/null"}) {
            const fsys::path p = special[0] == '/' ? fsys::path(special) : dir / special;
            // Cleared so that the text checked below cannot come from an earlier opener's failure.
            errno = 0;
            EXPECT_FALSE(o.opens(p)) << o.name << " opened " << p;
            EXPECT_EQ(plat::ErrorText(errno), "not a regular file") << o.name << " on " << p;
        }
        EXPECT_TRUE(o.opens(dir / "datei")) << o.name << " refused a regular file";
        // Openers that write may change the file; "wb", for one, cuts it to zero bytes. The next
        // opener gets the full contents again.
        testenv::WriteFile("spezial/datei", "inhalt");
    }
    std::string cause;
    // The cause is also handed out as text through the second argument, without going through
    // errno.
    EXPECT_FALSE(plat::ReadWholeFileNative(dir / "rohr", &cause));
    EXPECT_EQ(cause, "not a regular file");
    // After all the writing, creating and staging attempts the FIFO is still a FIFO, so no opener
    // replaced it with a file.
    EXPECT_EQ(fsys::status(dir / "rohr").type(), fsys::file_type::fifo);
    ::close(socket);
}

}  // namespace
