// What a file is: its first bytes' look, then its first lines that are not blank.
#include "file_kind.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ascii.h"
#include "table.h"

namespace {

using enum FileKind;

// What the first lines say, the first time they say it.
void say(FileDecision& d, FileKind kind, std::uint64_t line) {
    if (d.said != kUndecided) return;
    d.said = kind;
    d.saidLine = line;
}

// The kind, once both are known: the look of the first kFileHead bytes (or of all there are, at the end)
// first, then what the lines say.
void decide(FileDecision& d, bool ended) {
    if (!d.headLooked && (d.head.size() >= kFileHead || ended)) {
        d.headLooked = true;
        d.look = utf16Or32Look(d.head);
        if (!d.look.empty()) {
            d.kind = kUtf16Or32;
            d.line = 1;
            return;
        }
    }
    if (d.headLooked && d.said != kUndecided) {
        d.kind = d.said;
        d.line = d.saidLine;
    }
}

// The first bytes: a line's end is known to be LF only once another line follows (the last line may
// have none), and a CR before an LF is the line end's too, as the reading gives the lines.
void keepHead(FileDecision& d, std::string_view bytes) {
    if (d.lineEndDue && d.head.size() < kFileHead) d.head += '\n';
    d.lineEndDue = false;
    d.head.append(bytes.substr(0, kFileHead - std::min(kFileHead, d.head.size())));
}

}  // namespace

void seeFilePiece(FileDecision& d, const char* text, std::size_t size) {
    if (d.kind != kUndecided || size == 0) return;
    d.seen.append(text, size);
    keepHead(d, {text, size});
    d.bytes += size;
    if (d.said == kUndecided) {
        d.current.append(text, std::min(size, kMostFirstLines - std::min(kMostFirstLines, d.current.size())));
        // A '<' on a line makes it markup, and so does a start of the file too long to hold a header.
        if (std::memchr(text, '<', size) != nullptr || d.bytes > kMostFirstLines) say(d, kMarkup, 0);
    }
    decide(d, false);
}

void seeFileLineEnd(FileDecision& d) {
    if (d.kind != kUndecided) return;
    ++d.lines;
    d.seen += '\n';
    if (d.said == kUndecided && !isBlankLine(d.current)) {
        // After a line that says a table unless markup follows, a line without '<' (one would have said).
        const FirstLine says = d.title != 0 ? FirstLine::kTable : firstLineSays(d.current);
        if (says == FirstLine::kTableUnlessMarkupFollows)
            d.title = d.lines;
        else
            say(d, says == FirstLine::kTable ? kTable : kMarkup, d.title != 0 ? d.title : d.lines);
    }
    d.current.clear();
    if (d.lineEndDue) keepHead(d, {});  // an empty line before: its end was an LF
    d.lineEndDue = true;
    ++d.bytes;
    decide(d, false);
}

void seeFileEnd(FileDecision& d) {
    if (d.kind != kUndecided) return;
    say(d, d.title != 0 ? kTable : kMarkup, d.title);  // a header lacking a column, and no line after it
    decide(d, true);
}

std::string utf16Or32Look(std::string_view b) {
    const auto starts = [&](std::string_view p) { return b.substr(0, p.size()) == p; };
    std::size_t zeros[4] = {}, places[4] = {};  // NUL bytes and all bytes, by their place in four
    for (std::size_t i = 0; i < b.size(); ++i) ++places[i % 4], zeros[i % 4] += b[i] == '\0';
    const auto nul = [&](std::size_t i, std::size_t j, std::size_t k) {
        return places[k] > 0 && zeros[i] == places[i] && zeros[j] == places[j] && zeros[k] == places[k];
    };
    const std::size_t even = zeros[0] + zeros[2], odd = zeros[1] + zeros[3];
    if (starts({"\xFF\xFE\0\0", 4}) || (nul(1, 2, 3) && zeros[0] < places[0])) return "UTF-32, little-endian";
    if (starts({"\0\0\xFE\xFF", 4}) || (nul(0, 1, 2) && zeros[3] < places[3])) return "UTF-32, big-endian";
    if (starts("\xFF\xFE") || (even == 0 && 2 * odd > places[1] + places[3])) return "UTF-16, little-endian";
    if (starts("\xFE\xFF") || (odd == 0 && 2 * even > places[0] + places[2])) return "UTF-16, big-endian";
    return {};
}

bool isBlankLine(std::string_view line) {
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string declaredEncoding(std::string_view declared) {
    const std::size_t at = declared.find("encoding");
    if (at == std::string_view::npos) return {};
    const std::size_t quote = declared.find_first_of("\"'", at);
    const std::size_t end = quote == std::string_view::npos ? quote : declared.find(declared[quote], quote + 1);
    if (end == std::string_view::npos) return {};
    return std::string(declared.substr(quote + 1, end - quote - 1));
}

SaidEncoding encodingSaid(std::string_view b) {
    SaidEncoding said;
    if (b.starts_with({"\xFF\xFE\0\0", 4}) || b.starts_with({"\0\0\xFE\xFF", 4})) return said;  // UTF-32
    if (b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF")) {
        said.encoding = b[0] == '\xFF' ? Encoding::kUtf16Le : Encoding::kUtf16Be;
        said.mark = true;
        return said;
    }
    said.mark = b.starts_with("\xEF\xBB\xBF");
    b = b.substr(0, kMostDeclaration);
    // A declaration in UTF-16 without a mark: its ASCII, one byte in two.
    const bool little = b.starts_with({"<\0?\0", 4}), big = b.starts_with({"\0<\0?", 4});
    std::string text;
    if (little || big) {
        for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
            if ((little ? b[i + 1] : b[i]) != '\0') break;  // past the ASCII a declaration is written in
            text += little ? b[i] : b[i + 1];
        }
        b = text;
    } else {
        b.remove_prefix(said.mark ? 3 : 0);
        b.remove_prefix(std::min(b.size(), b.find_first_not_of(kAsciiBlanks)));
    }
    const std::size_t end = b.find("?>");
    if (!b.starts_with("<?xml") || end == std::string_view::npos) return said;
    said.declared = declaredEncoding(b.substr(5, end - 5));
    const Encoding named = encodingNamed(said.declared);
    if (little || big) {
        if (isUtf16(named) && named != (little ? Encoding::kUtf16Be : Encoding::kUtf16Le))
            said.encoding = little ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    } else if (!said.mark && (named == Encoding::kWindows1252 || named == Encoding::kIso8859_1)) {
        said.encoding = named;
    }
    return said;
}
