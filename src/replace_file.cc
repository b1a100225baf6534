// Writing the file --fix makes: a temporary file, synced and renamed over
// OUT, or copied into it; one failure path for every way out.
#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "report.h"
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using FileStatus = struct _stat64;
int statusOf(const wchar_t* path, FileStatus& status) { return _wstat64(path, &status); }
bool isRegular(const FileStatus& status) { return (status.st_mode & _S_IFMT) == _S_IFREG; }
int createNew(const wchar_t* path, bool scratch) {
    return _wopen(path, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | (scratch ? _O_TEMPORARY | _O_SHORT_LIVED : 0),
                  _S_IREAD | _S_IWRITE);
}
int openInto(const wchar_t* path) { return _wopen(path, _O_WRONLY | _O_APPEND | _O_BINARY); }
int closeFile(int descriptor) { return _close(descriptor); }
int syncFile(int descriptor) { return _commit(descriptor); }
void removeFile(const wchar_t* path) { _wunlink(path); }
bool rewound(int descriptor) { return _lseeki64(descriptor, 0, SEEK_SET) == 0; }
long long readSome(int descriptor, char* bytes, std::size_t size) {
    return _read(descriptor, bytes, static_cast<unsigned>(size));
}
#else
using FileStatus = struct stat;
int statusOf(const char* path, FileStatus& status) { return stat(path, &status); }
bool isRegular(const FileStatus& status) { return S_ISREG(status.st_mode); }
int createNew(const char* path, bool) { return open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }
int openInto(const char* path) { return open(path, O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC); }
int closeFile(int descriptor) { return close(descriptor); }
int syncFile(int descriptor) { return fsync(descriptor); }
void removeFile(const char* path) { unlink(path); }
bool rewound(int descriptor) { return lseek(descriptor, 0, SEEK_SET) == 0; }
long long readSome(int descriptor, char* bytes, std::size_t size) { return read(descriptor, bytes, size); }
#endif

// The signals that end a run, those the system has (SIGPIPE and SIGXFSZ
// are ignored: a failed write), and the temporary file as their handler sees
// it: only what a handler may touch.
constexpr int kEnding[] = {
    SIGINT,    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGQUIT
    SIGQUIT,
#endif
#ifdef SIGALRM
    SIGALRM,
#endif
#ifdef SIGUSR1
    SIGUSR1,
#endif
#ifdef SIGUSR2
    SIGUSR2,
#endif
#ifdef SIGVTALRM
    SIGVTALRM,
#endif
#ifdef SIGPROF
    SIGPROF,
#endif
#ifdef SIGXCPU
    SIGXCPU,
#endif
#ifdef SIGBREAK
    SIGBREAK,
#endif
};
volatile std::sig_atomic_t armed = 0;
int armedDescriptor = -1;
std::filesystem::path::value_type armedPath[4096];

