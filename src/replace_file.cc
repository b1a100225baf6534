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
bool rewound(int descriptor) { return _lseeki64(descriptor, 0, SEEK_SET) == 0; }
long long readSome(int descriptor, char* bytes, std::size_t size) {
    return _read(descriptor, bytes, static_cast<unsigned>(size));
}
#else
using FileStatus = struct stat;
int statusOf(const char* path, FileStatus& status) { return stat(path, &status); }
bool isRegular(const FileStatus& status) { return S_ISREG(status.st_mode); }
int createNew(int folder, const char* name) {
    return openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}
int openInto(const char* path) { return open(path, O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC); }
int closeFile(int descriptor) { return close(descriptor); }
int syncFile(int descriptor) { return fsync(descriptor); }
bool rewound(int descriptor) { return lseek(descriptor, 0, SEEK_SET) == 0; }
long long readSome(int descriptor, char* bytes, std::size_t size) { return read(descriptor, bytes, size); }
#endif

// Where temporary files are made. On POSIX the folder is opened once, so that
// the file is made, named, renamed and removed in the folder its path named at
// the start, whatever that path comes to name during the run (/proc/P/cwd of a
// process that ends); on Windows it is the path.
struct Folder {
    std::filesystem::path path;
    int descriptor = -1;
};

bool namedOnly = false;  // as where the system has no file without a name (setNamedTemporaries)

// The signals that end a run, those the system has (SIGPIPE and SIGXFSZ
// are ignored: a failed write), and the temporary file as their handler sees
// it: only what a handler may touch. Only a temporary file with a name is
// armed: one without leaves nothing, whatever ends the run.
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
int armedFolder = -1;                               // POSIX: the folder armedName is in
std::filesystem::path::value_type armedName[4096];  // Windows: the whole path

// Removes a temporary file's name: on POSIX in the folder, on Windows at its path.
void removeNamed(int folder, const std::filesystem::path::value_type* name) {
#ifdef _WIN32
    (void)folder;
    _wunlink(name);
#else
    unlinkat(folder, name, 0);
#endif
}

