#pragma once
// Debug log: plain text lines to stderr and to an in-memory capture that tests and the
// on-screen overlay read.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogKind { Info, Warning, Error };

struct LogLine {
    LogKind kind;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);

    // Lines written since the last Clear(); tests read these.
    static const std::vector<LogLine>& Lines();
    static bool Contains(std::string_view fragment);
    static void Clear();
    // Lines are echoed to stderr unless silenced (tests and benchmarks silence them).
    static void SetEcho(bool echo);
    // Extra listener (the debug overlay); empty function removes it.
    static void SetListener(std::function<void(const LogLine&)> listener);
};

}  // namespace host
