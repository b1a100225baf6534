// libFuzzer target: any bytes as the country file, through the reader, the
// average, the ranking and the report. Checks what must hold for every input:
// - reading the bytes as a file, a few bytes at a time, gives the same
//   records, names and totals as reading them from memory;
// - the usual group read at once shows a watcher the same pieces, lines and
//   records as its lines read one by one;
// - the records end, whole, in exactly the exchange procedure's order;
// - the report starts with the average line, then has one line per record,
//   in that order, each ending in the record's name;
// - tihedus-check counts as many countries as the report has, tells its
//   findings in file order (the same when they wait in its scratch file
//   as in memory), and has an error exactly when the report's
//   records are not the countries the file's tags say, or the file holds
//   values no country holds;
// - the usual lines read at once say what their pieces of markup say;
// - --fix tells its findings in file order, and what it writes, when it
//   writes, checks clean and is read by the report as the original file says;
// - the picture (--svg) is UTF-8 without controls, every '<' in it starts
//   one of its own tags and every '&' one of its references, whatever the
//   names, and it has a dot with a title for every row.
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "exchange_order.h"
#include "file_kind.h"
#include "fix.h"
#include "number.h"
#include "quotient.h"
#include "ranking.h"
#include "reader.h"
#include "report.h"
#include "riik.h"
#include "svg.h"
#include "tags.h"
#include "trimmed_name.h"
#include "utf8.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

bool sameRecords(const std::vector<Riik>& a, const std::vector<Riik>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].nimi != b[i].nimi || bitsOf(a[i].rahvaarv) != bitsOf(b[i].rahvaarv) || a[i].pindala != b[i].pindala ||
            bitsOf(a[i].tihedus) != bitsOf(b[i].tihedus))
            return false;
    return true;
}

// What the report, or its picture, wrote to a descriptor, read back.
std::string reportText(float tihe, bool svg = false) {
    static const int descriptor = memfd_create("report", 0);
    check(descriptor >= 0, "memfd_create");
    check(ftruncate(descriptor, 0) == 0 && lseek(descriptor, 0, SEEK_SET) == 0, "the report file is emptied");
    check(svg ? writeSvg(descriptor, tihe, 3, "fuzz <&>.xml") : writeReport(descriptor, tihe, 3),
          "the report is written");
    std::string text(static_cast<std::size_t>(lseek(descriptor, 0, SEEK_CUR)), '\0');
    check(pread(descriptor, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()), "read back");
    return text;
}

// Nothing from the file is markup in the picture. Not traced for coverage:
// its loop over every byte is the checker's, not the code under test, and
// traced it took a fifth of the corpus's time (21 s against 17 s here).
__attribute__((no_sanitize("coverage"))) void checkPicture(float tihe) {
    const std::string svg = reportText(tihe, true);
    static const char* const kTags[] = {"<?xml ", "<svg ",   "</svg>", "<title>",  "</title>",  "<style>", "</style>",
                                        "<rect ", "</rect>", "<line ", "<circle ", "</circle>", "<text ",  "</text>"};
    static const char* const kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    const auto startsOne = [&](std::size_t at, const auto& starts) {
        for (const char* start : starts)
            if (svg.compare(at, std::string_view(start).size(), start) == 0) return true;
        return false;
    };
    for (std::size_t at = 0; at < svg.size();) {
        const auto c = static_cast<unsigned char>(svg[at]);
        if (c >= 0x80) {
            const Utf8 read = readUtf8(svg, at);
            check(read.valid && read.point > 0x9F, "the picture is UTF-8 without controls");
            at += read.length;
            continue;
        }
        check((c >= 0x20 && c != 0x7F) || c == '\n', "the picture is UTF-8 without controls");
        if (c == '<') check(startsOne(at, kTags), "every '<' in the picture starts one of its tags");
        if (c == '&') check(startsOne(at, kReferences), "every '&' in the picture starts a reference");
        ++at;
    }
    constexpr std::string_view kDot = "r=\"4\"><title>";
    std::size_t dots = 0;
    for (std::size_t at = svg.find(kDot); at != std::string::npos; at = svg.find(kDot, at + 1)) ++dots;
    const std::size_t rows = riigid.size() > kMostRows ? 2 * kEndRows : riigid.size();
    check(svg.size() >= 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0, "the picture ends");
    check(dots == rows, "a dot with a title for every row");
}

