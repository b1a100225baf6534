// The report's picture: the layout planned from the list, then written
// element by element through one buffer.
#include "svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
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
constexpr double kAverageTop = 58;   // where the average line starts, beside its label
constexpr double kAboveLabels = 70;  // the line above the axis' labels: the average's, the count scale's name
constexpr char kPerBin[] = "countries per bin";
constexpr char kDensityHeader[] = "density";
constexpr double kScaleAxis = 10;   // the histogram's count scale, right of the names' end
constexpr double kScaleLabels = 4;  // where its counts end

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
    double densityRight = 0;  // the column of the rows' densities, as text
    bool average = false;     // the average stands on the axis
    double averageX = 0;
    bool averageByLabel = false;  // its line would cross a label above the axis
    double rowsTop = 0, rowsBottom = 0, width = 0, height = 0;
    std::string_view name;      // the title: the file's name or the title given
    std::string about;          // what follows it: the count, which rows there are
    Fit nameFit;                // how much of the name the title line shows
    std::vector<double> edges;  // a histogram's bins' edges, and their counts
    std::vector<std::uint64_t> bins;
    std::uint64_t lowCount = 0, infiniteCount = 0, nanCount = 0;
    std::uint64_t most = 0, countStep = 1;  // the most in one bar; the count scale's step
};

double plotRight(const Picture& picture) { return picture.plotLeft + kPlotWidth; }

double axisX(const Picture& picture, double value) {
    return picture.plotLeft + (decimalLog(value) - picture.lo) / (picture.hi - picture.lo) * kPlotWidth;
}

