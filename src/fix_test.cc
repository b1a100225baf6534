// Tests of --fix: what it writes for each kind of file, and what it refuses.
#include "fix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check.h"
#include "reader.h"

namespace {

struct Fixed {
    std::string text;  // what was written, when nothing was refused
    std::vector<Refusal> refusals;
    std::uint64_t errors = 0;  // the check's, of the file as it was
};

// More than any fixed file here comes to: a writer that hands on the same
// bytes again and again fails past it, rather than fill the memory.
constexpr std::size_t kMostWritten = std::size_t{16} << 20;

Fixed fix(const std::string& bytes, const char* lineEnd = "\n") {
    Fixed f;
    FixWriter writer;
    writer.lineEnd = lineEnd;
    writer.write = [&](const std::string& text) {
        f.text += text;
        return f.text.size() <= kMostWritten;
    };
    beginFix(writer);
    const SaidSink said = [&](const TagCountry& country, const TagNumber& rahvaarv, const TagNumber& pindala) {
        const Refusal refusal = fixCountry(writer, country, rahvaarv, pindala);
        if (refusal.line != 0) f.refusals.push_back(refusal);
    };
    LineInput in = memoryInput(bytes);
    f.errors = checkCountries(
                   in, 3, [](std::uint64_t, Severity, const std::string&) { return true; }, &said)
                   .errors;
    if (!endFix(writer)) f.text.clear();
    return f;
}

std::uint64_t errorsOf(const std::string& bytes) {
    LineInput in = memoryInput(bytes);
    return checkCountries(in, 3, [](std::uint64_t, Severity, const std::string&) { return true; }).errors;
}

std::string layout(const std::vector<std::vector<std::string>>& countries) {
    std::string text = "<riigid>\n";
    for (const auto& c : countries)
        text += "<riik>\n<nimi>" + c[0] + "</nimi>\n<rahvaarv>" + c[1] + "</rahvaarv>\n<pindala>" + c[2] +
                "</pindala>\n</riik>\n";
    return text + "</riigid>\n";
}

TEST(Fix, WritesWhatTheFileSaysInTheLayout) {
    const std::string eesti = layout({{"Eesti", "1365,9", "45227"}});
    struct {
        const char* name;
        std::string bytes;
        std::string written;
    } const cases[] = {
        {"the layout itself", layout({{"Eesti", "1365,9", "45227"}, {"L\xC3\xA4ti", "0,7", "-5"}}),
         layout({{"Eesti", "1365,9", "45227"}, {"L\xC3\xA4ti", "0,7", "-5"}})},
        {"an empty list", "<riigid>\n</riigid>\n", "<riigid>\n</riigid>\n"},
        {"a declaration, comments, indentation, CR LF",
         "<?xml version=\"1.0\"?>\r\n<riigid>\r\n  <!-- Baltic -->\r\n  <riik id=\"ee\">\r\n    <nimi>Eesti</nimi>\r\n"
         "    <rahvaarv>1365,9</rahvaarv>\r\n    <pindala>45227</pindala>\r\n  </riik>\r\n</riigid>\r\n",
         eesti},
        {"all on one line, values in another order",
         "<riigid><riik><pindala>45227</pindala><nimi>Eesti</nimi><rahvaarv>1365,9</rahvaarv></riik></riigid>", eesti},
        {"numbers as people write them",
         layout({{"Eesti", "1 365.9", "45 227 km\xC2\xB2"}, {"A", "1.365,90 tuhat", "+7"}, {"B", "1365", "0"}}),
         layout({{"Eesti", "1365,9", "45227"}, {"A", "1365,9", "7"}, {"B", "1365,0", "0"}})},
        {"English tags, CDATA and a reference",
         "<riigid>\n<riik><name><![CDATA[A & B]]></name><population>5</population><area>1</area></riik>\n"
         "<riik><nimi>C &amp; D</nimi><rahvaarv>0,0</rahvaarv><pindala>2</pindala></riik>\n</riigid>\n",
         layout({{"A & B", "5,0", "1"}, {"C &amp; D", "0,0", "2"}})},
        {"a country after the list's end and no end line",
         eesti + "<riik><nimi>X</nimi><rahvaarv>1</rahvaarv>"
                 "<pindala>1</pindala></riik>",
         layout({{"Eesti", "1365,9", "45227"}, {"X", "1,0", "1"}})},
        {"the most the report reads", layout({{"A", "2147483647,9", "-2147483648"}}),
         layout({{"A", "2147483647,9", "-2147483648"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixed got = fix(c.bytes);
        EXPECT_TRUE(got.refusals.empty()) << got.refusals.front().message;
        EXPECT_EQ(got.text, c.written);
        EXPECT_EQ(errorsOf(got.text), 0u) << got.text;
    }
    EXPECT_EQ(fix(eesti, "\r\n").text,
              "<riigid>\r\n<riik>\r\n<nimi>Eesti</nimi>\r\n<rahvaarv>1365,9</rahvaarv>\r\n"
              "<pindala>45227</pindala>\r\n</riik>\r\n</riigid>\r\n");
}

// The written text is handed on a MiB at a time: past that, each byte once,
// in its place.
TEST(Fix, WritesAFileOfSomeMiBExactly) {
    std::vector<std::vector<std::string>> countries;
    for (int i = 0; i < 30000; ++i) countries.push_back({"Riik " + std::to_string(i), "1365,9", std::to_string(i)});
    const std::string many = layout(countries);
    const Fixed got = fix(many);
    ASSERT_EQ(got.text.size(), many.size());
    EXPECT_TRUE(got.text == many);
}

TEST(Fix, RefusesWhatTheLayoutCannotCarry) {
    struct {
        const char* name;
        std::string bytes;
        std::uint64_t line;
        const char* says;
    } const cases[] = {
        {"a population that is not a number", layout({{"A", "palju", "1"}}), 4, "not a number"},
        {"two decimals of thousands", layout({{"A", "1883,05", "1"}}), 4, "more than one decimal"},
        {"a population below 0", layout({{"A", "-5,4", "1"}}), 4, "below 0"},
        {"a population beyond what the report reads", layout({{"A", "2147483648", "1"}}), 4, "beyond"},
        {"an area with a fraction", layout({{"A", "1,0", "45227.5"}}), 5, "a fraction"},
        {"an area beyond 32 bits", layout({{"A", "1,0", "2147483648"}}), 5, "beyond 32 bits"},
        {"an empty area", layout({{"A", "1,0", ""}}), 5, "not a number"},
        {"no area", "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n</riik>\n</riigid>\n", 2,
         "no <pindala>"},
        {"a second name",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<nimi>B</nimi>\n<rahvaarv>1,0</rahvaarv>\n<pindala>1"
         "</pindala>\n</riik>\n</riigid>\n",
         4, "a second <nimi>"},
        {"a name holding <", layout({{"<![CDATA[a<b]]>", "1,0", "1"}}), 3, "holds '<'"},
        {"a name over two lines",
         "<riigid>\n<riik>\n<nimi>Suur\nBritannia</nimi>\n<rahvaarv>1,0</rahvaarv>\n"
         "<pindala>1</pindala>\n</riik>\n</riigid>\n",
         3, "a line end"},
        {"a country cut by the end of the file",
         "<riigid>\n<riik>\n<nimi>A</nimi>\n<rahvaarv>1,0</rahvaarv>\n"
         "<pindala>1</pindala>\n",
         2, "ends inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixed got = fix(c.bytes);
        EXPECT_EQ(got.text, "");
        ASSERT_EQ(got.refusals.size(), 1u);
        EXPECT_EQ(got.refusals[0].line, c.line);
        EXPECT_NE(got.refusals[0].message.find(c.says), std::string::npos) << got.refusals[0].message;
    }
    // Every country is looked at: each refusal is told.
    EXPECT_EQ(fix(layout({{"A", "1,05", "1"}, {"B", "1,0", "1"}, {"C", "x", "1"}})).refusals.size(), 2u);
}

}  // namespace
