#include "app/Options.h"

#include "host/DateTime.h"

#include <ctime>
#include <cstdio>

namespace app {

std::optional<std::chrono::system_clock::time_point> ParseLocalClock(const std::string& text) {
    return host::ParseLocalDateTime(text, 'T');
}

}  // namespace app
