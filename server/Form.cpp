/*
 * Splits a URL-encoded body into pairs, decodes both halves after the split, and answers lookups
 * over the resulting list. One bad escape makes Parse reject the whole body.
 */
#include "Form.h"

namespace server {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it,
            // while "%41" passes and yields 4 * 16 + 1 = 65, an "A".
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<Form> Form::Parse(std::string_view text) {
    Form form;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue;
        // The first "=" divides the pair, so "a=b=c" gives a the value "b=c"; a pair without one
        // gets an empty value.
        const size_t eq = pair.find('=');
        auto name = Decode(pair.substr(0, eq));
        auto value = Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        form.fields_.emplace_back(std::move(*name), std::move(*value));
    }
    return form;
}

std::optional<std::string> Form::Field(std::string_view name) const {
    const std::string* found = nullptr;
    for (const auto& [n, v] : fields_) {
        if (n != name) continue;
        // A second match gives the same answer as a missing field; Count tells the two apart.
        if (found) return std::nullopt;
        found = &v;
    }
    if (!found) return std::nullopt;
    return *found;
}

size_t Form::Count(std::string_view name) const {
    size_t n = 0;
    for (const auto& f : fields_) n += f.first == name ? 1 : 0;
    return n;
}

}  // namespace server
