// The command line as the system holds it: arguments shown and opened.
#include "arguments.h"

#include <cstdint>

#ifdef _WIN32
std::string shown(const wchar_t* arg) {
    std::string text;
    for (; *arg != L'\0'; ++arg) {
        std::uint32_t c = static_cast<std::uint16_t>(*arg);
        if (c >= 0xD800 && c < 0xDC00 && arg[1] >= 0xDC00 && arg[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(arg[1]) - 0xDC00);
            ++arg;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // half a pair: no letter
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::FILE* openFile(const wchar_t* path) { return _wfopen(path, L"rb"); }
#else
std::string shown(const char* arg) { return arg; }

std::FILE* openFile(const char* path) { return std::fopen(path, "rb"); }
#endif

bool is(const ArgChar* arg, const char* text) {
    for (; *text != '\0'; ++arg, ++text) {
        if (*arg != static_cast<ArgChar>(*text)) return false;
    }
    return *arg == ArgChar{0};
}
