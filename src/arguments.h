// The command line as the system holds it: on Windows in UTF-16, so that a
// file name opens whatever the code pages, which the narrow command line
// would have turned into '?'; elsewhere as bytes.
#pragma once

#include <cstdio>
#include <string>

#ifdef _WIN32
using ArgChar = wchar_t;
#else
using ArgChar = char;
#endif

// An argument as text for a message: its bytes, or on Windows its UTF-8.
std::string shown(const ArgChar* arg);

// Opens the file an argument names, for reading bytes.
std::FILE* openFile(const ArgChar* path);

// Whether the argument is exactly this (ASCII) text.
bool is(const ArgChar* arg, const char* text);