// Removes the temporary file, then ends as the signal would have.
void removeAndEnd(int signal) {
    if (armed != 0) {
        closeFile(armedDescriptor);  // Windows removes no open file
        removeFile(armedPath);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A run of replaceFile: where the bytes go, and its first failure.
struct Replacement {
    std::string shownOut;          // OUT as messages name it
    std::filesystem::path target;  // the file to replace; empty: write into `into`
    int into = -1;                 // standard output, a device, a FIFO
    bool existed = false;          // target is there, as `old` says
    FileStatus old{};
    std::filesystem::path temporaryPath;
    std::string shownTemporary;
    int temporary = -1;
    std::string failure;  // "WHERE: WHAT" of the first failure; empty: none
    std::error_code reason;
};

// What failed, each said in one place.
constexpr char kWriteError[] = "write error";
constexpr char kReadError[] = "read error";
constexpr char kNoTemporary[] = "cannot make a temporary file there";
constexpr char kOutOfMemory[] = "not written: out of memory";

std::error_code errnoCode() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

bool fail(Replacement& r, const std::string& where, const char* what, std::error_code reason = errnoCode()) {
    if (r.failure.empty()) {
        r.failure = where + (what != nullptr ? std::string(": ") + what : "");
        r.reason = reason;
    }
    return false;
}

#ifndef _WIN32
// Whether the path is the system's own link to an open descriptor:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, or under /proc one
// ending in /fd/N (/proc/self/fd/N, /proc/P/task/T/fd/N). Any other path,
// under /proc too, is what it names.
bool descriptorLink(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view last = name.substr(slash + 1);
    const bool number = !last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos;
    if (name == "/dev/stdin" || name == "/dev/stdout" || name == "/dev/stderr") return true;
    if (name.starts_with("/dev/fd/")) return number && slash == 7;
    return name.starts_with("/proc/") && number && name.substr(0, slash).ends_with("/fd") &&
           name.find("/../") == std::string_view::npos && name.find("/./") == std::string_view::npos;
}
#endif

// OUT with its symbolic links followed: the file a new one replaces.
// `descriptor` tells a link of the system's own for an open descriptor
// (/dev/stdout, /proc/self/fd/N), whose file is written into instead.
std::filesystem::path followed(const ArgChar* out, bool& descriptor) {
    std::filesystem::path path = out;
#ifdef _WIN32
    (void)descriptor;
#else
    for (int hop = 0; hop < 40; ++hop) {
        const std::string& name = path.native();
        descriptor = descriptor || descriptorLink(name);
        char link[4096];
        const ssize_t size = readlink(name.c_str(), link, sizeof link);
        if (size <= 0 || static_cast<std::size_t>(size) == sizeof link) break;
        path = path.parent_path() / std::string(link, static_cast<std::size_t>(size));
    }
#endif
    return path;
}

// Standard output's temporary folder; a device's or a FIFO's too.
std::filesystem::path temporaryFolder(Replacement& r) {
#ifdef _WIN32
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) fail(r, r.shownOut, "no temporary folder", error);
    return folder;
#else
    (void)r;
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
#endif
}

// Where the bytes go: OUT's file to replace, or a descriptor to write into.
bool prepare(Replacement& r, const ArgChar* out) {
    if (out == nullptr || is(out, "-")) {
        r.shownOut = "standard output";
        r.into = 1;
    } else {
        r.shownOut = shown(out);
        FileStatus status{};
        r.existed = statusOf(out, status) == 0;
        if (!r.existed && errno != ENOENT) return fail(r, r.shownOut, nullptr);
        bool descriptor = false;
        r.target = followed(out, descriptor);
        r.old = status;
        if (r.existed && (!isRegular(status) || descriptor)) {
            r.target.clear();
            r.into = openInto(out);
            if (r.into < 0) return fail(r, r.shownOut, nullptr);
        } else if (r.existed && status.st_nlink > 1) {
            return fail(r, r.shownOut,
                        "not written: it has other hard links, which a new file in its place would part from it; "
                        "write elsewhere with -o, then copy that over it",
                        {});
        }
    }
    return r.failure.empty();
}

// The temporary file's folder: OUT's, or the temporary folder for what is written into.
std::filesystem::path folderFor(Replacement& r) {
    std::filesystem::path folder = r.target.empty() ? temporaryFolder(r) : r.target.parent_path();
    return folder.empty() ? "." : folder;
}

// The first number to try for a temporary file's name.
std::uint64_t temporaryNumber() {
    std::uint64_t number = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        number ^= std::uint64_t{device()} << 32 ^ device();
    } catch (const std::exception&) {
        // the clock's alone, then: the name is only to be free, the creation keeps it ours
    }
    return number;
}

#ifndef _WIN32
// The signals that end a run held back while a temporary file has a name and no one to remove it.
void holdEnding(sigset_t& before) {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : kEnding) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before);
}
#endif

// The temporary file, made where a signal that ends the run finds it.
bool makeTemporary(Replacement& r, const std::filesystem::path& folder) {
    const std::string shownFolder = shown(folder.c_str());
    if (folder.native().size() + 32 > std::size(armedPath))
        return fail(r, shownFolder, kNoTemporary, {ENAMETOOLONG, std::generic_category()});
    const std::uint64_t number = temporaryNumber();
    for (const int signal : kEnding) {
        if (std::signal(signal, removeAndEnd) == SIG_IGN) std::signal(signal, SIG_IGN);  // as nohup asks
    }
#ifndef _WIN32
    sigset_t before;
    holdEnding(before);  // until it is armed
#endif
    r.temporary = openTemporary(folder, number, r.temporaryPath);
    const std::error_code error = errnoCode();
    if (r.temporary >= 0) {
        r.temporaryPath.native().copy(armedPath, std::size(armedPath) - 1);
        armedPath[r.temporaryPath.native().size()] = 0;
        armedDescriptor = r.temporary;
        armed = 1;
    }
#ifndef _WIN32
    sigprocmask(SIG_SETMASK, &before, nullptr);
#endif
    if (r.temporary < 0) return fail(r, shownFolder, kNoTemporary, error);
    r.shownTemporary = shown(r.temporaryPath.c_str());
    return true;
}

bool writeTemporary(void* context, const char* bytes, std::size_t size) {
    Replacement& r = *static_cast<Replacement*>(context);
    errno = 0;
    return r.failure.empty() && (writeAll(r.temporary, bytes, size) || fail(r, r.shownTemporary, kWriteError));
}

