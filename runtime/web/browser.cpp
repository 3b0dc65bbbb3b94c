// Yielding to the page and taking its events. The page's script queues its
// events in Module.vqPage.events; they are taken here, between two stretches
// of the program, never while the program is inside the run-time.
#include "runtime/web/browser.h"
#include <emscripten.h>
#include <cstdlib>

namespace vq::browser {

namespace {

constexpr double kSliceMs = 16;

const PageClient* client = &console_client;
double last_yield;
// The program is ending: the thread is no longer handed back, as nothing
// would give it to the program again.
bool exiting;
bool exit_watched;

// At exit: what the program showed last stays in the page.
void mark_exiting() {
    exiting = true;
    if (client->paint) client->paint();
}

// Hands the thread to the page: for `milliseconds`, or with 0 only until the
// page has handled what is waiting (a message to itself, which comes back at
// once; a zero timer would wait longer and be slowed down by the browser).
EM_ASYNC_JS(void, pause_for_page, (int milliseconds), {
    await new Promise(function (resume) {
        if (milliseconds > 0) {
            setTimeout(resume, milliseconds);
            return;
        }
        var channel = new MessageChannel();
        channel.port1.onmessage = function () { resume(); };
        channel.port2.postMessage(0);
    });
});

// The next queued event into the fields; its type, or 0 when none is queued.
EM_JS(int, take_page_event, (char* code, int code_size, int* numbers), {
    var page = Module["vqPage"];
    if (!page || !page.events || page.events.length == 0) return 0;
    var e = page.events.shift();
    stringToUTF8(String(e.code || ""), code, code_size);
    var n = numbers >> 2;
    HEAP32[n] = e.character | 0;
    HEAP32[n + 1] = e.modifiers | 0;
    HEAP32[n + 2] = e.repeat ? 1 : 0;
    HEAP32[n + 3] = e.x | 0;
    HEAP32[n + 4] = e.y | 0;
    HEAP32[n + 5] = e.buttons | 0;
    HEAP32[n + 6] = e.wheel | 0;
    return e.type | 0;
});

void deliver_events() {
    PageEvent event{};
    int numbers[7];
    while ((event.type = take_page_event(event.code, sizeof event.code, numbers)) != 0) {
        event.character = static_cast<uint32_t>(numbers[0]);
        event.modifiers = numbers[1];
        event.repeat = numbers[2] != 0;
        event.x = numbers[3];
        event.y = numbers[4];
        event.buttons = numbers[5];
        event.wheel = numbers[6];
        if (client->event) client->event(event);
    }
}

}  // namespace

void set_client(const PageClient* c) { client = c ? c : &console_client; }

void yield(int milliseconds) {
    if (!exit_watched) {
        // Registered after the run-time's own exit work, so it runs first.
        exit_watched = true;
        std::atexit(mark_exiting);
    }
    if (client->paint) client->paint();
    if (!exiting) pause_for_page(milliseconds > 0 ? milliseconds : 0);
    last_yield = emscripten_get_now();
    deliver_events();
}

void yield_if_due() {
    // The clock is a call out to the page: asked at every 64th call only.
    static unsigned calls;
    if (++calls % 64 != 0) return;
    if (emscripten_get_now() - last_yield >= kSliceMs) yield(0);
}

}  // namespace vq::browser
