// An OpenGL screen: VQ opens the window and its OpenGL context, the program
// draws with its own OpenGL calls and presents each frame with vq::flip. The
// frame is a backdrop whose colour drifts and a box moved by the arrow keys
// (drawn by clearing a scissor rectangle, which every OpenGL has). Escape or
// closing the window ends the program.
#ifdef _WIN32
#include <windows.h>  // the Windows OpenGL header needs it first
#endif
#include <GL/gl.h>
#include "vq/vq.h"

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    vq::set_screen_mode(vq::kMode640x480, 32, 1, vq::kScreenOpenGL, 0);
    if (vq::error_code() != 0) return 1;  // no OpenGL display

    int box_x = 280, box_y = 200;  // bottom-left corner, OpenGL counts up from the bottom
    for (int frame = 0;; ++frame) {
        // Colours as 0-255 bytes, which OpenGL takes as 0.0-1.0.
        const int green = 50 + frame % 100;
        glDisable(GL_SCISSOR_TEST);
        glClearColor(25 / 255.0f, static_cast<float>(green) / 255.0f, 128 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box_x, box_y, 80, 80);
        glClearColor(1.0f, 204 / 255.0f, 51 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        vq::flip();  // shows the frame and lets the window's keys through

        vq::pause(16);
        const int key = vq::read_key();
        if (key == vq::kKeyEscape || key == vq::kKeyClose) break;
        if (key == vq::kKeyLeft) box_x -= 10;
        if (key == vq::kKeyRight) box_x += 10;
        if (key == vq::kKeyUp) box_y += 10;
        if (key == vq::kKeyDown) box_y -= 10;
    }
    vq::set_screen_mode(vq::kModeText, 0, 0, 0, 0);
    return 0;
}
