#pragma once
// The upgrade levels of one bus; level 0 is the bus as bought.
#include <cstdint>

struct BusUpgrade {
    int32_t str = 0;  // fuel tank
    int32_t spd = 0;  // top speed
    int32_t hnd = 0;  // handling
    int32_t brk = 0;  // brake

    bool operator==(const BusUpgrade&) const = default;
};
