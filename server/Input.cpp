/*
 * Checks and normalizes text input. ValidUtf8, CharacterCount and PlainText walk the text through
 * Next, which decodes one code point and moves the index past it; NormalEmail builds on two of
 * them, while Integer parses decimal numbers on its own.
 */
#include "Input.h"

#include <limits>

namespace server {
namespace {

// The code point at `i` (advancing `i`), or -1 for a malformed sequence.
int32_t Next(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // n is the number of continuation bytes and min the smallest value that needs them. The bytes
    // C3 A9 start with cp = 3 and end with (3 << 6) | 0x29 = 0xE9.
    int n = 0;
    int32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3, cp = c & 0x07, min = 0x10000;
    } else {
        return -1;
    }
    if (i + static_cast<size_t>(n) >= s.size()) return -1;
    for (int k = 1; k <= n; ++k) {
        const unsigned char d = b(i + static_cast<size_t>(k));
        if ((d & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past the end
    // of Unicode.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += static_cast<size_t>(n) + 1;
    return cp;
}

}  // namespace

bool ValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();)
        if (Next(text, i) < 0) return false;
    return true;
}

size_t CharacterCount(std::string_view text) {
    size_t n = 0;
    // Next leaves i alone on failure, so a malformed byte is stepped over here and counts as one
    // character; without that step the loop would not end.
    for (size_t i = 0; i < text.size(); ++n)
        if (Next(text, i) < 0) ++i;
    return n;
}

bool PlainText(std::string_view text, bool allowLineBreaks) {
    for (size_t i = 0; i < text.size();) {
        const int32_t cp = Next(text, i);
        if (cp < 0) return false;
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        if (control && !(allowLineBreaks && (cp == '\t' || cp == '\n' || cp == '\r'))) return false;
    }
    return true;
}

EmailCheck NormalEmail(std::string_view text) {
    if (!ValidUtf8(text)) return {std::nullopt, "The e-mail address is not valid UTF-8 text"};
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return {std::nullopt, "The e-mail address may hold only plain ASCII letters, digits and symbols"};
    if (text.size() < 3 || text.size() > 254 || !PlainText(text) || text.find(' ') != std::string_view::npos)
        return {std::nullopt, "A valid e-mail address is needed"};
    const size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == text.size() ||
        text.find('@', at + 1) != std::string_view::npos)
        return {std::nullopt, "A valid e-mail address is needed"};
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return {std::move(out), {}};
}

std::optional<int64_t> Integer(std::string_view text, int64_t lo, int64_t hi) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // Refuses "" and a lone "-". The smallest int64 takes 20 characters with its sign; longer text
    // is refused even when it is only padded with zeros.
    if (i == text.size() || text.size() > 20) return std::nullopt;
    // accumulated as a negative number: its range holds the smallest int64 too
    int64_t v = 0;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        const int digit = text[i] - '0';
        // Tests before multiplying, so v cannot overflow. With v at -922337203685477580, digit 8
        // passes and lands exactly on the minimum; digit 9 raises the bound to -922337203685477579
        // and is refused.
        if (v < (kMin + digit) / 10) return std::nullopt;
        v = v * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so negating it would overflow.
        if (v == kMin) return std::nullopt;
        v = -v;
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace server
