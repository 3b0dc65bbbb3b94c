// A few thousand random calls across the API with a fixed seed: screens of
// every depth class come and go, images made under one depth are drawn with
// under another, and every argument is drawn from hostile values, small
// values or any 32 bits. The guard bytes around the test's images and the
// sanitizers of the sanitizer build are the judges.
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>
#include "graphics/key_queue.h"
#include "graphics/target.h"
#include "support/counting_driver.h"
#include "support/hostile.h"
#include "support/memory_console.h"
#include "vq/vq.h"

namespace {

using namespace vq;
using vqtest::GuardedImage;
using vqtest::Rng;

// Handed to set_key_sleep_function for the whole test and replaced by nullptr at its end; it
// ignores the duration it is given and returns at once.
void no_sleep(int) {}
// Blend callback that step passes to put_image in about half of its block transfers, the rest
// getting nullptr. Unsigned arithmetic wraps, so every input pair has a defined result: source 2
// and destination 1 give (2 * 3) ^ 1 = 7.
uint32_t mix(uint32_t source, uint32_t destination) { return (source * 3u) ^ destination; }

// A screen to open: the mode and depth that open_null_screen receives.
struct ScreenKind {
    int mode, depth;
};
// run opens the first entry, and step reopens it whenever a mode change leaves no current screen,
// so the next step always starts with one.
const ScreenKind kScreens[] = {{13, 0}, {18, 16}, {18, 32}, {2, 0}, {1, 0}, {9, 0}, {7, 0}, {14, 24}};

// Draws one random API call per step and keeps the images those calls can aim at. The test's
// guarded images are judged by their guard bytes. The images create_image returned belong to the
// fuzzer until run frees them.
class Fuzzer {
public:
    explicit Fuzzer(uint64_t seed) : rng_(seed) {}

    // One run per seed. The first screen opens, then the steps follow. The guard bytes are checked
    // after step 0, after every 256th step and once more at the end: with 3000 calls that is 12
    // checks inside the loop plus the final one.
    void run(int calls) {
        open(kScreens[0]);
        for (int i = 0; i < calls; ++i) {
            step();
            if (i % 256 == 0) check_images(i);
            // An ASSERT that fails inside open or check_images only leaves that helper, so this
            // check is what ends the run once a fatal failure is recorded.
            if (::testing::Test::HasFatalFailure()) return;
        }
        check_images(calls);
        // The screen closes before the created images are freed.
        vqtest::close_screen();
        // Images belong to their creator and outlive the screens.
        for (ImageHeader* image : created_) std::free(image);
    }

private:
    void open(const ScreenKind& kind) {
        // The page count is 1 to 3, from below(3) plus one.
        vqtest::open_null_screen(kind.mode, kind.depth, 1 + static_cast<int>(rng_.below(3)));
        ASSERT_NE(current_screen(), nullptr);
    }

    // Only the guarded images carry guard bytes; the images create_image returned are not examined
    // here.
    void check_images(int call) {
        for (size_t i = 0; i < images_.size(); ++i) ASSERT_TRUE(images_[i].intact()) << "image " << i << " after call " << call;
    }

    // A target or source: the screen (null), an image of the test's or one
    // that create_image made.
    ImageHeader* pick_image(bool allow_null) {
        // One slot per image, plus one for the screen when null is allowed. With 3 guarded and 2
        // created images n is 6: slots 0-2 pick a guarded image, 3-4 a created one and 5 the
        // screen.
        const uint32_t n = static_cast<uint32_t>(images_.size() + created_.size()) + (allow_null ? 1 : 0);
        // Reached only when there are no images and null is not allowed; the caller then gets
        // nullptr anyway.
        if (n == 0) return nullptr;
        uint32_t i = rng_.below(n);
        if (i < images_.size()) return images_[i].get();
        i -= static_cast<uint32_t>(images_.size());
        if (i < created_.size()) return created_[i];
        return nullptr;
    }

    // Small numbers most of the time, hostile ones otherwise.
    int small_or_any(int bound) {
        // Two draws in three (below(3) non-zero) give 0 to bound-1; the third gives any 32-bit
        // value from any_int.
        return rng_.below(3) ? static_cast<int>(rng_.below(static_cast<uint32_t>(bound))) : rng_.any_int();
    }

    void add_guarded_image() {
        // At most 24 guarded images; further calls add nothing.
        if (images_.size() >= 24) return;
        // Width and height run from 0 to 40, so zero-sized images occur.
        const int w = static_cast<int>(rng_.below(41));
        const int h = static_cast<int>(rng_.below(41));
        // Header pixel-size field 0 to 7, including values that are no pixel size.
        const int field = static_cast<int>(rng_.below(8));
        // Room for the pixel size that the header promises, and for any
        // screen's when it promises none.
        const int room = field == 1 || field == 2 || field == 4 ? field : 4;
        images_.emplace_back(w, h, field, room);
    }