// What the file says by its tags, read on its own.
struct SaidBySink {
    std::vector<TagCountry> countries;
};

void keepSaid(void* context, TagCountry&& country) {
    static_cast<SaidBySink*>(context)->countries.push_back(std::move(country));
}

// The numbers a country's tags say, worked out here on their own: the
// population in people through the C library's correctly rounded strtof,
// the area as a whole number of 32 bits (rounded half up, as --fix writes
// it, when roundArea). A lone separator before three
// digits groups thousands where the file's numbers before it use the other
// mark as their decimal separator; otherwise the country is not clear.
struct Marks {
    char decimal = 0;
    bool both = false;
};

// A number's digits, `decimals` of them after its mark, kept to `keep` decimals, rounded half up (a carry
// runs left); and whether any digit left out was not 0.
std::pair<std::string, bool> keptHalfUp(const std::string& digits, std::size_t decimals, std::size_t keep) {
    const std::string padded = std::string(decimals > digits.size() ? decimals - digits.size() : 0, '0') + digits;
    const std::size_t cut = padded.size() - decimals + std::min(keep, decimals);
    std::string kept = padded.substr(0, cut);
    const std::string out = padded.substr(cut);
    const bool dropped = out.find_first_not_of('0') != std::string::npos;
    if (dropped && out[0] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        kept.insert(0, i == 0 ? "1" : "");
        if (i > 0) ++kept[i - 1];
    }
    return {kept, dropped};
}

bool saidNumbers(const TagCountry& t, Marks& marks, float& people, std::int32_t& area, bool asFixed) {
    TagNumber n[2] = {readTagNumber(t.values[1].text), readTagNumber(t.values[2].text)};
    for (const TagNumber& x : n) {
        if (!x.number || x.shows == 0) continue;
        if (marks.decimal != 0 && marks.decimal != x.shows) marks.both = true;
        if (marks.decimal == 0) marks.decimal = x.shows;
    }
    for (TagNumber& x : n) {
        if (!x.number || !x.ambiguous) continue;
        if (marks.decimal == 0 || marks.both || marks.decimal == x.mark) return false;
        x.decimals = 0;  // the file's decimal mark is the other: this one groups thousands
    }
    const TagNumber &p = n[0], &a = n[1];
    if (!p.number || !a.number) return false;
    // A unit word of the other value's, km² for a population or thousands for an area, says another
    // value than the number ("136km2" people): not clear.
    const auto thousands = [](const TagNumber& x) { return x.unit.rfind("tuh", 0) == 0; };
    if ((!p.unit.empty() && !thousands(p)) || thousands(a)) return false;
    // Thousands with more than one decimal, and areas with a fraction, as --fix writes them (asFixed):
    // rounded half up, the carry running left.
    TagNumber pp = p;
    if (asFixed && pp.decimals > 1) {
        const auto kept = keptHalfUp(pp.digits, static_cast<std::size_t>(pp.decimals), 1);
        pp.digits = kept.first;
        pp.decimals = 1;
    }
    const std::string text = std::string(pp.negative ? "-" : "") + (pp.digits.empty() ? "0" : pp.digits) + "e" +
                             std::to_string(3 - pp.decimals);
    people = std::strtof(text.c_str(), nullptr);
    const auto [whole, hasFraction] = keptHalfUp(a.digits, static_cast<std::size_t>(a.decimals), 0);
    if (hasFraction && !asFixed) return false;
    if (hasFraction && whole.find_first_not_of('0') == std::string::npos) return false;  // rounds to 0: refused
    long long value = 0;
    for (const char d : whole) {
        value = value * 10 + (d - '0');
        if (value > 3000000000LL) return false;
    }
    if (a.negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    area = static_cast<std::int32_t>(value);
    return true;
}

// A name's references as --fix writes them, decoded here on their own: the
// five entities and &#N; &#xH; below U+10000 (enough for what is compared).
std::string decoded(const std::string& name) {
    static const char* const kEntities[][2] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        bool done = false;
        for (const auto& e : kEntities)
            if (!done && name.compare(at, std::strlen(e[0]), e[0]) == 0) {
                out += e[1];
                at += std::strlen(e[0]);
                done = true;
            }
        unsigned long point = 0;
        int used = 0;
        if (!done &&
            (std::sscanf(name.c_str() + at, "&#x%4lx;%n", &point, &used) == 1 ||
             std::sscanf(name.c_str() + at, "&#%5lu;%n", &point, &used) == 1) &&
            used > 0 && point >= 0x80 && point < 0xD800) {
            out += static_cast<char>(point < 0x800 ? 0xC0 | (point >> 6) : 0xE0 | (point >> 12));
            if (point >= 0x800) out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
            at += static_cast<std::size_t>(used);
            done = true;
        }
        if (!done) out += name[at++];
    }
    return out;
}

