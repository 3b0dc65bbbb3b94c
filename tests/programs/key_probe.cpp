// Opens a graphics screen and reports the keys it reads, for scripts that type
// into its window.
//
//   key_probe DIR
//
// DIR/ready appears once the screen is open. DIR/keys lists every key string
// read with poll_key, one per line as hex bytes ("41", "ff6b"). DIR/held lists
// the scan codes that key_down reports held, of a fixed set, on one line. The
// program ends with status 0 when DIR/stop appears, or after 60 s.
#include <chrono>
#include <string>
#include <thread>
#include "support/program_keys.h"
#include "support/signal_files.h"
#include "vq/vq.h"

namespace {

using vqtest::fail;
using vqtest::file_exists;
using vqtest::write_file;

}  // namespace

int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    if (argc < 2) return 2;
    vqtest::use_directory(argv[1]);
    vqtest::open_screen_naming_driver(13, 8, 1, 0);
    write_file("keys", "");
    write_file("held", "\n");
    write_file("ready", "1\n");

    // Escape, 1, A, Enter, left Ctrl, left Shift, Alt, space, F1, up, F12.
    const int watched[] = {1, 2, 30, 28, 29, 42, 56, 57, 59, 72, 88};
    std::string keys, held = "\n";
    for (int tick = 0; tick < 3000 && !file_exists("stop"); ++tick) {
        const std::string key = vqtest::poll_key_hex();
        if (!key.empty()) {
            keys += key + "\n";
            write_file("keys", keys);
        }
        std::string now;
        for (int code : watched)
            if (vq::key_down(code)) now += std::to_string(code) + " ";
        now += "\n";
        if (now != held) {
            held = now;
            write_file("held", held);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    vq::end_program(0);
}
