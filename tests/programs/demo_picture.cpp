// Writes the demo's finished image (1280 x 960, as the demo's screen shows
// it) to a PPM file, for checks that compare another build's picture with
// this one's, and prints how long the image took ("render_ms N").
//
//   demo_picture FILE.ppm [WORKERS [scalar]]
//
// WORKERS: threads computing besides the program's own (default: one fewer
// than the cores; 0 computes on the program's thread alone). "scalar": without
// the vector routines. Ends with 0, or 1 when it cannot.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "demo/demo.h"
#include "vq/vq.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "scalar") != 0)) {
        std::fprintf(stderr, "usage: demo_picture FILE.ppm [WORKERS [scalar]]\n");
        return 1;
    }
    const int workers = argc >= 3 ? std::atoi(argv[2]) : -1;
    const auto method = argc == 4 ? demo::NewtonMethod::scalar : demo::NewtonMethod::automatic;
    vq::runtime_init(argc, argv);
    vq::set_screen_mode(18, 32, 3, vq::kScreenNullDriver, 0);
    vq::ImageHeader* image = vq::create_image(1280, 960, 0);
    if (!image) return 1;
    const auto start = std::chrono::steady_clock::now();
    {
        demo::NewtonBasins basins(method, workers);
        demo::plot_basins(image, basins);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("render_ms %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const int width = vq::image_width(image), height = vq::image_height(image);
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    const uint8_t* p = vq::image_pixels(image);
    for (int i = 0; i < width * height; ++i, p += 4) {
        // 32-bit pixels: blue in the low byte; the top byte shows nothing.
        const unsigned char rgb[3] = {p[2], p[1], p[0]};
        std::fwrite(rgb, 1, 3, f);
    }
    const bool ok = std::fclose(f) == 0;
    std::free(image);
    return ok ? 0 : 1;
}
