// Text and line input on a graphics screen (640 x 480, 256 colours): the
// same print, colour, cursor and line-editing calls as on the console, drawn
// with the screen's 8x16 font. The program asks for a name and greets it.
#include <cstdio>
#include "vq/vq.h"

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    vq::set_screen_mode(vq::kMode640x480, 8, 1, vq::kScreenWindowed, 0);
    if (vq::error_code() != 0) return 1;

    vq::select_colors(15, 1);  // white on blue (default palette indices)
    vq::clear_display(0);
    vq::select_colors(14, 1);
    vq::locate_cursor(2, 30, 0);
    vq::print("VQ graphics-mode text");

    // A frame of palette colours under the title.
    for (int x = 232; x < 408; ++x)
        vq::plot_point(nullptr, static_cast<float>(x), 40, static_cast<uint32_t>(32 + x % 24),
                       vq::kAbsolute, 0);

    vq::select_colors(15, 1);
    vq::locate_cursor(5, 3, 0);
    vq::print("What is your name? ");
    vq::StringDescriptor name{};  // we own it: edit_line fills it
    vq::edit_line(&name);

    char line[160];
    std::snprintf(line, sizeof line, "Hello, %s!", name.data ? name.data : "stranger");
    vq::string_set(&name, nullptr, 0);  // frees the edited text
    vq::locate_cursor(7, 3, 0);
    vq::select_colors(10, 1);
    vq::print(line);

    vq::select_colors(7, 1);
    vq::locate_cursor(9, 3, 0);
    vq::print("Press any key to end.");
    vq::await_key();
    return 0;
}
