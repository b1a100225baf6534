// A name as --fix writes it, without the blanks and line ends around it: written apart from the program,
// for the oracles of the tests and the fuzzer.
#pragma once

#include <string>
#include <string_view>

inline std::string trimmed(std::string name) {
    static const std::string_view kBlanks[] = {" ", "\t", "\r", "\n", "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF"};
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view b : kBlanks) {
            if (name.starts_with(b)) name.erase(0, b.size()), more = true;
            if (name.ends_with(b)) name.erase(name.size() - b.size()), more = true;
        }
    }
    return name;
}
