// The picture: its arithmetic, its axis labels, and the bounded picture of a
// long list.

#include "svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "country_files.h"
#include "format.h"
#include "riik.h"
#include "svg_text.h"

#ifdef _WIN32
#define fileno _fileno
#endif

namespace {

TEST(DecimalLog, AgreesWithTheLibraryOnFloatsOfEveryMagnitude) {
    std::mt19937 random(10);
    for (int n = 0; n < 1000000; ++n) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x7F800000u) + 1);
        ASSERT_NEAR(decimalLog(value), std::log10(static_cast<double>(value)), 1e-12) << value;
    }
    for (int k = -37; k <= 38; ++k) EXPECT_NEAR(decimalLog(std::pow(10.0, k)), k, 1e-13);
}

TEST(DecimalPower, AgreesWithTheLibrary) {
    for (double x = -46; x <= 39; x += 0.01) {
        const double want = std::pow(10.0, x);
        ASSERT_NEAR(decimalPower(x) / want, 1, 1e-13) << x;
    }
}

// No two labels overlap: each label's room holds the widest of them, and the
// labelled ticks stand that room apart.
TEST(LabelStep, LabelsStandApart) {
    for (const char* label : {"1e-045", "1e+038", "0.0001", "100000"}) {
        EXPECT_LE(fitText(label, 1000).width + 6, kLabelRoom) << label;
    }
    for (int decades = 1; decades <= 90; ++decades) {
        const int step = labelStep(decades, 640);
        EXPECT_GE(640.0 * step / decades, kLabelRoom) << decades;
        EXPECT_TRUE(step == 1 || 640.0 * (step / 2) / decades < kLabelRoom) << decades;
    }
}

std::string svgOf(float tihe, int digits = 3, std::string_view source = "countries.xml",
                  std::optional<std::string_view> title = std::nullopt) {
    TemporaryFile t;
    fill(t, "");
    EXPECT_TRUE(writeSvg(fileno(t.file), tihe, digits, source, title));
    std::rewind(t.file);
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, t.file)) > 0;) bytes.append(buffer, got);
    return bytes;
}

// The texts of the elements with this start tag, in order.
std::vector<std::string> texts(const std::string& svg, const std::string& start, const std::string& end) {
    std::vector<std::string> found;
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        found.push_back(svg.substr(from, svg.find(end, from) - from));
    }
    return found;
}

std::string numberText(float value, int digits) {
    char number[kNumberTextSize];
    return std::string(number, formatNumber(value, digits, number));
}

// The texts of the rows' densities: in the column its header names.
std::vector<std::string> densityTexts(const std::string& svg) {
    const std::string header = "\">density</text>";
    const std::size_t at = svg.find(header);
    if (at == std::string::npos) return {};
    const std::size_t x = svg.rfind(" x=\"", at);
    const std::string column = svg.substr(x, svg.find("\" ", x + 4) - x + 1);
    std::vector<std::string> found = texts(svg, "<text class=\"e\"" + column, "</text>");
    for (std::string& text : found) text.erase(0, text.find('>') + 1);
    return found;
}

std::string reportLine(const Riik& riik, int digits) {
    char number[kNumberTextSize];
    std::string line(number, formatNumber(riik.erinevus, digits, number));
    line += ' ';
    line.append(number, formatNumber(riik.tihedus, digits, number));
    return line + ' ' + riik.nimi;
}

// n countries of densities over many decades, some in the margins, ordered
// by their difference from tihe.
void makeCountries(std::size_t n, float tihe) {
    std::mt19937 random(static_cast<unsigned>(n));
    riigid.assign(n, Riik{});
    for (std::size_t i = 0; i < n; ++i) {
        riigid[i].nimi = "Riik " + std::to_string(i);
        const int kind = static_cast<int>(random() % 100);
        riigid[i].tihedus = kind == 0   ? 0.0f
                            : kind == 1 ? INFINITY
                            : kind == 2 ? NAN
                                        : static_cast<float>(std::pow(10.0, (random() % 100000) / 10000.0 - 3));
        riigid[i].erinevus = std::fabs(riigid[i].tihedus - tihe);
    }
    std::stable_sort(riigid.begin(), riigid.end(),
                     [](const Riik& a, const Riik& b) { return a.erinevus < b.erinevus; });
}