// Removes the temporary file, then ends as the signal would have.
void removeAndEnd(int signal) {
    if (armed != 0) {
        closeFile(armedDescriptor);  // Windows removes no open file
        removeNamed(armedFolder, armedName);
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
    Folder folder;  // where the temporary file is made: target's, or the temporary folder
    // The temporary file: its name in the folder (on Windows its path), empty while it has none.
    std::filesystem::path temporaryName;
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

// The first free name of .tihedus-fix- and 16 hex digits of number, number + 1,
// ..., 100 at most, that `make` takes (0 or a descriptor; -1 and errno EEXIST:
// taken); what it gave, and the name in `name`.
template <class Make>
int firstFree(std::uint64_t number, std::filesystem::path& name, Make make) {
    int made = -1;
    for (int attempt = 0; attempt < 100 && made < 0; ++attempt) {
        char text[32];
        std::snprintf(text, sizeof text, ".tihedus-fix-%016llx", static_cast<unsigned long long>(number + attempt));
        name = text;
        made = make(name);
        if (made < 0 && errno != EEXIST) break;
    }
    return made;
}

#ifndef _WIN32
// Whether a path, resolved, is a process's folder of descriptor links:
// /proc/P/fd, /proc/P/task/T/fd.
bool descriptorFolder(std::string_view path) {
    const auto number = [&path] {
        const std::size_t digits = path.find_first_not_of("0123456789");
        if (digits == 0 || digits == std::string_view::npos) return false;
        path.remove_prefix(digits);
        return true;
    };
    if (!path.starts_with("/proc/")) return false;
    path.remove_prefix(6);
    if (!number()) return false;
    if (path.starts_with("/task/")) {
        path.remove_prefix(6);
        if (!number()) return false;
    }
    return path == "/fd";
}

// Whether the path is the system's own link to an open descriptor: a number in
// a folder that is, its links and steps resolved, a process's descriptor
// folder, as /proc/self/fd/N, /dev/fd/N (a link to /proc/self/fd) and
// /proc/P/task/T/fd/N are, however they are spelt. Any other path, under /proc
// too (/proc/self/cwd/fd/3), is what it names.
bool descriptorLink(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view last = std::string_view(path).substr(slash + 1);  // npos + 1: 0
    if (last.empty() || last.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char* real = realpath(parent.c_str(), nullptr);
    const bool is = real != nullptr && descriptorFolder(real);
    std::free(real);
    return is;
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
    for (int hop = 0; hop < 40 && !(descriptor = descriptorLink(path.native())); ++hop) {
        char link[4096];
        const ssize_t size = readlink(path.c_str(), link, sizeof link);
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
        if (descriptor && !r.existed)
            return fail(r, r.shownOut, nullptr, {EBADF, std::generic_category()});  // as the system says it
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

// Whether the descriptor written into is the file the bytes are made from: it would be written into
// after what it holds, not replaced.
bool intoInput(const Replacement& r, int input) {
#ifdef _WIN32
    (void)r, (void)input;
    return false;  // no file numbers to tell one file by
#else
    struct stat into {
    }, from{};
    return r.into >= 0 && input >= 0 && fstat(r.into, &into) == 0 && fstat(input, &from) == 0 &&
           S_ISREG(into.st_mode) && into.st_dev == from.st_dev && into.st_ino == from.st_ino;
#endif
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
// The signals that end a run held back while a temporary file has a name and no
// one to remove it.
struct HeldEnding {
    sigset_t before;
    HeldEnding() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : kEnding) sigaddset(&ending, signal);
        sigprocmask(SIG_BLOCK, &ending, &before);
    }
    ~HeldEnding() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    HeldEnding(const HeldEnding&) = delete;
    HeldEnding& operator=(const HeldEnding&) = delete;
};

// The folder, opened: for its path only, where the system can (a folder one may
// write in but not list is one to make files in).
int openFolder(const std::filesystem::path& folder) {
#ifdef O_PATH
    return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

// A file in the folder with no name, which can be given one once it is whole
// (O_TMPFILE); -1, errno saying why, and `lacking` where the system or the
// folder's file system has none.
int openNameless(int folder, bool& lacking) {
    lacking = true;
#ifdef O_TMPFILE
    if (namedOnly) return -1;
    const int descriptor = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    lacking = descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS);
    return descriptor;
#else
    (void)folder;
    return -1;
#endif
}
#endif

// A temporary file of the run's own in the folder that never has a name,
// whatever ends the run: on POSIX one without a name, or where there is none
// its name removed at once, with the ending signals held back between; on
// Windows deleted when it is closed. -1, errno saying why.
int unnamedTemporary(const Folder& folder) {
    std::filesystem::path name;
#ifdef _WIN32
    return firstFree(temporaryNumber(), name,
                     [&](const std::filesystem::path& n) { return createNew((folder.path / n).c_str(), true); });
#else
    bool lacking = false;
    int descriptor = openNameless(folder.descriptor, lacking);
    if (descriptor >= 0 || !lacking) return descriptor;
    const HeldEnding held;  // until it has no name
    descriptor = firstFree(temporaryNumber(), name,
                           [&](const std::filesystem::path& n) { return createNew(folder.descriptor, n.c_str()); });
    if (descriptor >= 0) unlinkat(folder.descriptor, name.c_str(), 0);
    return descriptor;
#endif
}

// The temporary file in its folder. One written into OUT at the end never has a
// name; one to take OUT's place has none until it is whole (where the system
// has such files), or else one that a signal that ends the run removes.
bool makeTemporary(Replacement& r) {
    const std::string shownFolder = shown(r.folder.path.c_str());
    const std::string shownNameless = shownFolder + ": the temporary file there";
#ifndef _WIN32
    r.folder.descriptor = openFolder(r.folder.path);
    if (r.folder.descriptor < 0) return fail(r, shownFolder, kNoTemporary);
#endif
    if (r.target.empty()) {
        r.temporary = unnamedTemporary(r.folder);
        if (r.temporary < 0) return fail(r, shownFolder, kNoTemporary);
        r.shownTemporary = shownNameless;
        return true;
    }
#ifndef _WIN32
    bool lacking = false;
    // Linked in through /proc/self/fd, which may be missing (a chroot): then it cannot be named.
    if (access("/proc/self/fd", F_OK) == 0) {
        r.temporary = openNameless(r.folder.descriptor, lacking);
        if (r.temporary >= 0) {
            r.shownTemporary = shownNameless;
            return true;
        }
        if (!lacking) return fail(r, shownFolder, kNoTemporary);
    }
#endif
    if (r.folder.path.native().size() + 32 > std::size(armedName))
        return fail(r, shownFolder, kNoTemporary, {ENAMETOOLONG, std::generic_category()});
    for (const int signal : kEnding) {
        if (std::signal(signal, removeAndEnd) == SIG_IGN) std::signal(signal, SIG_IGN);  // as nohup asks
    }
    {
#ifdef _WIN32
        r.temporary = firstFree(temporaryNumber(), r.temporaryName, [&](const std::filesystem::path& n) {
            return createNew((r.folder.path / n).c_str(), false);
        });
        if (r.temporary >= 0) r.temporaryName = r.folder.path / r.temporaryName;
#else
        const HeldEnding held;  // until it is armed
        r.temporary = firstFree(temporaryNumber(), r.temporaryName, [&](const std::filesystem::path& n) {
            return createNew(r.folder.descriptor, n.c_str());
        });
#endif
        if (r.temporary < 0) {
            r.temporaryName.clear();
            return fail(r, shownFolder, kNoTemporary);
        }
        r.temporaryName.native().copy(armedName, std::size(armedName) - 1);
        armedName[r.temporaryName.native().size()] = 0;
        armedDescriptor = r.temporary;
        armedFolder = r.folder.descriptor;
        armed = 1;
    }
    r.shownTemporary = shown((r.folder.path / r.temporaryName.filename()).c_str());
    return true;
}

bool writeTemporary(void* context, const char* bytes, std::size_t size) {
    Replacement& r = *static_cast<Replacement*>(context);
    errno = 0;
    return r.failure.empty() && (writeAll(r.temporary, bytes, size) || fail(r, r.shownTemporary, kWriteError));
}

#ifndef _WIN32
// The nameless temporary file, whole and synced, named in its folder and
// closed, then renamed over OUT, with the signals that end a run held back
// while it has a name.
bool nameAndRename(Replacement& r) {
    const HeldEnding held;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", r.temporary);
    const int linked = firstFree(temporaryNumber(), r.temporaryName, [&](const std::filesystem::path& n) {
        if (linkat(AT_FDCWD, self, r.folder.descriptor, n.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        const int error = errno;
        if (error != EEXIST && linkat(r.temporary, "", r.folder.descriptor, n.c_str(), AT_EMPTY_PATH) == 0)
            return 0;  // where /proc is not what it should be, with the privilege this takes
        errno = error;
        return -1;
    });
    if (linked < 0) {
        r.temporaryName.clear();
        struct stat folder {};
        if (fstat(r.folder.descriptor, &folder) == 0 && folder.st_nlink == 0)
            return fail(r, r.shownOut, "not replaced: its folder was removed during the run", {});
        return fail(r, r.shownOut, "not replaced");
    }
    errno = 0;
    if (closeFile(std::exchange(r.temporary, -1)) != 0) return fail(r, r.shownTemporary, kWriteError);
    const bool renamed =
        renameat(r.folder.descriptor, r.temporaryName.c_str(), r.folder.descriptor, r.target.filename().c_str()) == 0;
    if (!renamed) {
        fail(r, r.shownOut, "not replaced");
        unlinkat(r.folder.descriptor, r.temporaryName.c_str(),
                 0);  // while the signals are held
    }
    r.temporaryName.clear();
    return renamed;
}
#endif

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
    if (syncFile(r.temporary) != 0) return fail(r, r.shownTemporary, kWriteError);
#ifndef _WIN32
    if (r.temporaryName.empty()) return nameAndRename(r);
#endif
    if (closeFile(std::exchange(r.temporary, -1)) != 0) return fail(r, r.shownTemporary, kWriteError);
#ifdef _WIN32
    std::error_code error;
    std::filesystem::rename(r.temporaryName, r.target, error);
    if (error) return fail(r, r.shownOut, "not replaced", error);
#else
    if (renameat(r.folder.descriptor, r.temporaryName.c_str(), r.folder.descriptor, r.target.filename().c_str()) != 0)
        return fail(r, r.shownOut, "not replaced");
#endif
    armed = 0;
    r.temporaryName.clear();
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
    if (producer.openInput != nullptr) {
        const int input = producer.openInput(producer.context);
        if (input < 0) return 2;
        if (intoInput(r, input))
            return fail(r, r.shownOut,
                        "not written: it is the input file itself, which would be written into after what it holds; "
                        "give the file's own name as OUT to replace it",
                        {}),
                   2;
    }
    if (r.target.empty() && !producer.refusesLate) {  // nothing to hold back: no temporary file
        const bool whole = producer.produce(producer.context, ByteSink{&r, writeInto, r.into});
        if (!r.failure.empty()) return 2;
        return !whole ? 1 : closeInto(r) ? 0 : 2;
    }
    r.folder.path = folderFor(r);
    if (!r.failure.empty() || !makeTemporary(r)) return 2;
    const bool keep = producer.produce(producer.context, ByteSink{&r, writeTemporary, r.temporary});
    if (!r.failure.empty()) return 2;
    if (!keep) return 1;
    return (r.target.empty() ? copyInto(r) : putInPlace(r)) ? 0 : 2;
}

}  // namespace

int openTemporary(const std::filesystem::path& folder, std::uint64_t number, std::filesystem::path& path,
                  bool scratch) {
    std::filesystem::path name;
#ifdef _WIN32
    const int descriptor = firstFree(
        number, name, [&](const std::filesystem::path& n) { return createNew((folder / n).c_str(), scratch); });
#else
    (void)scratch;
    const int at = openFolder(folder);
    const int descriptor =
        at < 0 ? -1 : firstFree(number, name, [&](const std::filesystem::path& n) { return createNew(at, n.c_str()); });
    const int error = errno;
    if (at >= 0) close(at);
    errno = error;
#endif
    path = folder / name;
    return descriptor;
}

std::FILE* openScratchFile() {
    Replacement r;
    Folder folder{temporaryFolder(r)};
    if (!r.failure.empty()) return nullptr;
#ifndef _WIN32
    folder.descriptor = openFolder(folder.path);
    if (folder.descriptor < 0) return nullptr;
#endif
    const int descriptor = unnamedTemporary(folder);
#ifdef _WIN32
    return descriptor < 0 ? nullptr : _fdopen(descriptor, "w+b");
#else
    close(folder.descriptor);
    std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w+b");
    if (file == nullptr && descriptor >= 0) close(descriptor);
    return file;
#endif
}

bool setNamedTemporaries(bool named) { return std::exchange(namedOnly, named); }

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
    if (!r.temporaryName.empty()) removeNamed(r.folder.descriptor, r.temporaryName.c_str());
    armed = 0;
    if (r.into > 2) closeFile(r.into);
#ifndef _WIN32
    if (r.folder.descriptor >= 0) close(r.folder.descriptor);
#endif
    if (r.failure.empty()) return status;
    if (r.reason == std::errc::broken_pipe) return 2;  // a reader gone: silent, as command-line tools are
    const std::string reason = r.reason ? ": " + r.reason.message() : "";
    std::fprintf(stderr, "%s: %s%s\n", producer.program, r.failure.c_str(), reason.c_str());
    return 2;
}
