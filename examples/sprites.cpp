// Sprites with page flipping on a 640 x 480, 32-bit screen: each frame is
// drawn on the hidden page (background, a ball in transparent mode, a glow in
// per-pixel alpha mode) and then shown by swapping the pages. The arrow keys
// move the ball; Escape or closing the window ends the program.
#include "vq/vq.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Writes one pixel of a 32-bit image directly: rows follow each other
// without gaps, four bytes per pixel. An image that could not be made has no
// pixels to write.
void set_pixel(vq::Image& image, int x, int y, uint32_t color) {
    if (!image.pixels()) return;
    uint32_t* row = reinterpret_cast<uint32_t*>(image.pixels()) + y * image.width();
    row[x] = color;
}

vq::Image make_background() {
    vq::Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool check = (x / 40 + y / 40) % 2 == 0;
            set_pixel(image, x, y, vq::rgb(check ? 40 : 20, y * 160 / kHeight, 90 + x * 100 / kWidth));
        }
    return image;
}

// A red ball: magenta around it is the transparent colour of kPutTransparent.
vq::Image make_ball() {
    vq::Image image(32, 32, vq::rgb(255, 0, 255));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;
            if (d2 < 15 * 15) set_pixel(image, x, y, vq::rgb(255 - d2 / 2, 40, 40));
        }
    return image;
}

// A white glow whose alpha fades from 255 in the middle to 0 at the rim, for
// kPutAlpha with kAlphaPerPixel.
vq::Image make_glow() {
    vq::Image image(64, 64, vq::rgba(0, 0, 0, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
            const int alpha = d2 < 32 * 32 ? 255 - d2 * 255 / (32 * 32) : 0;
            set_pixel(image, x, y, vq::rgba(255, 255, 200, alpha));
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    vq::set_screen_mode(vq::kMode640x480, 32, 2, vq::kScreenWindowed, 0);
    if (vq::error_code() != 0) return 1;

    const vq::Image background = make_background();
    const vq::Image ball = make_ball();
    const vq::Image glow = make_glow();
    if (!background || !ball || !glow) return 1;

    int ball_x = 300, ball_y = 220;
    int shown = 0;  // the visible page; the other one is drawn
    for (int frame = 0;; ++frame) {
        const int hidden = 1 - shown;
        vq::set_pages(hidden, shown);
        vq::put_image(nullptr, 0, 0, background.get(), vq::kPutCopy);
        // The glow circles the middle of the screen.
        const int t = frame % 200;
        const int glow_x = 288 + (t < 100 ? t * 2 - 100 : 300 - t * 2);
        vq::put_image(nullptr, static_cast<float>(glow_x), 150, glow.get(), vq::kPutAlpha,
                      vq::kAlphaPerPixel);
        vq::put_image(nullptr, static_cast<float>(ball_x), static_cast<float>(ball_y), ball.get(),
                      vq::kPutTransparent);
        vq::set_pages(hidden, hidden);  // show the finished frame
        shown = hidden;

        vq::pause(16);
        const int key = vq::read_key();
        if (key == vq::kKeyEscape || key == vq::kKeyClose) break;
        if (key == vq::kKeyLeft) ball_x -= 8;
        if (key == vq::kKeyRight) ball_x += 8;
        if (key == vq::kKeyUp) ball_y -= 8;
        if (key == vq::kKeyDown) ball_y += 8;
    }
    vq::set_screen_mode(vq::kModeText, 0, 0, 0, 0);
    return 0;
}
