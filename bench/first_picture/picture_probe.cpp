// Watches an X display for a program's window and its first picture, as
// closely as the X server lets a client look: it finds the window by its title
// every millisecond, then reads its pixels back as fast as they come and tests
// each read the way scripts/x11-helpers.sh's x_has_drawn does (more than 100
// colours, each of red, green and blue at least a tenth of full strength on
// average).
//
//   picture_probe TITLE START [SECONDS]
//
// START is the wall-clock time (seconds since the epoch, as `date +%s.%N`
// prints it) at which the program was started. Prints
//   window S
//   picture S (W after the window)
// in seconds after START, or "no window" / "no picture" and status 1 after
// SECONDS (default 30). The picture time is taken when the first read that
// shows it has returned, so it is an upper bound.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unordered_set>

namespace {

double now() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A viewable window under `w` whose name is `title`, or 0.
Window find_window(Display* display, Window w, const char* title) {
    XWindowAttributes attributes;
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match && XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable)
            return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(display, children[i], title);
    if (children) XFree(children);
    return found;
}

// The picture test of x_has_drawn on the window's present contents.
bool shows_picture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    std::unordered_set<unsigned long> colours;
    double sum[3] = {};
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            if (colours.size() <= 100) colours.insert(p);
            sum[0] += static_cast<double>((p & image->red_mask) >> __builtin_ctzl(image->red_mask | 1));
            sum[1] += static_cast<double>((p & image->green_mask) >> __builtin_ctzl(image->green_mask | 1));
            sum[2] += static_cast<double>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask | 1));
        }
    const double pixels = static_cast<double>(image->width) * image->height;
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    bool strong = true;
    for (int c = 0; c < 3; ++c) {
        const double full = static_cast<double>(masks[c] >> __builtin_ctzl(masks[c] | 1));
        strong = strong && full > 0 && sum[c] / pixels >= 0.1 * full;
    }
    XDestroyImage(image);
    return colours.size() > 100 && strong;
}

// X errors (a window that went away between two calls) are not fatal here.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE START [SECONDS]\n", argv[0]);
        return 2;
    }
    const char* title = argv[1];
    const double start = std::atof(argv[2]);
    const double limit = argc > 3 ? std::atof(argv[3]) : 30.0;
    // The display may be busy accepting other clients: a few tries.
    Display* display = nullptr;
    for (int i = 0; i < 50 && !(display = XOpenDisplay(nullptr)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_error);
    // A window that goes away (some systems make the window again when they
    // set up its drawing) is looked for again; the first one's time counts.
    Window window = 0;
    double window_time = -1;
    for (;;) {
        while (!(window = find_window(display, DefaultRootWindow(display), title))) {
            if (now() - start > limit) {
                std::printf("no window\n");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (window_time < 0) {
            window_time = now() - start;
            std::printf("window %.3f\n", window_time);
            std::fflush(stdout);
        }
        XWindowAttributes attributes;
        while (!shows_picture(display, window) && XGetWindowAttributes(display, window, &attributes)) {
            if (now() - start > limit) {
                std::printf("no picture\n");
                return 1;
            }
        }
        if (XGetWindowAttributes(display, window, &attributes)) break;
    }
    const double picture_time = now() - start;
    std::printf("picture %.3f (%.3f after the window)\n", picture_time, picture_time - window_time);
    XCloseDisplay(display);
    return 0;
}
