// Country files for the tests: groups as the sample file writes them, any
// bytes as a file, random ones, and what the report reads of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fix.h"
#include "reader.h"
#include "riik.h"

// One country's five lines, as the sample file writes them.
inline std::string group(const std::string& name, const std::string& population, const std::string& area) {
    return "<riik>\n<nimi>" + name + "</nimi>\n<rahvaarv>" + population + "</rahvaarv>\n<pindala>" + area +
           "</pindala>\n</riik>\n";
}

// What the report's reading loop makes of a file: riigid, emptied first and
// then filled, its names, and the two totals.
struct Read {
    std::vector<std::string> names;
    float rahvas = 0;
    std::int64_t pind = 0;
};

inline Read readAll(LineInput& in) {
    riigid.clear();
    Read r;
    EXPECT_TRUE(readCountries(in, r.rahvas, r.pind));  // bytes in memory, or a file that reads to its end
    for (const Riik& riik : riigid) r.names.push_back(riik.nimi);
    return r;
}

inline Read readAll(const std::string& bytes) {
    LineInput in = memoryInput(bytes);
    return readAll(in);
}

// A file holding bytes, open at its start, removed when it goes out of
// scope. Named here rather than by tmpfile, which on Windows names its files
// by a count of the process's own: test programs running side by side would
// share one file.
struct TemporaryFile {
    std::FILE* file = nullptr;
    std::filesystem::path path;
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (file != nullptr) std::fclose(file);
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove(path, ignored);
    }
};

inline void fill(TemporaryFile& t, const std::string& bytes) {
    static std::mt19937_64 names{std::random_device{}()};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    ASSERT_FALSE(error) << error.message();
    char name[40];
    std::snprintf(name, sizeof name, "tihedus-test-%016llx", static_cast<unsigned long long>(names()));
    t.path = folder / name;
    t.file = std::fopen(t.path.string().c_str(), "w+b");
    ASSERT_NE(t.file, nullptr) << t.path;
    std::fwrite(bytes.data(), 1, bytes.size(), t.file);
    std::rewind(t.file);
}

// Records whose names lie around the 64 KiB a line is built in: from just under to just over what the
// report's line leaves a name beside the longest numbers, then 64 KiB less one (three times, as the
// report was once seen to fail), 64 KiB and one more. Their numbers are as long as any the report
// writes.
inline void namesAroundSixtyFourKiB() {
    riigid.clear();
    std::vector<std::size_t> sizes;
    for (std::size_t size = 65536 - 64; size <= 65536 - 40; ++size) sizes.push_back(size);
    for (const std::size_t size : {65535, 65535, 65535, 65536, 65537}) sizes.push_back(size);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        riigid.push_back({std::string(sizes[i], static_cast<char>('a' + i % 26)), -3.4e38f, -2147483647,
                          -1.17549435e-38f, -3.40282347e+38f});
}

// Random lines of the bytes that matter to the reader, with LF and CR LF
// ends, sometimes an end line, sometimes cut short.
inline std::string randomFile(std::mt19937& random) {
    static const char* const kLongName = "a name longer than a string holds inline";
    static const char* const kPieces[] = {"<",       ">",      ",",          "-",           "+",        " ",
                                          "\t",      "1",      "9",          "0",           "x",        "/",
                                          "\r",      "<a>",    "</a>",       "99999999999", kLongName,  "<riik>",
                                          "</riik>", "<nimi>", "<rahvaarv>", "<pindala>",   "</riigid>"};
    std::string bytes;
    const int lines = static_cast<int>(random() % 30);
    for (int i = 0; i < lines; ++i) {
        const int pieces = static_cast<int>(random() % 7);
        for (int p = 0; p < pieces; ++p) bytes += kPieces[random() % std::size(kPieces)];
        if (random() % 50 == 0) bytes += '\0';
        bytes += random() % 4 == 0 ? "\r\n" : "\n";
    }
    if (random() % 3 == 0 && !bytes.empty()) bytes.pop_back();
    return bytes;
}

// What --fix writes of bytes: the new file when it is written, and what it says on the way.
struct Fixed {
    bool written = false;
    std::string text;  // empty when not written
    std::vector<Finding> findings;
    std::uint64_t errors = 0;
};

// fromFile: read from a file, which can be read again where a later number settles an earlier one.
inline Fixed fixBytes(const std::string& bytes, const FixOptions& options = {}, bool fromFile = false,
                      std::size_t mostHeld = kMostHeldInMemory) {
    Fixed f;
    // A writer that hands on the same bytes again and again fails past 16 MiB, rather than fill the memory.
    const ByteSink out{&f.text, [](void* text, const char* bytes, std::size_t size) {
                           static_cast<std::string*>(text)->append(bytes, size);
                           return static_cast<std::string*>(text)->size() <= (std::size_t{16} << 20);
                       }};
    const FindingSink found{&f, [](void* fixed, const Finding& finding) {
                                auto& f = *static_cast<Fixed*>(fixed);
                                f.findings.push_back(finding);
                                f.errors += severityOf(finding.kind) == Severity::kError;
                                return true;
                            }};
    TemporaryFile file;
    if (fromFile) fill(file, bytes);
    LineInput in = fromFile ? fileInput(file.file) : memoryInput(bytes);
    const FixResult result = fixCountries(in, options, out, found, mostHeld);
    EXPECT_FALSE(result.lost);
    f.written = !result.refused && !result.failed && result.read;
    if (!f.written) f.text.clear();
    return f;
}