// What the tags say, countries and findings, with the usual lines read at
// once or piece by piece.
std::string tagsSaid(std::string_view bytes, bool atOnce) {
    std::string said;
    TagReading reading =
        tagReading({&said,
                    [](void* context, TagCountry&& c) {
                        std::string& out = *static_cast<std::string*>(context);
                        out += "country " + std::to_string(c.line) + "-" + std::to_string(c.endLine) + " " + c.tag +
                               " " + std::to_string(c.cut) + std::to_string(c.unclosed) + std::to_string(c.afterList) +
                               std::to_string(c.outsideList);
                        for (const TagText& v : c.values)
                            out += " [" + std::to_string(v.present) + " " + std::to_string(v.line) + "-" +
                                   std::to_string(v.endLine) + " " + v.text + " " + std::to_string(v.cut) +
                                   std::to_string(v.alias) + std::to_string(v.capital) + std::to_string(v.attribute) +
                                   std::to_string(v.reference) + std::to_string(v.cdata) + std::to_string(v.markup) +
                                   std::to_string(v.unclosed) + std::to_string(v.unclear) + " " +
                                   std::to_string(v.unclearLine) + "]";
                        for (const auto& [line, name] : c.others) out += " other " + std::to_string(line) + " " + name;
                        out += "\n";
                    },
                    [](void* context, const Finding& f) {
                        *static_cast<std::string*>(context) += "finding " + describe(f) + "\n";
                        return true;
                    }});
    reading.lineAtOnce = atOnce;
    for (std::size_t begin = 0; begin < bytes.size();) {
        std::size_t end = bytes.find('\n', begin);
        if (end == std::string_view::npos) end = bytes.size();
        readTags(reading, bytes.data() + begin, end - begin);
        if (end < bytes.size()) endTagLine(reading);
        begin = end + 1;
    }
    const TagFile file = finishTags(reading);
    said += "file " + std::to_string(file.byteOrderMark) + " " + std::to_string(file.declarationLine) + " " +
            std::to_string(file.listLine) + " " + std::to_string(file.listEndLine) + " " + file.listTag + " " +
            std::to_string(file.lines) + " " + std::to_string(file.countries);
    return said;
}

// Whether the report's records are exactly the countries the tags say, each
// said clearly (names as written, or decoded as --fix writes them).
bool readAsSaid(const std::vector<Riik>& read, std::string_view bytes, bool decode) {
    SaidBySink said;
    TagReading reading = tagReading(TagSink{&said, keepSaid});
    for (std::size_t begin = 0; begin < bytes.size();) {
        std::size_t end = bytes.find('\n', begin);
        if (end == std::string_view::npos) end = bytes.size();
        std::size_t lineEnd = end;
        if (end < bytes.size() && lineEnd > begin && bytes[lineEnd - 1] == '\r') --lineEnd;
        readTags(reading, bytes.data() + begin, lineEnd - begin);
        endTagLine(reading);
        begin = end + 1;
    }
    finishTags(reading);
    if (said.countries.size() != read.size()) return false;
    Marks marks;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const TagCountry& t = said.countries[i];
        const auto clear = [](const TagText& v) { return v.present && !v.unclear && !v.cut; };
        float people = 0;
        std::int32_t area = 0;
        const bool numbers = saidNumbers(t, marks, people, area, decode);
        const std::string name = decode ? decoded(trimmed(t.values[0].text)) : t.values[0].text;
        if (t.cut || !clear(t.values[0]) || !clear(t.values[1]) || !clear(t.values[2]) || name != read[i].nimi ||
            !numbers || people != read[i].rahvaarv || area != read[i].pindala)
            return false;
    }
    return true;
}

