/*
 * Packs an RGB picture into PNG bytes in memory, using stb_image_write compiled into this source
 * file with static linkage.
 */
#include "host/Share.h"

#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace host {

std::vector<uint8_t> EncodePng(const RgbImage& image) {
    std::vector<uint8_t> out;
    // Rows carry no padding, so a 2 by 2 picture must hold exactly 12 bytes; anything else gives
    // an empty result.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3)
        return out;
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        const auto* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(sink, &out, image.width, image.height, 3, image.pixels.data(), image.width * 3))
        out.clear();
    return out;
}

}  // namespace host
