// Image buffers: a 4-byte ImageHeader followed by the pixels, rows without gaps.
#include <cstdlib>
#include "graphics/colors.h"
#include "graphics/pixels/pixel_routines.h"
#include "graphics/screen_state.h"

namespace vq {

ImageHeader* create_image(int width, int height, uint32_t color) {
    ScreenContext* s = screen_context;
    if (!s) return nullptr;
    // The unsigned subtraction sends width 0 and negative widths above 8190, so only widths 1 to
    // 8191 pass.
    if (static_cast<unsigned>(width) - 1u > 8190u || height < 1 || height > 65535) return nullptr;
    const uint32_t value = color == kDefaultColor ? mask_color() : convert_color(color);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t bpp = static_cast<size_t>(s->bytes_per_pixel);
    auto* image = static_cast<ImageHeader*>(std::malloc(sizeof(ImageHeader) + pixels * bpp));
    if (!image) return nullptr;
    fill_pixels(image_pixels(image), value, pixels);
    // Packs the width and the bytes per pixel into one 16-bit field; width 8191 with 4 bytes per
    // pixel gives 65532, which still fits.
    image->bpp_and_width = static_cast<uint16_t>(width * 8 + s->bytes_per_pixel);
    image->image_height = static_cast<uint16_t>(height);
    return image;
}

}  // namespace vq
