// The floor for writing a report: copies standard input to standard output
// with one write (and flush) per line, as the program writes its report,
// and nothing else per line.
#include <cstdio>
#include <cstring>
#include <vector>

int main() {
    std::vector<char> text;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.insert(text.end(), buffer, buffer + got);
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        const char* next = lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
        const auto size = static_cast<std::size_t>(next - at);
        if (std::fwrite(at, 1, size, stdout) != size || std::fflush(stdout) != 0) return 1;
        at = next;
    }
    return 0;
}
