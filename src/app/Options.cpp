#include "app/Options.h"

#include "host/DateTimeText.h"

namespace app {

std::optional<std::chrono::system_clock::time_point> ParseLocalClock(const std::string& text) {
    return host::ParseDateTimeText(text, 'T');
}

}  // namespace app
