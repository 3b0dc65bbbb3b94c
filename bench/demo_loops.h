// The demo's call sequence for the benchmarks: the straightforward render
// (each start value computed with pow, then drawn) and the calls alone with
// colours computed beforehand.
#pragma once
#include <cstdint>
#include <vector>
#include "demo/newton.h"
#include "vq/vq.h"

namespace bench {

inline void render_reference(vq::ImageHeader* image) {
    const double x_step = demo::kXStep;
    for (double x = -1.0; demo::loop_continues(x, 1.0, x_step); x = x + x_step) {
        const double y_step = demo::kYStep;
        for (double y = -1.0; demo::loop_continues(y, 1.0, y_step); y = y + y_step) {
            vq::select_colors(static_cast<int>(demo::newton_iterate(x, y).colour), -1);
            vq::plot_point(image, static_cast<float>(640.0 * x + 640.0), static_cast<float>(480.0 * y + 480.0),
                           vq::kDefaultColor, 4, 0);
        }
    }
}

inline void plot_colours(vq::ImageHeader* image, const std::vector<uint32_t>& colours) {
    size_t i = 0;
    const double x_step = demo::kXStep;
    for (double x = -1.0; demo::loop_continues(x, 1.0, x_step); x = x + x_step) {
        const double y_step = demo::kYStep;
        for (double y = -1.0; demo::loop_continues(y, 1.0, y_step); y = y + y_step) {
            vq::select_colors(static_cast<int>(colours[i++]), -1);
            vq::plot_point(image, static_cast<float>(640.0 * x + 640.0), static_cast<float>(480.0 * y + 480.0),
                           vq::kDefaultColor, 4, 0);
        }
    }
}

}  // namespace bench
