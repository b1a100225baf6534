// What a file is — markup (the layout, or tags of another kind), a table, or text in UTF-16 or UTF-32
// — decided once, from its first bytes and its first lines that are not blank, for the check and --fix
// alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding.h"

enum class FileKind : std::uint8_t { kUndecided, kMarkup, kTable, kUtf16Or32 };

constexpr std::size_t kFileHead = 32;  // the file's first bytes, looked at for UTF-16 and UTF-32
// Bytes of the first lines looked at for a table's header: past them, undecided, a file is markup.
constexpr std::size_t kMostFirstLines = std::size_t{1} << 16;

// The decision as the file's lines stream past (as the report's reading splits them), and what it rests
// on: plain data, changed only by the functions below.
struct FileDecision {
    FileKind kind = FileKind::kUndecided;
    std::uint64_t line = 0;  // where it is told: a table's header line (or its title's), 1 for UTF-16 or 32
    std::string look;        // kUtf16Or32: what the first bytes look like ("UTF-16, little-endian")
    // What the first lines say, known before the look of the first bytes is.
    FileKind said = FileKind::kUndecided;
    std::uint64_t saidLine = 0;
    std::string seen;         // the lines seen while undecided, each ended by '\n' but the last: once it is
                              // decided, the reading it decides on is given them (replay)
    std::string head;         // the first kFileHead bytes, lines joined by '\n'
    bool lineEndDue = false;  // a line ended: '\n' joins it to the next, if one comes
    std::string current;      // the current line, as far as kMostFirstLines bytes of it
    std::uint64_t lines = 0;  // lines ended
    std::uint64_t bytes = 0;  // bytes seen, line ends counted
    std::uint64_t title = 0;  // a line that says a table unless markup follows it; 0: none
    bool headLooked = false;
};

// The bytes of the current line: any number of calls per line, never with a line end.
void seeFilePiece(FileDecision& decision, const char* text, std::size_t size);
// The current line ended.
void seeFileLineEnd(FileDecision& decision);
// The input ended: what is not decided yet is decided now.
void seeFileEnd(FileDecision& decision);
// Once decided: the lines seen before, each line's bytes to piece and its end to lineEnd but the last's,
// whose bytes may go on; then they are let go.
template <class Piece, class LineEnd>
void replay(FileDecision& decision, Piece&& piece, LineEnd&& lineEnd) {
    std::string_view rest = decision.seen;
    for (std::size_t lf; (lf = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(lf + 1)) {
        piece(rest.data(), lf);
        lineEnd();
    }
    piece(rest.data(), rest.size());
    decision.seen = std::string();
}

// What a file's first bytes look like when they are UTF-16 or UTF-32 ("UTF-16, little-endian", ...): by
// a byte-order mark, or by NUL bytes in alternate places. Empty otherwise.
std::string utf16Or32Look(std::string_view firstBytes);

// Whether a line is blank: spaces, tabs and CRs, after a UTF-8 byte-order mark if one begins it.
bool isBlankLine(std::string_view line);

// The encoding a file's first bytes say it is in, before its lines are read: a UTF-16 byte-order mark
// (UTF-32's is none), or an XML declaration at the start that names one, in ASCII (after blanks or a
// UTF-8 byte-order mark) or in UTF-16 without a mark (<?xml as its first characters); kUtf8 where they
// say none. Nothing else is guessed.
struct SaidEncoding {
    Encoding encoding = Encoding::kUtf8;
    bool mark = false;     // told by a byte-order mark (UTF-8's too)
    std::string declared;  // the name the declaration gives, as written; empty: none there
};
constexpr std::size_t kMostDeclaration = 256;  // the first bytes looked at for a declaration
SaidEncoding encodingSaid(std::string_view firstBytes);

// The encoding an XML declaration's text names ("ISO-8859-1"), or empty.
std::string declaredEncoding(std::string_view declaration);
