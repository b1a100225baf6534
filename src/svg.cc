// The report's picture: the layout planned from the list, then written
// element by element through one buffer.
#include "svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "format.h"
#include "report.h"
#include "riik.h"
#include "svg_text.h"

namespace {

constexpr double kLn2 = 0.693147180559945309417;
constexpr double kLn10 = 2.30258509299404568402;

// The layout, in pixels.
constexpr double kPad = 16;
constexpr double kRowHeight = 16;
constexpr double kPlotWidth = 640;
constexpr double kBandWidth = 64;  // a margin for what the axis cannot place
constexpr double kNameMost = 320;  // a longer name is cut, in full in its title
constexpr double kPlotTop = 96;    // the upper axis line
constexpr double kHistogramHeight = 150;
constexpr double kAverageTop = 58;  // where the average line starts, beside its label
constexpr char kPerBin[] = "countries per bin";

// A decimal logarithm's rounding error, far below a pixel: an exact power
// of ten is taken as one.
constexpr double kNearInteger = 1e-9;

// Where a density stands: on the axis, or in one of its margins.
enum class Place { kAxis, kLow, kInfinite, kNan };

Place placeOf(float value) {
    if (std::isnan(value)) return Place::kNan;
    if (value <= 0) return Place::kLow;
    if (std::isinf(value)) return Place::kInfinite;
    return Place::kAxis;
}

// A margin beside the axis, drawn only when some density stands in it.
struct Band {
    bool used = false;
    double left = 0;
};

// Everything the elements' places follow from.
struct Picture {
    std::size_t count = 0;  // countries
    bool bounded = false;   // a histogram and the ends as rows
    int lo = 0, hi = 1;     // the axis: 10^lo to 10^hi
    int step = 1;           // a label every step decades
    int binsPerDecade = 1;
    double plotLeft = 0;
    Band low, infinite, nan;
    double rankRight = 0, nameRight = 0;
    bool average = false;  // the average stands on the axis
    double averageX = 0;
    double rowsTop = 0, rowsBottom = 0, width = 0, height = 0;
    std::string about;          // the title after the file's name
    Fit source;                 // how much of the file's name the title shows
    std::vector<double> edges;  // a histogram's bins' edges, and their counts
    std::vector<std::uint64_t> bins;
    std::uint64_t lowCount = 0, infiniteCount = 0, nanCount = 0;
};

double plotRight(const Picture& picture) { return picture.plotLeft + kPlotWidth; }

double axisX(const Picture& picture, double value) {
    return picture.plotLeft + (decimalLog(value) - picture.lo) / (picture.hi - picture.lo) * kPlotWidth;
}

double bandCenter(const Band& band) { return band.left + kBandWidth / 2; }

// The x of a density: on the axis or in the middle of its margin.
double densityX(const Picture& picture, float value) {
    switch (placeOf(value)) {
        case Place::kAxis: return axisX(picture, value);
        case Place::kLow: return bandCenter(picture.low);
        case Place::kInfinite: return bandCenter(picture.infinite);
        case Place::kNan: return bandCenter(picture.nan);
    }
    return 0;
}

// The places of the rows: all of them, or the first and last kEndRows with
// one row between them that says how many are left out.
std::size_t rowSlots(const Picture& picture) { return picture.bounded ? 2 * kEndRows + 1 : picture.count; }

constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

std::size_t countryInSlot(const Picture& picture, std::size_t slot) {
    if (!picture.bounded || slot < kEndRows) return slot;
    if (slot == kEndRows) return kNoRow;
    return picture.count - (2 * kEndRows + 1 - slot);
}

// The output: one buffer, written whenever it is full. It never grows, so
// that nothing is allocated once writing has begun.
struct Sink {
    int descriptor;
    std::vector<char> buffer;
    std::size_t size = 0;
    bool ok = true;
};

void flush(Sink& out) {
    if (out.ok && out.size > 0) out.ok = writeAll(out.descriptor, out.buffer.data(), out.size);
    out.size = 0;
}

void put(Sink& out, std::string_view text) {
    if (text.size() > out.buffer.size() - out.size) {
        flush(out);
        if (text.size() > out.buffer.size()) {
            out.ok = out.ok && writeAll(out.descriptor, text.data(), text.size());
            return;
        }
    }
    std::memcpy(out.buffer.data() + out.size, text.data(), text.size());
    out.size += text.size();
}

// Text from the file, or made from it, as character data.
void putText(Sink& out, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (out.buffer.size() - out.size < kMostXmlCharacter) flush(out);
        out.size += writeXmlText(text, at, out.buffer.data() + out.size, out.buffer.size() - out.size);
    }
}

