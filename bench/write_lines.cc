// The floor for writing a report: copies standard input to standard output
// with one write(2) per line (_write on Windows), as the program writes its
// report, and nothing else per line. The input is read whole first.
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

int main() {
#ifdef _WIN32
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#endif
    std::vector<char> text;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.insert(text.end(), buffer, buffer + got);
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        const char* next = lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
        const auto size = static_cast<unsigned>(next - at);
#ifdef _WIN32
        if (_write(1, at, size) != static_cast<int>(size)) return 1;
#else
        if (write(1, at, size) != static_cast<ssize_t>(size)) return 1;
#endif
        at = next;
    }
    return 0;
}