// The x of the tick at 10^k.
double decadeX(const Picture& picture, int k) {
    return picture.plotLeft + (k - picture.lo) * (kPlotWidth / (picture.hi - picture.lo));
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

// A file's name without its folders.
std::string_view withoutFolders(std::string_view path) {
#ifdef _WIN32
    const std::size_t folders = path.find_last_of("/\\:");
#else
    const std::size_t folders = path.rfind('/');
#endif
    return folders == std::string_view::npos ? path : path.substr(folders + 1);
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

// A short text made in place, for a number: the picture writes it, or
// measures it before writing anything.
struct ShortText {
    char text[kNumberTextSize];
    std::size_t size = 0;
    void add(std::string_view part) { size += part.copy(text + size, part.size()); }
    std::string_view view() const { return {text, size}; }
};

ShortText countText(std::uint64_t value) {
    ShortText count;
    count.size =
        static_cast<std::size_t>(std::to_chars(count.text, count.text + sizeof count.text, value).ptr - count.text);
    return count;
}

// A number as the report writes it.
ShortText numberText(float value, int digits) {
    ShortText number;
    number.size = formatNumber(value, digits, number.text);
    return number;
}

// Ten to the power k as the report would write it: "%.6g" of the exact
// value, the exponent padded to `digits` digits.
ShortText powerText(int k, int digits) {
    ShortText power;
    if (k >= 0 && k < 6) {
        power.add("1");
        power.add(std::string_view("00000", static_cast<std::size_t>(k)));
    } else if (k < 0 && k >= -4) {
        power.add("0.");
        power.add(std::string_view("000", static_cast<std::size_t>(-k - 1)));
        power.add("1");
    } else {
        power.add(k < 0 ? "1e-" : "1e+");
        const int magnitude = k < 0 ? -k : k;
        for (int shown = magnitude < 10 ? 1 : 2; shown < digits; ++shown) power.add("0");
        power.add(countText(static_cast<std::uint64_t>(magnitude)).view());
    }
    return power;
}

// How wide a short text shows.
double widthOf(const ShortText& text) { return fitText(text.view(), kNameMost).width; }

void putCount(Sink& out, std::uint64_t value) { put(out, countText(value).view()); }

void putNumber(Sink& out, float value, int digits) { put(out, numberText(value, digits).view()); }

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

// The histogram's count scale: a tick every 1, 2 or 5 times a power of ten
// countries, at most five above 0, and so at least kHistogramHeight / 5 apart.
std::uint64_t countStep(std::uint64_t most) {
    for (std::uint64_t power = 1;; power *= 10) {
        for (const std::uint64_t step : {power, 2 * power, 5 * power}) {
            if (most <= 5 * step) return step;
        }
    }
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
    picture.most = std::max({picture.lowCount, picture.infiniteCount, picture.nanCount, std::uint64_t{1}});
    for (const std::uint64_t count : picture.bins) picture.most = std::max(picture.most, count);
    picture.countStep = countStep(picture.most);
}

// The columns, left to right: rank, name, the low margin, the axis, the
// infinite and nan margins, the densities.
void planColumns(Picture& picture, int digits) {
    int rankDigits = 1;
    for (std::size_t n = picture.count; n >= 10; n /= 10) ++rankDigits;
    picture.rankRight = kPad + rankDigits * 7.5;
    double names = 0;
    double densities = fitText(kDensityHeader, kNameMost).width;
    for (std::size_t slot = 0; slot < rowSlots(picture); ++slot) {
        const std::size_t i = countryInSlot(picture, slot);
        if (i == kNoRow) continue;
        const Fit fit = fitText(riigid[i].nimi, kNameMost);
        names = std::max(names, fit.width + (fit.cut ? kEllipsisWidth : 0));
        densities = std::max(densities, widthOf(numberText(riigid[i].tihedus, digits)));
    }
    // The histogram's count scale stands in the names' column: its counts
    // end kScaleLabels right of the names' end, its name kScaleAxis right.
    if (picture.bounded) {
        names =
            std::max({names, widthOf(countText(picture.most / picture.countStep * picture.countStep)) - kScaleLabels,
                      fitText(kPerBin, kNameMost).width - kScaleAxis});
    }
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
    picture.densityRight = x + 16 + densities;
    picture.width = std::ceil(picture.densityRight + kPad);
}

// The title: the title given, or the file's name without its folders, the
// count and which rows there are.
void planTitle(Picture& picture, std::string_view source, const std::optional<std::string_view>& title) {
    if (title) {
        picture.name = *title;
    } else {
        picture.name = withoutFolders(source);
        picture.about = ": " + std::to_string(picture.count) + (picture.count == 1 ? " country" : " countries");
        if (picture.bounded) picture.about += ", the first and last " + std::to_string(kEndRows) + " as rows";
    }
    // The title is 16 px bold: half as wide again as the 12 px text measured.
    const double room = (picture.width - 2 * kPad) / 1.5;
    picture.nameFit = fitText(picture.name, std::max(room - fitText(picture.about, room).width, 3 * kEllipsisWidth));
}

// Whether a vertical line at x would cross a tick's label.
bool byALabel(const Picture& picture, double x, int digits) {
    for (int k = picture.lo; k <= picture.hi; ++k) {
        if (k % picture.step != 0) continue;
        const double half = widthOf(powerText(k, digits)) / 2;
        if (std::abs(x - decadeX(picture, k)) < half + 2) return true;
    }
    return false;
}

// Everything is planned, and allocated, before the first byte is written.
Picture planPicture(float tihe, int digits, std::string_view source, const std::optional<std::string_view>& title) {
    Picture picture;
    picture.count = riigid.size();
    picture.bounded = picture.count > kMostRows;
    planAxis(picture, tihe);
    if (picture.bounded) countBins(picture);
    planColumns(picture, digits);
    planTitle(picture, source, title);
    if (picture.average) {
        picture.averageX = axisX(picture, tihe);
        picture.averageByLabel = byALabel(picture, picture.averageX, digits);
    }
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

// The title: the name (all of it, or as much as the line holds) and what
// follows it.
void putTitle(Sink& out, const Picture& picture, bool whole) {
    if (whole) {
        putText(out, picture.name);
    } else {
        putText(out, picture.name.substr(0, picture.nameFit.bytes));
        if (picture.nameFit.cut) put(out, "\u2026");
    }
    putText(out, picture.about);
}

// The document's start, its title and style, and the lines above the axis.
void writeHead(Sink& out, const Picture& picture, float tihe, int digits) {
    put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"");
    attribute(out, "width", picture.width);
    attribute(out, "height", picture.height);
    put(out, " viewBox=\"0 0 ");
    putPixels(out, picture.width);
    put(out, " ");
    putPixels(out, picture.height);
    put(out, "\" font-family=\"sans-serif\" font-size=\"12\">\n<title>");
    putTitle(out, picture, true);
    put(out, "</title>\n");
    put(out, kStyle);
    put(out, "<rect fill=\"#fff\"");
    attribute(out, "width", picture.width);
    attribute(out, "height", picture.height);
    put(out, "/>\n");
    openText(out, "h", kPad, 28);
    putTitle(out, picture, false);
    put(out, "</text>\n");
    if (!picture.average) {
        openText(out, "", kPad, 50);
        put(out, "Keskmine tihedus = ");
        putNumber(out, tihe, digits);
        put(out, ", not on a logarithmic axis</text>\n");
        return;
    }
    put(out, "<circle class=\"B\" cx=\"20\" cy=\"46\" r=\"4\"/>\n");
    putLabel(out, "", 28, 50, "below the average");
    put(out, "<circle class=\"A\" cx=\"166\" cy=\"46\" r=\"4\"/>\n");
    putLabel(out, "", 174, 50, "above the average");
    putLabel(out, "r", 320, 50, "density: people per km\u00b2, on a logarithmic axis");
    // The average's label beside the top of its line, on the side it fits.
    const bool right = picture.averageX + 6 + 200 <= picture.width;
    openText(out, right ? "" : "e", picture.averageX + (right ? 6 : -6), kAboveLabels);
    put(out, "Keskmine tihedus = ");
    putNumber(out, tihe, digits);
    put(out, "</text>\n");
}

// Something drawn down through the rows, from `from` to `to`: in a bounded
// picture in two pieces, around the row that says how many are left out, so
// that nothing crosses its text.
template <typename Draw>
void downTheRows(const Picture& picture, double from, double to, Draw draw) {
    if (!picture.bounded) return draw(from, to);
    const double gap = picture.rowsTop + static_cast<double>(kEndRows) * kRowHeight;
    draw(from, gap);
    draw(gap + kRowHeight, to);
}

// The axis: a line above the rows and one below, a tick at every decade,
// the labelled ones with their values and a grid line through the rows; the
// margins shaded, with their names; the densities' column named.
void writeAxis(Sink& out, const Picture& picture, int digits) {
    const double bottom = picture.rowsBottom + 4;
    const int decades = picture.hi - picture.lo;
    const double spacing = kPlotWidth / decades;
    for (const Band* band : {&picture.low, &picture.infinite, &picture.nan}) {
        if (!band->used) continue;
        downTheRows(picture, kPlotTop, bottom, [&](double from, double to) {
            putRect(out, "k", band->left + 6, from, kBandWidth - 12, to - from);
            put(out, "/>\n");
        });
        const char* name = band == &picture.low ? "0 or less" : band == &picture.infinite ? "\u221e" : "nan";
        for (const double y : {kPlotTop - 8, bottom + 18}) putLabel(out, "m", bandCenter(*band), y, name);
    }
    for (int k = picture.lo; k <= picture.hi; ++k) {
        const double x = decadeX(picture, k);
        const bool labelled = k % picture.step == 0;
        if (!labelled && spacing < 4) continue;
        downTheRows(picture, kPlotTop, bottom,
                    [&](double from, double to) { putLine(out, labelled ? "g" : "f", x, from, x, to); });
        putLine(out, "x", x, kPlotTop - 4, x, kPlotTop);
        putLine(out, "x", x, bottom, x, bottom + 4);
        if (!labelled) continue;
        for (const double y : {kPlotTop - 8, bottom + 18}) {
            openText(out, "m", x, y);
            put(out, powerText(k, digits).view());
            put(out, "</text>\n");
        }
    }
    putLine(out, "x", picture.plotLeft, kPlotTop, plotRight(picture), kPlotTop);
    putLine(out, "x", picture.plotLeft, bottom, plotRight(picture), bottom);
    for (const double y : {picture.rowsTop - 12, bottom + 18}) {
        putLabel(out, "e r", picture.densityRight, y, kDensityHeader);
    }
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
// a dot there, whose title is the report's line, and its density as the
// report writes it.
void writeRow(Sink& out, const Picture& picture, std::size_t slot, float tihe, int digits) {
    const double top = picture.rowsTop + static_cast<double>(slot) * kRowHeight;
    const std::size_t i = countryInSlot(picture, slot);
    if (i == kNoRow) {
        openText(out, "", kPad, top + 12);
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
    openText(out, "e", picture.densityRight, top + 12);
    putNumber(out, riik.tihedus, digits);
    put(out, "</text>\n");
}

// A histogram bar, its count and what it counts in its title.
void putBar(Sink& out, std::string_view style, double x, double width, double height, std::uint64_t count) {
    const double bottom = kPlotTop + 8 + kHistogramHeight;
    putRect(out, style, x, bottom - height, width, height);
    put(out, "><title>");
    putCountries(out, count);
}

// The histogram: a count scale, a bar for every bin that holds a density,
// and one in each margin, their heights to scale.
void writeHistogram(Sink& out, const Picture& picture, float tihe, int digits) {
    const double top = kPlotTop + 8, bottom = top + kHistogramHeight;
    const auto height = [&](std::uint64_t count) {
        return static_cast<double>(count) / static_cast<double>(picture.most) * kHistogramHeight;
    };
    // The scale: its name above the axis' labels, a line up the histogram's
    // left, and at every step a tick, its count and a grid line to the last
    // bar.
    const double scale = picture.nameRight + kScaleAxis;
    double right = plotRight(picture);
    for (const Band* band : {&picture.infinite, &picture.nan}) {
        if (band->used) right = bandCenter(*band) + 12;
    }
    putLabel(out, "e r", scale, kAboveLabels, kPerBin);
    for (std::uint64_t count = 0; count <= picture.most; count += picture.countStep) {
        const double y = bottom - height(count);
        putLine(out, count == 0 ? "x" : "f", scale, y, right, y);
        putLine(out, "x", scale - 4, y, scale, y);
        openText(out, "e r", picture.nameRight + kScaleLabels, y + 4);
        putCount(out, count);
        put(out, "</text>\n");
    }
    putLine(out, "x", scale, top, scale, bottom);
    const auto barHeight = [&](std::uint64_t count) { return std::max(1.0, height(count)); };
    const double width = kPlotWidth / static_cast<double>(picture.bins.size());
    for (std::size_t i = 0; i < picture.bins.size(); ++i) {
        if (picture.bins[i] == 0) continue;
        const double lower = picture.edges[i], upper = picture.edges[i + 1];
        const char* style = !picture.average ? "n" : upper <= tihe ? "b" : lower >= tihe ? "a" : "n";
        putBar(out, style, picture.plotLeft + static_cast<double>(i) * width, width - 1, barHeight(picture.bins[i]),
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
        putBar(out, margin.style, bandCenter(margin.band) - 12, 24, barHeight(margin.count), margin.count);
        put(out, margin.name);
        put(out, "</title></rect>\n");
    }
}

}  // namespace

bool writeSvg(int descriptor, float tihe, int digits, std::string_view source, std::optional<std::string_view> title) {
    const Picture picture = planPicture(tihe, digits, source, title);
    Sink out{descriptor, std::vector<char>(std::size_t{1} << 16)};
    writeHead(out, picture, tihe, digits);
    writeStripes(out, picture);
    writeAxis(out, picture, digits);
    if (picture.bounded) writeHistogram(out, picture, tihe, digits);
    for (std::size_t slot = 0; slot < rowSlots(picture); ++slot) writeRow(out, picture, slot, tihe, digits);
    if (picture.average) {
        const char* id = " id=\"average\"";  // on its first piece
        const auto piece = [&](double from, double to) {
            openElement(out, "line", "v",
                        {{"x1", picture.averageX}, {"y1", from}, {"x2", picture.averageX}, {"y2", to}});
            put(out, id);
            put(out, "/>\n");
            id = "";
        };
        // Past a tick's label it leaves a gap, from above the label to the tick.
        const double bottom = picture.rowsBottom + 4;
        if (picture.averageByLabel) {
            piece(kAverageTop, kPlotTop - 20);
            downTheRows(picture, kPlotTop - 4, bottom, piece);
        } else {
            downTheRows(picture, kAverageTop, bottom, piece);
        }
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