// What --fix writes, when it writes, checks clean, and the report reads it
// as the original file says.
void checkFix(std::string_view bytes) {
    std::string fixed;
    struct Told {
        std::uint64_t errors = 0;
        std::uint64_t lastLine = 0;
    } told;
    FixOptions options;
    options.units.thousands = true;  // the numbers here are any: say what they count
    LineInput original = memoryInput(bytes);
    const FixResult result = fixCountries(original, options,
                                          {&fixed,
                                           [](void* text, const char* data, std::size_t size) {
                                               static_cast<std::string*>(text)->append(data, size);
                                               return true;
                                           }},
                                          {&told, [](void* context, const Finding& f) {
                                               Told& told = *static_cast<Told*>(context);
                                               told.errors += severityOf(f.kind) == Severity::kError;
                                               check(f.line >= told.lastLine, "--fix tells its findings in file order");
                                               told.lastLine = f.line;
                                               return true;
                                           }});
    check(result.refused == (told.errors > 0), "--fix writes exactly when it refuses nothing");
    if (result.refused) return;
    LineInput again = memoryInput(fixed);
    const CheckResult checked = checkCountries(again, 3, {nullptr, [](void*, const Finding& f) {
                                                              check(severityOf(f.kind) == Severity::kWarning,
                                                                    "what --fix writes checks without an error");
                                                              return true;
                                                          }});
    check(checked.errors == 0 && checked.countries == result.countries, "what --fix writes checks clean");
    // Read as tags, in UTF-8: the original's tags say what the report must read (a table or a file decoded
    // says it otherwise).
    if (result.input != FileKind::kMarkup || encodingSaid(bytes).encoding != Encoding::kUtf8) return;
    std::vector<Riik> saved;
    saved.swap(riigid);
    LineInput in = memoryInput(fixed);
    float rahvas = 0;
    std::int64_t pind = 0;
    readCountries(in, rahvas, pind);
    check(readAsSaid(riigid, bytes, true), "the report reads what --fix writes as the original says");
    riigid.swap(saved);
}

