// The file --fix writes, whole or not at all: made in a temporary file of
// our own, then put in OUT's place, or written into OUT where OUT is no file
// to replace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "arguments.h"

// Takes the next bytes of the new file; false when they could not be
// written (replaceFile then says why and ends with 2).
struct ByteSink {
    void* context = nullptr;
    bool (*write)(void* context, const char* bytes, std::size_t size) = nullptr;
    // Where write puts the bytes, for a producer that writes there itself and
    // says why when that fails; -1: none.
    int descriptor = -1;
};

// Writes the whole new file through the sink, and says whether it is to be
// kept; when not, it says why itself.
struct FileProducer {
    void* context = nullptr;
    bool (*produce)(void* context, const ByteSink& sink) = nullptr;
    const char* program = "tihedus-check";  // what replaceFile's messages start with
    // Whether it may refuse once it has begun writing. One that may not (it fails only where a write
    // fails) writes straight into an OUT that is written into rather than replaced.
    bool refusesLate = true;
    // Opens what the bytes are made from, once OUT is judged and before anything is made, so that a
    // descriptor OUT names (/dev/fd/3) is the caller's and never one the run opened itself: its
    // descriptor, or -1 when it cannot be opened (it says why; replaceFile ends with 2). An OUT written
    // into that is this very file is refused. Null: nothing to open.
    int (*openInput)(void* context) = nullptr;
};

// Writes what the producer makes to OUT (null or "-": standard output): 0
// written; 1 the producer refused, and nothing is written anywhere; 2
// failed, after one line on standard error naming the path and giving the
// system's reason (a failed sink write, and memory running out in the
// producer: std::bad_alloc and std::length_error are caught here); a
// standard output or FIFO whose reader has gone fails with no line.
//
// The bytes go to a temporary file beside OUT's file, which is renamed over
// it once whole and synced: a symbolic link is followed (its target
// replaced, the link kept); the new file takes an existing OUT's mode, and
// its owner and group as far as the user may set them (a new OUT: what the
// umask gives); an OUT with other hard links is refused. Standard output,
// and an OUT that is no regular file (a device, a FIFO) or a link to an open
// descriptor (/dev/stdout, /proc/self/fd/N, judged by the folder it resolves
// to, not by its spelling), are written into from a temporary file in the
// temporary folder ($TMPDIR or /tmp; Windows' own) at the end, so that a
// refusal writes nothing there either; or straight away, with no temporary
// file, for a producer that never refuses late.
//
// Nothing is left of the temporary file, whatever ends the run: on Linux it
// has no name until it is whole (O_TMPFILE), and is then named and renamed
// over OUT with the signals that end a run held back; where the system or
// file system has no such file (and on Windows) it has a name from the
// start, removed on every way out and by a handler of the signals that end a
// run (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGBREAK: those the system has; one ignored
// stays ignored). One written into OUT never has a name (on Windows: deleted
// when closed). On POSIX OUT's folder is opened once, so that the file is
// made and renamed in the folder OUT's path named at the start. Mode, owner
// and links are POSIX only.
int replaceFile(const ArgChar* out, const FileProducer& producer);

// For tests: temporary files made as where the system has no file without a
// name, with a name from the start; the setting before.
bool setNamedTemporaries(bool named);

// Creates a new file in `folder`, exclusively (never opening one that is
// there, nor following a link) and readable by its owner alone (0600): the
// first free one of the names .tihedus-fix- and 16 hex digits of number,
// number + 1, ..., 100 at most. Its descriptor, open for reading and
// writing, and its name in `path`; or -1, errno saying why.
// scratch: on Windows the file is deleted when it is closed.
int openTemporary(const std::filesystem::path& folder, std::uint64_t number, std::filesystem::path& path,
                  bool scratch = false);

// A scratch file of the run's own, open for reading and writing bytes, in the
// temporary folder: its name removed at once (POSIX) or deleted when it is
// closed (Windows), so that nothing is left of it whatever ends the run; null
// where none can be made.
std::FILE* openScratchFile();