// The countries the histogram's bars count, each bar a line.
std::uint64_t countedInTheHistogram(const std::string& svg) {
    std::uint64_t counted = 0;
    for (std::size_t at = svg.find("\n<rect"); at != std::string::npos; at = svg.find("\n<rect", at + 1)) {
        const std::size_t title = svg.find("<title>", at);
        if (title < svg.find('\n', at + 1)) counted += std::stoull(svg.substr(title + 7, 20));
    }
    return counted;
}

// Up to kMostRows countries each have a row; past that, a picture of
// bounded size: the first and last kEndRows as rows, the rest counted in the
// histogram, every country in it once.
TEST(WriteSvg, RowsUpToAThousandThenAHistogramOfBoundedSize) {
    const float tihe = 100;
    for (const std::size_t n : {kMostRows, kMostRows + 1, std::size_t{1000000}}) {
        makeCountries(n, tihe);
        const std::string svg = svgOf(tihe, 2);
        const std::vector<std::string> titles = texts(svg, "r=\"4\"><title>", "</title>");
        std::vector<std::string> want, densities;
        for (std::size_t i = 0; i < n; ++i) {
            if (n <= kMostRows || i < kEndRows || i >= n - kEndRows) {
                want.push_back(reportLine(riigid[i], 2));
                densities.push_back(numberText(riigid[i].tihedus, 2));
            }
        }
        ASSERT_EQ(titles, want) << n;
        // Each row ends in its density as the report writes it.
        EXPECT_EQ(densityTexts(svg), densities) << n;
        if (n > kMostRows) {
            EXPECT_EQ(countedInTheHistogram(svg), n);
            EXPECT_LT(svg.size(), std::size_t{64} << 10) << n;
        }
    }
    riigid.clear();
}

// Names around 64 KiB, the size of the buffer the picture is written
// through: each dot's title holds its report line, the name whole.
TEST(WriteSvg, NamesAroundTheBuffer) {
    namesAroundSixtyFourKiB();
    std::vector<std::string> want;
    for (const Riik& riik : riigid) want.push_back(reportLine(riik, 3));
    EXPECT_TRUE(texts(svgOf(5.5f, 3), "r=\"4\"><title>", "</title>") == want);
    riigid.clear();
}

// The title: the file's name without its folders and the count, or the
// title given, written as text from the file is.
TEST(WriteSvg, TitleGivenOrTheFilesNameAndTheCount) {
    makeCountries(3, 100);
    const struct {
        std::string_view source;
        std::optional<std::string_view> title;
        const char* written;
    } cases[] = {
        {"countries.xml", std::nullopt, "countries.xml: 3 countries"},
        {"../../data/countries.xml", std::nullopt, "countries.xml: 3 countries"},
        {"standard input", std::nullopt, "standard input: 3 countries"},
        {"data/x.xml", "Tihedus <b>&amp;</b> \x01\"x\xff\xE2\x80\xAE",
         "Tihedus &lt;b&gt;&amp;amp;&lt;/b&gt; &quot;x\xEF\xBF\xBD"},
        {"data/x.xml", "", ""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> titles = texts(svgOf(100, 3, c.source, c.title), "\n<title>", "</title>");
        EXPECT_EQ(titles, std::vector<std::string>{c.written}) << c.source;
    }
#ifdef _WIN32
    EXPECT_EQ(texts(svgOf(100, 3, "..\\data\\x.xml"), "\n<title>", "</title>"),
              std::vector<std::string>{"x.xml: 3 countries"});
#endif
    riigid.clear();
}

}  // namespace