    // At most 16 created images.
    void add_created_image() {
        if (created_.size() >= 16) return;
        int w = small_or_any(300), h = small_or_any(300);
        // Sizes inside the header's range whose area exceeds 200000 shrink to 7x7; out-of-range
        // sizes still reach create_image. Small draws stay below 300, so only any_int sizes can
        // hit the cut: 5000 by 100 is 500000 pixels and becomes 7 by 7.
        if (w >= 1 && w <= 8191 && h >= 1 && h <= 65535 && int64_t{w} * h > 200000) w = h = 7;
        // A null result is dropped, so created_ holds only images that need freeing.
        if (ImageHeader* image = create_image(w, h, rng_.bits())) created_.push_back(image);
    }

    void print_random_bytes() {
        // 0 to 299 random bytes.
        std::vector<uint8_t> bytes(rng_.below(300));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng_.bits());
        // Seven calls in eight pass the true length. The eighth keeps only the sign bit of a
        // random int, so the length is 0 or INT_MIN.
        const int length = rng_.below(8) ? static_cast<int>(bytes.size()) : rng_.any_int() & ~INT_MAX;
        // An empty buffer goes in as a null pointer.
        print_bytes(bytes.empty() ? nullptr : bytes.data(), length, small_or_any(16));
    }

    void print_random_units() {
        std::vector<uint16_t> units(rng_.below(100));
        // Three units in four lie below 300; the rest are the low 16 bits of a random value.
        for (uint16_t& u : units) u = static_cast<uint16_t>(rng_.below(4) ? rng_.below(300) : rng_.bits());
        print_wide(units.empty() ? nullptr : units.data(), static_cast<int>(units.size()), small_or_any(16));
    }