// Everything a reading of the bytes shows its watcher, in order, and the totals.
std::string watched(bool (*read)(LineInput&, float&, std::int64_t&), std::string_view bytes) {
    std::string events;
    LineWatch watch{
        &events,
        [](void* events, const char* text, std::size_t size) {
            static_cast<std::string*>(events)->append("piece " + std::to_string(size) + ':').append(text, size);
        },
        [](void* events, LineRole role) {
            *static_cast<std::string*>(events) += " line " + std::to_string(static_cast<int>(role)) + '\n';
        },
        [](void* events, Riik&& uus) {
            *static_cast<std::string*>(events) += "record " + std::to_string(uus.nimi.size()) + ':' + uus.nimi + ' ' +
                                                  std::to_string(bitsOf(uus.rahvaarv)) + ' ' +
                                                  std::to_string(uus.pindala) + ' ' +
                                                  std::to_string(bitsOf(uus.tihedus)) + '\n';
        }};
    LineInput in = memoryInput(bytes);
    in.watch = &watch;
    float rahvas = 0;
    std::int64_t pind = 0;
    read(in, rahvas, pind);
    return events + "totals " + std::to_string(bitsOf(rahvas)) + ' ' + std::to_string(pind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LineInput checked = memoryInput(bytes);
    struct Findings {
        std::uint64_t count = 0, lastLine = 0, errors = 0, lost = 0;
        bool whole = false;  // a table or a file in UTF-16: one error says it for the whole file
        std::string told;    // every finding, line and words
    } findings, inMemory;
    const auto tell = [](void* context, const Finding& f) {
        auto& told = *static_cast<Findings*>(context);
        const std::string words = describe(f);
        check(f.line >= told.lastLine && f.line >= 1 && !words.empty(), "findings come in file order");
        told.lastLine = f.line;
        told.count += severityOf(f.kind) != Severity::kNote;
        told.errors += severityOf(f.kind) == Severity::kError;
        told.lost += losesValue(f.kind);
        told.whole |= f.kind == FindingKind::kTable || f.kind == FindingKind::kNotUtf8;
        told.told += std::to_string(f.line) + ": " + words + "\n";
        return true;
    };
    // All but two findings waiting to be told wait in the scratch file: told the same as from memory.
    const CheckResult checkedFile = checkCountries(checked, 3, {&findings, tell}, 2);
    check(checkedFile.read && !checkedFile.lost && checkedFile.errors + checkedFile.warnings == findings.count &&
              checkedFile.errors == findings.errors,
          "the check reads to its end and counts its findings");
    LineInput again = memoryInput(bytes);
    checkCountries(again, 3, {&inMemory, tell});
    check(inMemory.told == findings.told, "findings waiting in the scratch file are told as from memory");

    riigid.clear();
    LineInput in = memoryInput(bytes);
    float rahvas = 0;
    std::int64_t pind = 0;
    check(readCountries(in, rahvas, pind), "memory input reads to its end");
    check(checkedFile.countries == riigid.size(), "the check counts the report's countries");
    check(watched(readCountries, bytes) == watched(readCountriesLineByLine, bytes),
          "the usual group read at once shows a watcher what its lines read one by one show");
    check(!findings.whole || findings.count == 1, "a table or a file in UTF-16 gets one error and no more");
    check(findings.whole || (checkedFile.errors == findings.lost) == readAsSaid(riigid, bytes, false),
          "the check has an error exactly when the report reads other than the tags say, or a value is lost");
    checkFix(bytes);
    check(tagsSaid(bytes, true) == tagsSaid(bytes, false), "lines read at once say what their pieces say");

    // The same bytes from a file read 1 to 16 bytes at a time: every line
    // end and CR falls on a buffer boundary somewhere.
    if (size > 0) {
        std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        check(file != nullptr, "fmemopen");
        const std::vector<Riik> fromMemory = riigid;
        riigid.clear();
        LineInput chunked = fileInput(file, 1 + size % 16);
        float rahvas2 = 0;
        std::int64_t pind2 = 0;
        check(readCountries(chunked, rahvas2, pind2), "the file reads to its end");
        std::fclose(file);
        check(sameRecords(riigid, fromMemory), "a file gives the same records as memory");
        check(bitsOf(rahvas2) == bitsOf(rahvas) && pind2 == pind, "a file gives the same totals");
    }

    const float tihe = exactQuotient(rahvas, pind);
    setDifferences(tihe);
    const std::vector<Riik> read = riigid;
    std::vector<float> erinevus;
    for (const Riik& riik : riigid) erinevus.push_back(riik.erinevus);
    const std::vector<std::size_t> expected = exchangeOrder(erinevus);
    bubbleSort();
    check(riigid.size() == expected.size(), "the ordering keeps every record");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Riik& want = read[expected[i]];
        check(riigid[i].nimi == want.nimi && bitsOf(riigid[i].rahvaarv) == bitsOf(want.rahvaarv) &&
                  riigid[i].pindala == want.pindala && bitsOf(riigid[i].tihedus) == bitsOf(want.tihedus) &&
                  bitsOf(riigid[i].erinevus) == bitsOf(want.erinevus),
              "the records stand whole in the exchange procedure's order");
    }

    const std::string report = reportText(tihe);
    check(report.rfind("Keskmine tihedus = ", 0) == 0, "the report starts with the average line");
    std::size_t line = 0;
    for (std::size_t begin = 0; begin < report.size(); ++line) {
        const std::size_t end = report.find('\n', begin);
        check(end != std::string::npos, "every line ends");
        if (line > 0) {
            check(line <= riigid.size(), "one line per record after the average");
            const std::string_view text = std::string_view(report).substr(begin, end - begin);
            const std::string_view name = riigid[line - 1].nimi;
            check(text.size() > name.size() && text.substr(text.size() - name.size()) == name &&
                      text[text.size() - name.size() - 1] == '\t',
                  "each line ends in its record's name");
        }
        begin = end + 1;
    }
    check(line == riigid.size() + 1, "one line per record after the average");
    checkPicture(tihe);
    return 0;
}
