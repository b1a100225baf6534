// Tests of the file --fix writes: whole or not at all, in a file of our own.
#include "replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, empty.
fs::path freshFolder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool temporaryLeft(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".tihedus-fix-", 0) == 0) return true;
    return false;
}

TEST(OpenTemporary, NeverOpensAFileThatIsThere) {
    const fs::path folder = freshFolder("tihedus-open-temporary");
    put(folder / ".tihedus-fix-0000000000000001", "theirs");
    put(folder / "victim", "victim");
    std::error_code linked;
    fs::create_symlink(folder / "victim", folder / ".tihedus-fix-0000000000000002", linked);  // where the system can
    fs::path path;
    const int descriptor = openTemporary(folder, 1, path);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(path, folder / (linked ? ".tihedus-fix-0000000000000002" : ".tihedus-fix-0000000000000003"));
#ifdef _WIN32
    EXPECT_EQ(_write(descriptor, "ours", 4), 4);
    _close(descriptor);
#else
    EXPECT_EQ(write(descriptor, "ours", 4), 4);
    struct stat status {};
    ASSERT_EQ(fstat(descriptor, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);  // whatever the umask
    close(descriptor);
#endif
    EXPECT_EQ(contents(folder / ".tihedus-fix-0000000000000001"), "theirs");
    EXPECT_EQ(contents(folder / "victim"), "victim");
    EXPECT_EQ(contents(path), "ours");
    fs::remove_all(folder);
}

// A producer that writes "new" and then does what its context says.
enum class Then { kKeep, kRefuse, kRunOutOfMemory, kAskTooMuch };

bool produce(void* context, const ByteSink& sink) {
    EXPECT_TRUE(sink.write(sink.context, "new", 3));
    switch (*static_cast<Then*>(context)) {
        case Then::kKeep: return true;
        case Then::kRefuse: return false;
        case Then::kRunOutOfMemory: throw std::bad_alloc();
        case Then::kAskTooMuch: throw std::length_error("too long");
    }
    return false;
}

TEST(ReplaceFile, WritesAllOrNothingAndLeavesNoTemporary) {
    const struct {
        Then then;
        bool existed;
        int status;
        const char* after;  // null: no file
        const char* said;   // what standard error holds
    } cases[] = {
        {Then::kKeep, true, 0, "new", ""},
        {Then::kKeep, false, 0, "new", ""},
        {Then::kRefuse, true, 1, "old", ""},
        {Then::kRefuse, false, 1, nullptr, ""},
        {Then::kRunOutOfMemory, true, 2, "old", ": not written: out of memory\n"},
        {Then::kAskTooMuch, false, 2, nullptr, ": not written: out of memory\n"},
    };
    const fs::path folder = freshFolder("tihedus-replace-file");
    const fs::path out = folder / "out.xml";
    for (const auto& c : cases) {
        fs::remove(out);
        if (c.existed) put(out, "old");
        Then then = c.then;
        testing::internal::CaptureStderr();
        EXPECT_EQ(replaceFile(out.c_str(), FileProducer{&then, produce}), c.status);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, *c.said == '\0' ? "" : "tihedus-check: " + shown(out.c_str()) + c.said);
        EXPECT_EQ(fs::exists(out), c.after != nullptr);
        if (c.after != nullptr) {
            EXPECT_EQ(contents(out), c.after);
        }
        EXPECT_FALSE(temporaryLeft(folder));
    }
    fs::remove_all(folder);
}

#ifndef _WIN32
// replaceFile in a process that leaves no core when a signal ends it; it exits 0 when none does.
void replaceUncored(const fs::path& out, const FileProducer& producer) {
    rlimit noCore{};
    setrlimit(RLIMIT_CORE, &noCore);
    replaceFile(out.c_str(), producer);
    std::exit(0);
}

// A producer that never refuses, as the report's, stopped by a signal halfway: each signal that ends a run
// leaves no temporary file beside OUT, and OUT as it was.
TEST(ReplaceFile, EndingSignalsLeaveNoTemporary) {
    const fs::path folder = freshFolder("tihedus-replace-file-signals");
    const fs::path out = folder / "report.txt";
    put(out, "old");
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU}) {
        int raised = signal;
        const FileProducer halfway{&raised,
                                   [](void* context, const ByteSink& sink) {
                                       EXPECT_TRUE(sink.write(sink.context, "Keskmine", 8));
                                       std::raise(*static_cast<int*>(context));
                                       return true;
                                   },
                                   "tihedus", false};
        EXPECT_EXIT(replaceUncored(out, halfway), testing::KilledBySignal(signal), "") << signal;
        EXPECT_FALSE(temporaryLeft(folder)) << signal;
        EXPECT_EQ(contents(out), "old") << signal;
    }
    fs::remove_all(folder);
}
#endif

}  // namespace