    // One of 25 cases per step, each with the same chance; draw 24 falls to the default branch.
    void step() {
        switch (rng_.below(25)) {
            case 0:
                // Only one case-0 draw in eight changes the screen. A quarter of those give
                // set_screen_mode hostile arguments; the rest open a listed screen.
                if (rng_.below(8) == 0) {
                    if (rng_.below(4) == 0)
                        set_screen_mode(rng_.any_int(), rng_.any_int(), std::min(small_or_any(4), 3),
                                        rng_.any_int(), rng_.any_int());
                    else
                        open(kScreens[rng_.below(std::size(kScreens))]);
                    // A hostile mode call can leave no screen, so the first kind is reopened
                    // before the next step.
                    if (!current_screen()) open(kScreens[0]);
                }
                break;
            case 1: add_guarded_image(); break;
            case 2: add_created_image(); break;
            case 3:
            case 4:
                // The target may be the screen; flags are 0 to 6 or hostile.
                plot_point(pick_image(true), rng_.any_float(), rng_.any_float(), rng_.bits(), small_or_any(7),
                           rng_.any_int());
                break;
            case 5:
            case 6:
            case 7: {
                // When region is false the first region coordinate is kOmitted; the other three
                // are drawn either way.
                const bool region = rng_.below(2);
                put_image(pick_image(true), rng_.any_float(), rng_.any_float(), pick_image(false),
                          region ? small_or_any(50) : kOmitted, small_or_any(50), small_or_any(50), small_or_any(50),
                          small_or_any(7), small_or_any(9), rng_.any_int(), rng_.below(2) ? mix : nullptr);
                break;
            }
            case 8: select_colors(rng_.any_int(), rng_.any_int()); break;
            case 9: set_pages(small_or_any(4), small_or_any(4)); break;
            // Half the clears use 0 to 3, half any int.
            case 10: clear_display(rng_.below(2) ? static_cast<int>(rng_.below(4)) : rng_.any_int()); break;
            case 11: set_palette_entry(small_or_any(300), rng_.any_int(), small_or_any(300), small_or_any(300)); break;
            case 12: print_random_bytes(); break;
            case 13: print_random_units(); break;
            case 14:
                // Half the cursor moves go through locate_cursor, half through the hook, which is
                // called only when it is set.
                if (rng_.below(2))
                    locate_cursor(small_or_any(70), small_or_any(170), rng_.any_int());
                else if (runtime_hooks.locate_cursor)
                    runtime_hooks.locate_cursor(small_or_any(70), small_or_any(170), rng_.any_int());
                break;
            case 15:
                if (runtime_hooks.set_text_size) {
                    // Listed grid sizes are used half the time; the other half gives set_text_size
                    // hostile values.
                    static const int sizes[][2] = {{80, 60}, {40, 25}, {80, 25}, {80, 43}, {80, 30}, {40, 50}, {64, 24}};
                    const auto& size = sizes[rng_.below(std::size(sizes))];
                    if (rng_.below(2))
                        runtime_hooks.set_text_size(size[0], size[1]);
                    else
                        runtime_hooks.set_text_size(rng_.any_int(), rng_.any_int());
                }
                break;
            case 16:
                if (runtime_hooks.screen_cell) runtime_hooks.screen_cell(small_or_any(170), small_or_any(70), rng_.any_int());
                break;
            case 17: set_view_print(small_or_any(70), small_or_any(70), rng_.below(2)); break;
            case 18: {
                post_key(rng_.any_int());
                // Half the time the posted key is read back at once and compared with "" at size
                // 1; otherwise it stays queued for later steps.
                if (rng_.below(2)) string_compare(poll_key(), -1, "", 1);
                key_down(rng_.any_int());
                key_available();
                break;
            }
            case 19:
                if (runtime_hooks.port_write) {
                    // Writes go to ports 0x3C7 to 0x3CA; half the reads hit 0x3C9, the rest any
                    // port.
                    runtime_hooks.port_write(0x3C7 + static_cast<int>(rng_.below(4)), rng_.any_int());
                    runtime_hooks.port_read(rng_.below(2) ? 0x3C9 : rng_.any_int());
                }
                break;
            case 20: {
                // A key is queued before pause, and take_key_posted runs after it.
                post_key('s');
                pause(rng_.any_int());
                take_key_posted();
                break;
            }
            case 21:
                if (current_screen()) {
                    // An image of the test's as the target, then the screen again.
                    select_target(pick_image(true));
                    select_target(nullptr);
                }
                break;
            case 22: {
                int column = 0, row = 0;
                // Each out-pointer is null half the time.
                cursor_position(rng_.below(2) ? &column : nullptr, rng_.below(2) ? &row : nullptr);
                text_size(rng_.below(2) ? &column : nullptr, nullptr);
                break;
            }
            case 23: {
                // Half the devices are -1 to 2, the rest any int.
                const int device = rng_.below(2) ? static_cast<int>(rng_.below(4)) - 1 : rng_.any_int();
                const int size = small_or_any(8);
                // Size -1 passes a descriptor, any other size a plain buffer.
                if (size == -1)
                    device_print_string(device, rng_.below(2) ? make_temp_string("ab\r", 3) : nullptr, -1,
                                        small_or_any(8));
                else
                    device_print_string(device, rng_.below(2) ? "text\r\n" : nullptr, size, small_or_any(8));
                device_print_end_mark(device, small_or_any(8));
                break;
            }
            default:
                if (runtime_hooks.read_line_raw) {
                    // The buffer holds 16 bytes and the size passed is 0 to 16, so the size never
                    // exceeds the buffer.
                    uint8_t line[16];
                    // Up to 5 keys, then Enter (13) to end the line.
                    for (int k = 0, n = static_cast<int>(rng_.below(6)); k < n; ++k) post_key(small_or_any(300));
                    post_key(13);
                    // Keys the line left unread are popped afterwards, so they do not carry into
                    // later steps.
                    runtime_hooks.read_line_raw(line, static_cast<int>(rng_.below(17)));
                    while (key_waiting()) pop_key();
                }
                break;
        }
    }

    Rng rng_;
    // A deque keeps its existing elements where they are when more are appended.
    std::deque<GuardedImage> images_;
    // Raw pointers from create_image, freed with std::free at the end of run.
    std::vector<ImageHeader*> created_;
};

// Fixed seeds and call counts. For a longer hunt, VQ_FUZZ_SEED adds a seed
// of one's own and VQ_FUZZ_CALLS sets the calls per seed.
TEST(HostileFuzz, RandomCallsAcrossTheApi) {
    // The memory console stays in place for every seed.
    vqtest::MemoryConsoleScope console;
    set_key_sleep_function(no_sleep);
    std::vector<uint64_t> seeds = {0x5EED, 0xC0FFEE, 1};
    // Base 0 lets strtoull read decimal, 0x-prefixed hex or leading-0 octal.
    if (const char* seed = std::getenv("VQ_FUZZ_SEED")) seeds.push_back(std::strtoull(seed, nullptr, 0));
    const char* calls = std::getenv("VQ_FUZZ_CALLS");
    for (uint64_t seed : seeds) {
        SCOPED_TRACE(seed);
        // Each seed gets a fresh Fuzzer and so starts with no images; without VQ_FUZZ_CALLS each
        // seed runs 3000 calls.
        Fuzzer(seed).run(calls ? std::atoi(calls) : 3000);
        // Once a fatal failure is recorded, the remaining seeds are skipped.
        if (HasFatalFailure()) break;
    }
    while (key_waiting()) pop_key();
    // Keys left by the last run were drained just above; the default sleep function comes back so
    // later tests wait normally.
    set_key_sleep_function(nullptr);
}

}  // namespace
