#include "app/Options.h"

#include "host/LocalTime.h"

namespace app {

std::optional<std::chrono::system_clock::time_point> ParseLocalClock(const std::string& text) {
    return host::LocalTime::Parse(text);
}

}  // namespace app
