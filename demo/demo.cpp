// The Newton fractal demo: renders the basins of attraction of Newton's method
// for z^3 + 1 = 0 into a 1280x960 image, then slides a 640x480 window over it
// along the diagonal, drawing on a hidden page and flipping, until a key.
#include "demo/demo.h"
#include "vq/vq.h"

namespace demo {

void plot_basins(vq::ImageHeader* image, NewtonBasins& basins) {
    const double x_step = kXStep;
    for (double x = -1.0; loop_continues(x, 1.0, x_step); x = x + x_step) {
        const double y_step = kYStep;
        for (double y = -1.0; loop_continues(y, 1.0, y_step); y = y + y_step) {
            vq::select_colors(static_cast<int>(basins.next_colour()), -1);
            vq::plot_point(image, static_cast<float>(640.0 * x + 640.0),
                           static_cast<float>(480.0 * y + 480.0), vq::kDefaultColor, 4, 0);
        }
    }
}

void draw_frame(vq::ImageHeader* image, double& offset, int& direction) {
    vq::clear_display(vq::kOmitted);
    const float p = static_cast<float>(1.0 + offset);
    vq::put_image(nullptr, p, p, image, vq::kOmitted, vq::kOmitted, vq::kOmitted, vq::kOmitted, 4,
                  1, -1, nullptr);
    advance_offset(offset, direction);
}

void show_double_frame(vq::ImageHeader* image, double& offset, int& direction) {
    vq::set_pages(2, 1);
    draw_frame(image, offset, direction);
    vq::set_pages(1, 2);
    draw_frame(image, offset, direction);
}

void newton_demo(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    vq::ImageHeader* image = nullptr;
    {
        // Computes the colours ahead, on every core, from here on: also while
        // the window is being made.
        NewtonBasins basins;
        vq::set_screen_mode(18, 32, 3, 0, 0);
        image = vq::create_image(1280, 960, 0);
        plot_basins(image, basins);
    }
    int direction = 1;
    double offset = -200.0;
    do {
        show_double_frame(image, offset, direction);
    } while (vq::string_compare(vq::poll_key(), -1, "", 1) == 0);
    vq::end_program(0);
}

}  // namespace demo