void putCount(Sink& out, std::uint64_t value) {
    char text[24];
    put(out,
        std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

// A coordinate, to a tenth of a pixel.
void putPixels(Sink& out, double value) {
    long long tenths = std::llround(value * 10);
    if (tenths < 0) {
        put(out, "-");
        tenths = -tenths;
    }
    putCount(out, static_cast<std::uint64_t>(tenths / 10));
    if (tenths % 10 == 0) return;
    const char decimal[2] = {'.', static_cast<char>('0' + tenths % 10)};
    put(out, std::string_view(decimal, 2));
}

// A number as the report writes it.
void putNumber(Sink& out, float value, int digits) {
    char text[kNumberTextSize];
    put(out, std::string_view(text, formatNumber(value, digits, text)));
}

// Ten to the power k as the report would write it: "%.6g" of the exact
// value, the exponent padded to `digits` digits.
void putPower(Sink& out, int k, int digits) {
    if (k >= 0 && k < 6) {
        put(out, "1");
        put(out, std::string_view("00000", static_cast<std::size_t>(k)));
    } else if (k < 0 && k >= -4) {
        put(out, "0.");
        put(out, std::string_view("000", static_cast<std::size_t>(-k - 1)));
        put(out, "1");
    } else {
        put(out, k < 0 ? "1e-" : "1e+");
        const int magnitude = k < 0 ? -k : k;
        for (int shown = magnitude < 10 ? 1 : 2; shown < digits; ++shown) put(out, "0");
        putCount(out, static_cast<std::uint64_t>(magnitude));
    }
}

// The axis' decades, the margins it needs and the bins of a histogram, from
// every density and the average.
void planAxis(Picture& picture, float tihe) {
    double least = 0, most = 0;
    const auto take = [&](float value) {
        if (least == 0 || value < least) least = value;
        if (value > most) most = value;
    };
    for (const Riik& riik : riigid) {
        switch (placeOf(riik.tihedus)) {
            case Place::kAxis: take(riik.tihedus); break;
            case Place::kLow: picture.low.used = true; break;
            case Place::kInfinite: picture.infinite.used = true; break;
            case Place::kNan: picture.nan.used = true; break;
        }
    }
    picture.average = placeOf(tihe) == Place::kAxis;
    if (picture.average) take(tihe);
    if (most > 0) {
        picture.lo = static_cast<int>(std::floor(decimalLog(least) + kNearInteger));
        picture.hi = std::max(picture.lo + 1, static_cast<int>(std::ceil(decimalLog(most) - kNearInteger)));
    }
    const int decades = picture.hi - picture.lo;
    picture.step = labelStep(decades, kPlotWidth);
    // Bins of at least 6 pixels, a whole number of them in a decade.
    for (const int bins : {20, 10, 5, 4, 2, 1}) {
        picture.binsPerDecade = bins;
        if (decades * bins * 6 <= kPlotWidth) break;
    }
}

// The columns, left to right: rank, name, the low margin, the axis, the
// infinite and nan margins.
void planColumns(Picture& picture) {
    int digits = 1;
    for (std::size_t n = picture.count; n >= 10; n /= 10) ++digits;
    picture.rankRight = kPad + digits * 7.5;
    double names = 0;
    for (std::size_t slot = 0; slot < rowSlots(picture); ++slot) {
        const std::size_t i = countryInSlot(picture, slot);
        if (i == kNoRow) continue;
        const Fit fit = fitText(riigid[i].nimi, kNameMost);
        names = std::max(names, fit.width + (fit.cut ? kEllipsisWidth : 0));
    }
    // The histogram's labels stand in the names' column.
    if (picture.bounded) names = std::max(names, fitText(kPerBin, kNameMost).width - 12);
    picture.nameRight = picture.rankRight + 12 + names;
    // Half a tick label's room on either side of the axis.
    double x = picture.nameRight + 16;
    if (picture.low.used) {
        picture.low.left = x;
        x += kBandWidth;
    }
    picture.plotLeft = x + kLabelRoom / 2;
    x = plotRight(picture) + kLabelRoom / 2;
    for (Band* band : {&picture.infinite, &picture.nan}) {
        if (!band->used) continue;
        band->left = x;
        x += kBandWidth;
    }
    picture.width = std::ceil(x + kPad);
}

// The title after the file's name: the count, which rows there are, and an
// average the axis cannot place.
void planTitle(Picture& picture, float tihe, int digits, std::string_view source) {
    std::string& about = picture.about;
    about = ": " + std::to_string(picture.count) + (picture.count == 1 ? " country" : " countries");
    if (picture.bounded) about += ", the first and last " + std::to_string(kEndRows) + " as rows";
    if (!picture.average) {
        char text[kNumberTextSize];
        about += "; Keskmine tihedus = ";
        about.append(text, formatNumber(tihe, digits, text));
        about += ", not on a logarithmic axis";
    }
    // The title is 16 px bold: half as wide again as the 12 px text measured.
    const double room = (picture.width - 2 * kPad) / 1.5;
    picture.source = fitText(source, std::max(room - fitText(about, room).width, 3 * kEllipsisWidth));
}

// The histogram: bins of equal width on the axis, and the margins' counts.
void countBins(Picture& picture) {
    const int bins = (picture.hi - picture.lo) * picture.binsPerDecade;
    picture.bins.assign(static_cast<std::size_t>(bins), 0);
    for (int i = 0; i <= bins; ++i) {
        picture.edges.push_back(decimalPower(picture.lo + static_cast<double>(i) / picture.binsPerDecade));
    }
    for (const Riik& riik : riigid) {
        switch (placeOf(riik.tihedus)) {
            case Place::kAxis: {
                const auto above = std::upper_bound(picture.edges.begin(), picture.edges.end(), riik.tihedus);
                const auto bin = std::clamp<std::ptrdiff_t>(above - picture.edges.begin() - 1, 0, bins - 1);
                ++picture.bins[static_cast<std::size_t>(bin)];
                break;
            }
            case Place::kLow: ++picture.lowCount; break;
            case Place::kInfinite: ++picture.infiniteCount; break;
            case Place::kNan: ++picture.nanCount; break;
        }
    }
}

// Everything is planned, and allocated, before the first byte is written.
Picture planPicture(float tihe, int digits, std::string_view source) {
    Picture picture;
    picture.count = riigid.size();
    picture.bounded = picture.count > kMostRows;
    planAxis(picture, tihe);
    planColumns(picture);
    planTitle(picture, tihe, digits, source);
    if (picture.bounded) countBins(picture);
    if (picture.average) picture.averageX = axisX(picture, tihe);
    picture.rowsTop = kPlotTop + (picture.bounded ? kHistogramHeight + 24 : 4);
    picture.rowsBottom = picture.rowsTop + static_cast<double>(rowSlots(picture)) * kRowHeight;
    picture.height = std::ceil(picture.rowsBottom + 34);
    return picture;
}

// A coordinate attribute: ` x="10"`.
void attribute(Sink& out, std::string_view name, double value) {
    put(out, " ");
    put(out, name);
    put(out, "=\"");
    putPixels(out, value);
    put(out, "\"");
}

struct Coordinate {
    std::string_view name;
    double value;
};

// An element's start, left open for its end or its content: the tag, its
// class when it has one, its coordinates.
void openElement(Sink& out, std::string_view tag, std::string_view style, std::initializer_list<Coordinate> at) {
    put(out, "<");
    put(out, tag);
    if (!style.empty()) {
        put(out, " class=\"");
        put(out, style);
        put(out, "\"");
    }
    for (const Coordinate& c : at) attribute(out, c.name, c.value);
}

void putRect(Sink& out, std::string_view style, double x, double y, double width, double height) {
    openElement(out, "rect", style, {{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

void putLine(Sink& out, std::string_view style, double x1, double y1, double x2, double y2) {
    openElement(out, "line", style, {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
    put(out, "/>\n");
}

// A text element's start: <text class="style" x=".." y="..">.
void openText(Sink& out, std::string_view style, double x, double y) {
    openElement(out, "text", style, {{"x", x}, {"y", y}});
    put(out, ">");
}

void putLabel(Sink& out, std::string_view style, double x, double y, std::string_view text) {
    openText(out, style, x, y);
    putText(out, text);
    put(out, "</text>\n");
}

constexpr char kStyle[] =
    "<style>\n"
    "text{fill:#222}\n"
    ".h{font-size:16px;font-weight:bold}.e{text-anchor:end}.m{text-anchor:middle}.r{fill:#767676}\n"
    ".s{fill:#f3f3f3}.k{fill:#e8e8e8}.g{stroke:#c8c8c8}.f{stroke:#ebebeb}.x{stroke:#444}\n"
    ".B{fill:#0072b2}.A{fill:#d55e00}.N{fill:#666}.b{fill:#56b4e9}.a{fill:#e69f00}.n{fill:#b0b0b0}\n"
    ".v{stroke:#000;stroke-width:2}\n"
    "</style>\n";

// The title: the file's name (all of it, or as much as the line holds) and
// what follows it.
void putTitle(Sink& out, const Picture& picture, std::string_view source, bool whole) {
    if (whole) {
        putText(out, source);
    } else {
        putText(out, source.substr(0, picture.source.bytes));
        if (picture.source.cut) put(out, "\u2026");
    }
    putText(out, picture.about);
}

// The document's start, its title and style, and the lines above the axis.
void writeHead(Sink& out, const Picture& picture, float tihe, int digits, std::string_view source) {
    put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"");
    attribute(out, "width", picture.width);
    attribute(out, "height", picture.height);
    put(out, " viewBox=\"0 0 ");
    putPixels(out, picture.width);
    put(out, " ");
    putPixels(out, picture.height);
    put(out, "\" font-family=\"sans-serif\" font-size=\"12\">\n<title>");
    putTitle(out, picture, source, true);
    put(out, "</title>\n");
    put(out, kStyle);
    put(out, "<rect fill=\"#fff\"");
    attribute(out, "width", picture.width);
    attribute(out, "height", picture.height);
    put(out, "/>\n");
    openText(out, "h", kPad, 28);
    putTitle(out, picture, source, false);
    put(out, "</text>\n");
    if (!picture.average) return;
    put(out, "<circle class=\"B\" cx=\"20\" cy=\"46\" r=\"4\"/>\n");
    putLabel(out, "", 28, 50, "below the average");
    put(out, "<circle class=\"A\" cx=\"166\" cy=\"46\" r=\"4\"/>\n");
    putLabel(out, "", 174, 50, "above the average");
    putLabel(out, "r", 320, 50, "density: people per km\u00b2, on a logarithmic axis");
    // The average's label beside the top of its line, on the side it fits.
    const bool right = picture.averageX + 6 + 200 <= picture.width;
    openText(out, right ? "" : "e", picture.averageX + (right ? 6 : -6), 70);
    put(out, "Keskmine tihedus = ");
    putNumber(out, tihe, digits);
    put(out, "</text>\n");
}

// The axis: a line above the rows and one below, a tick at every decade,
// the labelled ones with their values and a grid line through the rows; the
// margins shaded, with their names.
void writeAxis(Sink& out, const Picture& picture, int digits) {
    const double bottom = picture.rowsBottom + 4;
    const int decades = picture.hi - picture.lo;
    const double spacing = kPlotWidth / decades;
    for (const Band* band : {&picture.low, &picture.infinite, &picture.nan}) {
        if (!band->used) continue;
        putRect(out, "k", band->left + 6, kPlotTop, kBandWidth - 12, bottom - kPlotTop);
        put(out, "/>\n");
        const char* name = band == &picture.low ? "0 or less" : band == &picture.infinite ? "\u221e" : "nan";
        for (const double y : {kPlotTop - 8, bottom + 18}) putLabel(out, "m", bandCenter(*band), y, name);
    }
    for (int k = picture.lo; k <= picture.hi; ++k) {
        const double x = picture.plotLeft + (k - picture.lo) * spacing;
        const bool labelled = k % picture.step == 0;
        if (!labelled && spacing < 4) continue;
        putLine(out, labelled ? "g" : "f", x, kPlotTop, x, bottom);
        putLine(out, "x", x, kPlotTop - 4, x, kPlotTop);
        putLine(out, "x", x, bottom, x, bottom + 4);
        if (!labelled) continue;
        for (const double y : {kPlotTop - 8, bottom + 18}) {
            openText(out, "m", x, y);
            putPower(out, k, digits);
            put(out, "</text>\n");
        }
    }
    putLine(out, "x", picture.plotLeft, kPlotTop, plotRight(picture), kPlotTop);
    putLine(out, "x", picture.plotLeft, bottom, plotRight(picture), bottom);
}

// A stripe behind every other row, under the grid.
void writeStripes(Sink& out, const Picture& picture) {
    for (std::size_t slot = 1; slot < rowSlots(picture); slot += 2) {
        putRect(out, "s", 0, picture.rowsTop + static_cast<double>(slot) * kRowHeight, picture.width, kRowHeight);
        put(out, "/>\n");
    }
}

void putCountries(Sink& out, std::uint64_t count) {
    putCount(out, count);
    put(out, count == 1 ? " country" : " countries");
}

// One country: its rank and name, a bar from the average to its density and
// a dot there, whose title is the report's line.
void writeRow(Sink& out, const Picture& picture, std::size_t slot, float tihe, int digits) {
    const double top = picture.rowsTop + static_cast<double>(slot) * kRowHeight;
    const std::size_t i = countryInSlot(picture, slot);
    if (i == kNoRow) {
        openText(out, "", picture.plotLeft, top + 12);
        put(out, "\u2026 ");
        putCount(out, picture.count - 2 * kEndRows);
        put(out, " more countries, ");
        putCount(out, kEndRows + 1);
        put(out, " to ");
        putCount(out, picture.count - kEndRows);
        put(out, ", are counted in the histogram above</text>\n");
        return;
    }
    const Riik& riik = riigid[i];
    openText(out, "r e", picture.rankRight, top + 12);
    putCount(out, i + 1);
    put(out, "</text>\n");
    const Fit fit = fitText(riik.nimi, kNameMost);
    openText(out, "e", picture.nameRight, top + 12);
    putText(out, std::string_view(riik.nimi).substr(0, fit.bytes));
    if (fit.cut) put(out, "\u2026");
    put(out, "</text>\n");
    const double x = densityX(picture, riik.tihedus);
    const char* side = "N";
    if (picture.average && placeOf(riik.tihedus) != Place::kNan && riik.tihedus != tihe) {
        const bool below = riik.tihedus < tihe;
        side = below ? "B" : "A";
        putRect(out, below ? "b" : "a", std::min(x, picture.averageX), top + 5, std::abs(x - picture.averageX), 6);
        put(out, "/>\n");
    }
    openElement(out, "circle", side, {{"cx", x}, {"cy", top + kRowHeight / 2}});
    put(out, " r=\"4\"><title>");
    putNumber(out, riik.erinevus, digits);
    put(out, " ");
    putNumber(out, riik.tihedus, digits);
    put(out, " ");
    putText(out, riik.nimi);
    put(out, "</title></circle>\n");
}

// A histogram bar, its count and what it counts in its title.
void putBar(Sink& out, std::string_view style, double x, double width, double height, std::uint64_t count) {
    const double bottom = kPlotTop + 8 + kHistogramHeight;
    putRect(out, style, x, bottom - height, width, height);
    put(out, "><title>");
    putCountries(out, count);
}

// The histogram: a bar for every bin that holds a density, and one in each
// margin, their heights to scale.
void writeHistogram(Sink& out, const Picture& picture, float tihe, int digits) {
    std::uint64_t most = std::max({picture.lowCount, picture.infiniteCount, picture.nanCount});
    for (const std::uint64_t count : picture.bins) most = std::max(most, count);
    const double top = kPlotTop + 8;
    putLabel(out, "e", picture.nameRight, top + 12, kPerBin);
    openText(out, "e r", picture.nameRight, top + 28);
    put(out, "most in one: ");
    putCount(out, most);
    put(out, "</text>\n");
    const auto height = [&](std::uint64_t count) {
        return std::max(1.0, static_cast<double>(count) / static_cast<double>(most) * kHistogramHeight);
    };
    const double width = kPlotWidth / static_cast<double>(picture.bins.size());
    for (std::size_t i = 0; i < picture.bins.size(); ++i) {
        if (picture.bins[i] == 0) continue;
        const double lower = picture.edges[i], upper = picture.edges[i + 1];
        const char* style = !picture.average ? "n" : upper <= tihe ? "b" : lower >= tihe ? "a" : "n";
        putBar(out, style, picture.plotLeft + static_cast<double>(i) * width, width - 1, height(picture.bins[i]),
               picture.bins[i]);
        put(out, " from ");
        putNumber(out, static_cast<float>(lower), digits);
        put(out, " to ");
        putNumber(out, static_cast<float>(upper), digits);
        put(out, "</title></rect>\n");
    }
    const struct {
        const Band& band;
        std::uint64_t count;
        const char* style;
        const char* name;
    } margins[] = {{picture.low, picture.lowCount, picture.average ? "b" : "n", ": 0 or less"},
                   {picture.infinite, picture.infiniteCount, picture.average ? "a" : "n", ": \u221e"},
                   {picture.nan, picture.nanCount, "n", ": nan"}};
    for (const auto& margin : margins) {
        if (margin.count == 0) continue;
        putBar(out, margin.style, bandCenter(margin.band) - 12, 24, height(margin.count), margin.count);
        put(out, margin.name);
        put(out, "</title></rect>\n");
    }
}

}  // namespace

bool writeSvg(int descriptor, float tihe, int digits, std::string_view source) {
    const Picture picture = planPicture(tihe, digits, source);
    Sink out{descriptor, std::vector<char>(std::size_t{1} << 16)};
    writeHead(out, picture, tihe, digits, source);
    writeStripes(out, picture);
    writeAxis(out, picture, digits);
    if (picture.bounded) writeHistogram(out, picture, tihe, digits);
    for (std::size_t slot = 0; slot < rowSlots(picture); ++slot) writeRow(out, picture, slot, tihe, digits);
    if (picture.average) {
        openElement(
            out, "line", "v",
            {{"x1", picture.averageX}, {"y1", kAverageTop}, {"x2", picture.averageX}, {"y2", picture.rowsBottom + 4}});
        put(out, " id=\"average\"/>\n");
    }
    put(out, "</svg>\n");
    flush(out);
    return out.ok;
}

double decimalLog(double value) {
    // value = m * 2^e with m in [1/sqrt(2), sqrt(2)), and ln m = 2 atanh s
    // for s = (m - 1) / (m + 1): a series in s^2 <= 0.03, to 1e-17 in eleven
    // terms.
    int e = 0;
    double m = std::frexp(value, &e);
    if (m < 0.70710678118654752440) {
        m *= 2;
        --e;
    }
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double sum = 1.0 / 21;
    for (int k = 19; k >= 1; k -= 2) sum = sum * s2 + 1.0 / k;
    return (e * kLn2 + 2 * s * sum) / kLn10;
}

double decimalPower(double exponent) {
    // 10^x = 2^n e^(f ln 2) with n whole and f in [0, 1): a Taylor series of
    // e^y for y below ln 2, to 1e-17 in twenty terms.
    const double binary = exponent * (kLn10 / kLn2);
    const double n = std::floor(binary);
    const double y = (binary - n) * kLn2;
    double sum = 1;
    for (int k = 20; k >= 1; --k) sum = 1 + sum * y / k;
    return std::ldexp(sum, static_cast<int>(n));
}

int labelStep(int decades, double width) {
    for (const int step : {1, 2, 5, 10, 20}) {
        if (width * step / decades >= kLabelRoom) return step;
    }
    return 50;
}
