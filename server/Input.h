#pragma once
// Checks and normal forms for what clients send: text must be valid UTF-8 without control
// characters, e-mail addresses have one spelling, whole numbers are read without overflow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view text);
// The number of characters (code points) of valid UTF-8 text.
size_t CharacterCount(std::string_view text);
// Valid UTF-8 holding no control character (C0, DEL or C1); `allowLineBreaks` lets tab,
// line feed and carriage return through (JSON text may hold them between its values).
bool PlainText(std::string_view text, bool allowLineBreaks = false);

struct EmailCheck {
    std::optional<std::string> email;  // the normal form: ASCII, lower case
    std::string error;                 // why not, when there is none
};
// An e-mail address in its one spelling. Only ASCII is taken: a look-alike (a no-break
// space, full-width letters, a Cyrillic "а") is refused rather than made a second account.
EmailCheck NormalEmail(std::string_view text);

// A whole number from lo to hi in decimal, without sign but '-'; none on anything else.
std::optional<int64_t> Integer(std::string_view text, int64_t lo, int64_t hi);

}  // namespace server