// The whole new file in OUT's place: its mode and owner, synced, renamed.
bool putInPlace(Replacement& r) {
#ifndef _WIN32
    const mode_t mask = umask(0);
    umask(mask);
    if (r.existed) {
        // The owner needs privilege; a group of the user's own does not.
        [[maybe_unused]] const bool owned = fchown(r.temporary, r.old.st_uid, r.old.st_gid) == 0 ||
                                            fchown(r.temporary, static_cast<uid_t>(-1), r.old.st_gid) == 0;
    }
    if (fchmod(r.temporary, r.existed ? r.old.st_mode & 07777 : 0666 & ~mask) != 0)
        return fail(r, r.shownTemporary, "cannot set its mode");
#endif
    errno = 0;
    if (syncFile(r.temporary) != 0 || closeFile(std::exchange(r.temporary, -1)) != 0)
        return fail(r, r.shownTemporary, kWriteError);
    std::error_code error;
    std::filesystem::rename(r.temporaryPath, r.target, error);
    if (error) return fail(r, r.shownOut, "not replaced", error);
    armed = 0;
    r.temporaryPath.clear();
    return true;
}

bool writeInto(void* context, const char* bytes, std::size_t size) {
    Replacement& r = *static_cast<Replacement*>(context);
    errno = 0;
    return r.failure.empty() && (writeAll(r.into, bytes, size) || fail(r, r.shownOut, kWriteError));
}

// The end of what is written into OUT: a descriptor of our own closed, which may say a write failed.
bool closeInto(Replacement& r) {
    errno = 0;
    return r.into == 1 || closeFile(std::exchange(r.into, -1)) == 0 || fail(r, r.shownOut, kWriteError);
}

// The whole new file written into OUT, from the temporary file.
bool copyInto(Replacement& r) {
    std::vector<char> buffer(std::size_t{1} << 16);
    if (!rewound(r.temporary)) return fail(r, r.shownTemporary, kReadError);
    for (;;) {
        const long long size = readSome(r.temporary, buffer.data(), buffer.size());
        if (size < 0) return fail(r, r.shownTemporary, kReadError);
        if (size == 0) return closeInto(r);
        errno = 0;
        if (!writeAll(r.into, buffer.data(), static_cast<std::size_t>(size))) return fail(r, r.shownOut, kWriteError);
    }
}

int replace(Replacement& r, const ArgChar* out, const FileProducer& producer) {
    if (!prepare(r, out)) return 2;
    if (r.target.empty() && !producer.refusesLate) {  // nothing to hold back: no temporary file
        const bool whole = producer.produce(producer.context, ByteSink{&r, writeInto, r.into});
        if (!r.failure.empty()) return 2;
        return !whole ? 1 : closeInto(r) ? 0 : 2;
    }
    const std::filesystem::path folder = folderFor(r);
    if (!r.failure.empty() || !makeTemporary(r, folder)) return 2;
    const bool keep = producer.produce(producer.context, ByteSink{&r, writeTemporary, r.temporary});
    if (!r.failure.empty()) return 2;
    if (!keep) return 1;
    return (r.target.empty() ? copyInto(r) : putInPlace(r)) ? 0 : 2;
}

}  // namespace

int openTemporary(const std::filesystem::path& folder, std::uint64_t number, std::filesystem::path& path,
                  bool scratch) {
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".tihedus-fix-%016llx", static_cast<unsigned long long>(number + attempt));
        path = folder / name;
        descriptor = createNew(path.c_str(), scratch);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    return descriptor;
}

std::FILE* openScratchFile() {
    Replacement r;
    const std::filesystem::path folder = temporaryFolder(r);
    if (!r.failure.empty()) return nullptr;
    std::filesystem::path path;
#ifdef _WIN32
    const int descriptor = openTemporary(folder, temporaryNumber(), path, true);  // deleted when closed
    return descriptor < 0 ? nullptr : _fdopen(descriptor, "w+b");
#else
    sigset_t before;
    holdEnding(before);  // until it has no name
    const int descriptor = openTemporary(folder, temporaryNumber(), path, true);
    if (descriptor >= 0) unlink(path.c_str());
    sigprocmask(SIG_SETMASK, &before, nullptr);
    std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w+b");
    if (file == nullptr && descriptor >= 0) close(descriptor);
    return file;
#endif
}

int replaceFile(const ArgChar* out, const FileProducer& producer) {
    Replacement r;
    int status = 2;
    try {
        status = replace(r, out, producer);
    } catch (const std::bad_alloc&) {
        fail(r, r.shownOut, kOutOfMemory, {});
    } catch (const std::length_error&) {
        fail(r, r.shownOut, kOutOfMemory, {});
    }
    if (r.temporary >= 0) closeFile(r.temporary);
    if (!r.temporaryPath.empty()) removeFile(r.temporaryPath.c_str());
    armed = 0;
    if (r.into > 2) closeFile(r.into);
    if (r.failure.empty()) return status;
    if (r.reason == std::errc::broken_pipe) return 2;  // a reader gone: silent, as command-line tools are
    const std::string reason = r.reason ? ": " + r.reason.message() : "";
    std::fprintf(stderr, "%s: %s%s\n", producer.program, r.failure.c_str(), reason.c_str());
    return 2;
}
