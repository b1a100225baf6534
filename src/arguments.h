// The command line as the system holds it, and the start both programs
// share. On Windows the command line is UTF-16, so that a file name opens
// whatever the code pages, which the narrow command line would have turned
// into '?'; elsewhere it is bytes.
#pragma once

#include <cstdio>
#include <string>

#ifdef _WIN32
using ArgChar = wchar_t;
#else
using ArgChar = char;
#endif

// An argument's text: its bytes (on Windows its UTF-8, half a surrogate
// pair U+FFFD).
std::string textOf(const ArgChar* arg);

// An argument as a message shows it: its text, escaped as escapeText does.
std::string shown(const ArgChar* arg);

// Opens the file an argument names, for reading bytes.
std::FILE* openFile(const ArgChar* path);

// Whether the argument is exactly this (ASCII) text.
bool is(const ArgChar* arg, const char* text);

// The size of an open regular file; -1 for a file that is none (a pipe, a terminal, a device).
long long regularSize(std::FILE* file);

// Whether the path names the file that is open, its links followed (the same device and inode; on
// Windows the same volume and file index); false where the path names nothing.
bool sameFile(std::FILE* file, const ArgChar* path);

// The command line walked as GNU tools read one: options anywhere among the
// operands, "--" ends them, "-" is an operand, and an option that takes a
// value may hold it too: "-oOUT" as "-o OUT", "--output=OUT" as "--output
// OUT".
struct Arguments {
    int argc = 0;
    ArgChar** argv = nullptr;
    // The options that take a value ("-o", "--output"), ended by a null; null: none.
    const char* const* withValue = nullptr;
    int next = 1;
    bool optionsEnded = false;
    ArgChar option[32] = {};            // an option that held its value, without it
    const ArgChar* attached = nullptr;  // that value, until optionValue takes it
};
// The next argument, null after the last; `option` says whether it is one:
// it starts with '-', is not "-" alone and comes before "--" (which itself
// is passed over). An option that holds its value is given without it.
const ArgChar* nextArgument(Arguments& arguments, bool& option);
// The value of the option just walked: the one it held, else the argument
// after it, whatever it is; null when none is left.
const ArgChar* optionValue(Arguments& arguments);

// A program, as its start runs it.
struct Program {
    const char* name;  // for "NAME: out of memory"
    int outOfMemory;   // the exit status then
    // closed: the first standard stream that was closed at the start
    // ("standard input", "standard output", "standard error"), or null.
    int (*run)(int argc, ArgChar** argv, const char* closed);
};

// Runs the program after the set-up both share: SIGPIPE and SIGXFSZ ignored
// (a reader gone or a file-size limit is a failed write), standard input and
// output in binary mode on Windows (line ends are the programs' own), and
// each closed standard stream given a descriptor that fails as a closed one
// does (EBADF), so that no file the program opens takes its number and is
// taken for it. Memory running out (std::bad_alloc, std::length_error) is
// said on standard error and ends the run with outOfMemory.
int startProgram(const Program& program, int argc, ArgChar** argv);

// The entry point: wmain on Windows (with -municode), main elsewhere.
#ifdef _WIN32
#define PROGRAM_MAIN(program) \
    int wmain(int argc, wchar_t** argv) { return startProgram(program, argc, argv); }
#else
#define PROGRAM_MAIN(program) \
    int main(int argc, char** argv) { return startProgram(program, argc, argv); }
#endif
