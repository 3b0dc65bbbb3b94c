// Palette cycling in mode 13 (320 x 200, 256 colours): the picture is drawn
// once, then only the palette changes, so the stripes seem to flow. Any key
// ends the program.
#include "vq/vq.h"

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    vq::set_screen_mode(vq::kMode320x200x256, 0, 1, vq::kScreenWindowed, 0);
    if (vq::error_code() != 0) return 1;  // no display could be opened

    // Diagonal stripes through palette indices 1-64; index 0 stays black.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            vq::plot_point(nullptr, static_cast<float>(x), static_cast<float>(y),
                           static_cast<uint32_t>(1 + (x + y) / 4 % 64), vq::kAbsolute, 0);
    vq::select_colors(15, 0);
    vq::print("  Palette cycling - press a key");

    for (int frame = 0;; ++frame) {
        // A blue-to-yellow ramp that shifts by one index per frame.
        for (int i = 0; i < 64; ++i) {
            const int level = (i + frame) % 64 * 4;  // 0-252
            vq::set_palette_entry(1 + i, level, level, 255 - level);
        }
        vq::pause(30);
        if (vq::read_key() != vq::kKeyNone) break;
    }
    vq::set_screen_mode(vq::kModeText, 0, 0, 0, 0);
    return 0;
}
