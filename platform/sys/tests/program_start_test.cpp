#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fs/FileOps.h"
#include "sys/ProgramStart.h"
#include "testing/TestEnv.h"

namespace plat {
namespace {

// A settings write past the file-size limit fails with EFBIG and leaves
// neither the file nor its temporary beside it; without the start-up call the
// process ends by SIGXFSZ in the middle of the write.
TEST(ProgramStart, WritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
    const std::filesystem::path dir = testenv::MakeDir("filesize");
    const std::filesystem::path file = dir / "settings.reg";
    const auto write = [&] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = WriteFileAtomicNative(file, std::string(20000, 'x'));
        const int e = errno;
        const bool empty = std::filesystem::is_empty(dir);
        std::_Exit(!ok && e == EFBIG && empty ? 0 : 1);  // no exit handlers: the folder is the parent's
    };
    EXPECT_EXIT(
        {
            PrepareProgramStart("test");
            write();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            IgnoreFileSizeSignal();
            write();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(ScreenCanPaint());  // the offscreen test screen has 32 bits
}

// From DisplayReachable on, a line written to a pipe whose reader has gone
// fails with EPIPE instead of ending the program by SIGPIPE; a program it starts
// gets SIGPIPE's default again (a shell sending itself SIGPIPE ends by it).
TEST(ProgramStart, BrokenPipeFailsTheWriteAndChildrenKeepTheDefault) {
    const auto brokenPipeWrite = [] {
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        ::close(ends[0]);
        const bool failed = ::write(ends[1], "line\n", 5) < 0 && errno == EPIPE;
        const int child = std::system("kill -PIPE $$");
        const bool childEnded = WIFSIGNALED(child) && WTERMSIG(child) == SIGPIPE;
        std::_Exit(failed && childEnded ? 0 : 1);
    };
    EXPECT_EXIT(
        {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (!DisplayReachable("test")) std::_Exit(3);
            brokenPipeWrite();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(brokenPipeWrite(), ::testing::KilledBySignal(SIGPIPE), "");
}

}  // namespace
}  // namespace plat
