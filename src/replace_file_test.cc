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
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif
#ifdef __linux__
#include <sys/syscall.h>

#include <cerrno>
#include <cstring>
#endif

#ifdef __linux__
// fsync for the whole test program (the linker takes a definition of the program's own before the C
// library's): the system's, but where a test makes it fail.
static bool syncFails = false;
extern "C" int fsync(int descriptor) {
    if (!syncFails) return static_cast<int>(syscall(SYS_fsync, descriptor));
    errno = EIO;
    return -1;
}
#endif

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, empty.
fs::path freshFolder(const char* name) {
    // The name is the same on every run, so whatever an interrupted run left behind goes first;
    // two tests must not share a name.
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A file that cannot be opened reads as an empty string, just like an empty file. Binary mode
// keeps line ends as they are on disk.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary: it closes at the end of the statement, so the bytes can be read back
// by the next one. Text already in the file is replaced.
void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool temporaryLeft(const fs::path& folder) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".tihedus-fix-", 0) == 0) return true;
    return false;
}

TEST(OpenTemporary, NeverOpensAFileThatIsThere) {
    const fs::path folder = freshFolder("tihedus-open-temporary");
    put(folder / ".tihedus-fix-0000000000000001", "theirs");
    put(folder / "victim", "victim");
    std::error_code linked;
    fs::create_symlink(folder / "victim", folder / ".tihedus-fix-0000000000000002",
                       linked);  // where the system can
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

// The write comes before the choice, so a refusal or an exception arrives when part of the output
// has already been handed over.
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

// Whether the folder's file system makes files without a name (O_TMPFILE), as replaceFile does first.
bool namelessFilesIn(const fs::path& folder) {
#if defined(O_TMPFILE)
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (descriptor >= 0) close(descriptor);
    return descriptor >= 0 && access("/proc/self/fd", F_OK) == 0;
#else
    (void)folder;
    return false;
#endif
}

// Writes "new" and checks that its temporary file has a name or has none, as the context says.
bool produceAndLook(void* context, const ByteSink& sink) {
    const auto& [folder, named] = *static_cast<std::pair<fs::path, bool>*>(context);
    EXPECT_TRUE(sink.write(sink.context, "new", 3));
    EXPECT_EQ(temporaryLeft(folder), named);
    return true;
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
    for (const bool named : {false, true}) {
        const bool before = setNamedTemporaries(named);
        std::pair<fs::path, bool> look{folder, named || !namelessFilesIn(folder)};
        put(out, "old");
        EXPECT_EQ(replaceFile(out.c_str(), FileProducer{&look, produceAndLook}), 0);
        EXPECT_EQ(contents(out), "new");
        EXPECT_FALSE(temporaryLeft(folder));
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
        setNamedTemporaries(before);
    }
    fs::remove_all(folder);
}

// The new file synced before it takes OUT's place: where the sync fails, OUT stays as it was, and the
// run fails, saying why.
TEST(ReplaceFile, AFailedSyncLeavesOutAsItWas) {
#ifndef __linux__
    GTEST_SKIP() << "the sync is made to fail on Linux only";
#else
    const fs::path folder = freshFolder("tihedus-replace-file-sync");
    const fs::path out = folder / "out.xml";
    put(out, "old");
    Then then = Then::kKeep;
    testing::internal::CaptureStderr();
    syncFails = true;
    const int status = replaceFile(out.c_str(), FileProducer{&then, produce});
    syncFails = false;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(contents(out), "old");
    EXPECT_FALSE(temporaryLeft(folder));
    EXPECT_NE(said.find(std::string(": write error: ") + std::strerror(EIO) + "\n"), std::string::npos) << said;
    fs::remove_all(folder);
#endif
}

#ifndef _WIN32
// A producer that writes "new" and is then ended by the signal its context names.
bool produceAndDie(void* context, const ByteSink& sink) {
    EXPECT_TRUE(sink.write(sink.context, "new", 3));
    std::raise(*static_cast<int*>(context));
    return true;
}

TEST(ReplaceFile, NothingIsLeftWhateverSignalEndsTheRun) {
    const fs::path folder = freshFolder("tihedus-replace-signal");
    const fs::path out = folder / "out.xml";
    const struct {
        bool named;  // the temporary file has a name from the start, as where the system has no other
        int signal;
    } cases[] = {{true, SIGTERM}, {true, SIGQUIT}, {false, SIGTERM}, {false, SIGKILL}};
    for (const auto& c : cases) {
        if (!c.named && !namelessFilesIn(folder)) continue;  // no file without a name here: SIGKILL would leave one
        put(out, "old");
        int signal = c.signal;
        EXPECT_EXIT(
            {
                setNamedTemporaries(c.named);
                replaceFile(out.c_str(), FileProducer{&signal, produceAndDie});
            },
            testing::KilledBySignal(c.signal), "");
        EXPECT_EQ(contents(out), "old");
        EXPECT_FALSE(temporaryLeft(folder)) << "signal " << c.signal << (c.named ? ", named" : "");
    }
    fs::remove_all(folder);
}

// A producer that writes "new", ends the process whose working folder OUT is given through, and
// writes more.
bool produceAndEndTheFolder(void* context, const ByteSink& sink) {
    const pid_t process = *static_cast<pid_t*>(context);
    EXPECT_TRUE(sink.write(sink.context, "new", 3));
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
    EXPECT_TRUE(sink.write(sink.context, " file", 5));
    return true;
}

TEST(ReplaceFile, TheFolderIsTheOneOutNamedAtTheStart) {
    const fs::path folder = freshFolder("tihedus-replace-folder");
    put(folder / "out.xml", "old");
    for (const bool named : {false, true}) {
        pid_t process = fork();
        ASSERT_GE(process, 0);
        if (process == 0) {  // a process in the folder, until it is ended
            if (chdir(folder.c_str()) == 0) pause();
            _exit(1);
        }
        const fs::path out = "/proc/" + std::to_string(process) + "/cwd/out.xml";
        for (int wait = 0; wait < 1000 && fs::equivalent(out.parent_path(), fs::current_path()); ++wait) usleep(1000);
        const bool before = setNamedTemporaries(named);
        EXPECT_EQ(replaceFile(out.c_str(), FileProducer{&process, produceAndEndTheFolder}), 0);
        setNamedTemporaries(before);
        EXPECT_EQ(contents(folder / "out.xml"), "new file");
        EXPECT_FALSE(temporaryLeft(folder));
        put(folder / "out.xml", "old");
    }
    fs::remove_all(folder);
}

// A file open for appending at descriptor 9, holding "old"; descriptor 9 closed at the end.
struct AppendedAt9 {
    fs::path path;
    explicit AppendedAt9(const fs::path& p) : path(p) {
        put(path, "old");
        const int descriptor = open(path.c_str(), O_WRONLY | O_APPEND);
        dup2(descriptor, 9);
        close(descriptor);
    }
    ~AppendedAt9() { close(9); }
};

TEST(ReplaceFile, ADescriptorsLinkIsWrittenIntoHoweverItIsSpelt) {
    if (access("/proc/self/fd", F_OK) != 0) GTEST_SKIP() << "no /proc here";
    const fs::path folder = freshFolder("tihedus-replace-descriptor");
    const fs::path home = fs::current_path();
    fs::create_symlink("//dev/fd/9", folder / "link");
    fs::create_directory(folder / "fd");
    const std::string here = folder.native();
    const struct {
        std::string out;
        const char* from;  // the working folder for a relative OUT; null: here
        bool into;         // true: written into, after what the file held; false: replaced
    } cases[] = {
        {"/dev/fd/9", nullptr, true},
        {"/proc/self/fd/9", nullptr, true},
        {"/dev//fd/9", nullptr, true},
        {"/dev/./fd/9", nullptr, true},
        {"/dev/fd//9", nullptr, true},
        {"//proc/self/fd/9", nullptr, true},
        {"/proc//self/fd/9", nullptr, true},
        {"/proc/self/fd/./9", nullptr, true},
        {"/proc/self/../self/fd/9", nullptr, true},
        {"/proc/thread-self/fd/9", nullptr, true},
        {"/proc/" + std::to_string(getpid()) + "/task/" + std::to_string(getpid()) + "/fd/9", nullptr, true},
        {"fd/9", "/proc/self", true},
        {"9", "/proc/self/fd", true},
        {here + "/link", nullptr, true},
        // Regular files that only look like descriptors' links.
        {"/proc/self/cwd/fd/9", here.c_str(), false},
        {"/proc/self/root" + here + "/fd/9", nullptr, false},
        {"fd/9", here.c_str(), false},
    };
    for (const auto& c : cases) {
        const AppendedAt9 appended(c.into ? folder / "appended" : folder / "fd" / "9");
        if (c.from != nullptr) {
            ASSERT_EQ(chdir(c.from), 0);
        }
        testing::internal::CaptureStderr();
        Then keep = Then::kKeep;
        const int status = replaceFile(c.out.c_str(), FileProducer{&keep, produce});
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(chdir(home.c_str()), 0);
        EXPECT_EQ(status, 0) << c.out << ": " << said;
        EXPECT_EQ(contents(appended.path), c.into ? "oldnew" : "new") << c.out;
        EXPECT_FALSE(temporaryLeft(folder)) << c.out;
    }
    fs::remove_all(folder);
}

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
