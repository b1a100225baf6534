#include "report.h"

#include "format.h"

namespace {

void appendNumber(std::string& out, float value, int exponentDigits) {
    char text[kNumberTextSize];
    out.append(text, formatNumber(value, exponentDigits, text));
}

}  // namespace

void appendAverageLine(std::string& out, float tihe, int exponentDigits) {
    out += "Keskmine tihedus = ";
    appendNumber(out, tihe, exponentDigits);
    out += kLineEnd;
}

void appendCountryLine(std::string& out, const Riik& riik, int exponentDigits) {
    appendNumber(out, riik.erinevus, exponentDigits);
    out += '\t';
    appendNumber(out, riik.tihedus, exponentDigits);
    out += '\t';
    out += riik.nimi;
    out += kLineEnd;
}
