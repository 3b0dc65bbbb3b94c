// A console program: colours, a line editor and keys, without any graphics
// screen. The same calls work on a graphics screen (see graphics_text.cpp).
// It asks for a word, shows it in colour, then names the keys you press
// until Escape.
#include <cstdio>
#include "vq/vq.h"

namespace {

const char* key_name(int key) {
    switch (key) {
    case vq::kKeyEnter: return "Enter";
    case vq::kKeyTab: return "Tab";
    case vq::kKeyBackspace: return "Backspace";
    case vq::kKeyUp: return "Up";
    case vq::kKeyDown: return "Down";
    case vq::kKeyLeft: return "Left";
    case vq::kKeyRight: return "Right";
    case vq::kKeyF1: return "F1";
    case vq::kKeyClose: return "window closed";
    default: return vq::is_extended_key(key) ? "another special key" : "a character";
    }
}

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    // Console colours: 0 black, 1 blue, 2 green, 4 red, +8 bright.
    vq::select_colors(15, 1);
    vq::clear_display(0);
    vq::print("VQ console example\n\n");

    vq::select_colors(7, 0);
    vq::print("Type a word and press Enter: ");
    vq::StringDescriptor word{};
    vq::edit_line(&word);
    vq::print("\n");
    for (int color = 9; color <= 14; ++color) {
        vq::select_colors(color, 0);
        vq::print(word.data ? word.data : "(nothing)");
        vq::print(" ");
    }
    vq::string_set(&word, nullptr, 0);

    vq::select_colors(7, 0);
    vq::print("\n\nPress keys (Escape ends):\n");
    for (;;) {
        const int key = vq::await_key();
        if (key == vq::kKeyEscape || key == vq::kKeyClose) break;
        char line[80];
        std::snprintf(line, sizeof line, "  code 0x%04X: %s\n", static_cast<unsigned>(key), key_name(key));
        vq::print(line);
    }
    vq::select_colors(7, 0);
    vq::print("Bye.\n");
    return 0;
}
