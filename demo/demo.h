// The Newton fractal demo and the steps it is made of.
#pragma once
#include "newton.h"
#include "vq/graphics.h"

namespace demo {

// Plots the colour of every start value of the grid into the image, in loop
// order: select_colors, then plot_point at (640 x + 640, 480 y + 480).
void plot_basins(vq::ImageHeader* image, NewtonBasins& basins);

// One frame on the work page: clear it, copy the image to (p, p) with
// p = 1 + offset, and move the offset on.
void draw_frame(vq::ImageHeader* image, double& offset, int& direction);

// Two frames: one drawn on page 2 while page 1 shows, then one on page 1
// while page 2 shows.
void show_double_frame(vq::ImageHeader* image, double& offset, int& direction);

// The whole program: opens the screen, renders the basins of z^3 + 1 = 0 and
// scrolls over them until a key is pressed; ends with status 0.
[[noreturn]] void newton_demo(int argc, char** argv);

}  // namespace demo
