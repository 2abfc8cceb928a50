/*
 * Sends each line through one Write function, which stores it, echoes it to stderr if wanted and
 * then calls the listener. The stored lines, echo flag and listener share one static state that
 * Lines, Contains and Clear also use.
 */
#include "host/Log.h"

#include <cstdio>

namespace host {
namespace {
struct LogState {
    std::vector<LogLine> lines;
    bool echo = true;
    std::function<void(const LogLine&)> listener;
};
// Built on first use, so logging works even during static initialisation.
LogState& State() {
    static LogState state;
    return state;
}
constexpr size_t kMaxLines = 4096;

void Write(LogKind kind, std::string_view text) {
    LogState& s = State();
    // At 4096 lines the oldest 2048 go at once, so the costly shift happens rarely; the new line
    // then makes 2049.
    if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    s.lines.push_back({kind, std::string(text)});
    if (s.echo) {
        const char* prefix = kind == LogKind::Error ? "error: " : kind == LogKind::Warning ? "warning: " : "";
        // A string_view need not end in a NUL, hence the explicit length.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.listener) s.listener(s.lines.back());
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogKind::Info, text); }
void Log::Warning(std::string_view text) { Write(LogKind::Warning, text); }
void Log::Error(std::string_view text) { Write(LogKind::Error, text); }
const std::vector<LogLine>& Log::Lines() { return State().lines; }
bool Log::Contains(std::string_view fragment) {
    for (const LogLine& l : State().lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
void Log::Clear() { State().lines.clear(); }
void Log::SetEcho(bool echo) { State().echo = echo; }
void Log::SetListener(std::function<void(const LogLine&)> listener) { State().listener = std::move(listener); }

}  // namespace host
