#!/usr/bin/python3
"""The browser build's pages in headless Chromium, against the native build.

    page_test.py PAGES_DIR NATIVE_BUILD_DIR

demo: the canvas shows the native build's finished image at one of the
animation's offsets (every pixel the same), and a key ends the program with
status 0. graphics_text: a name typed with a correction, Enter, then a key end
the program, and the canvas then shows what the native example shows after the
same keys. console: the console example's keys as in its native test, and
the page's text grid then reads as the native console does. palette_cycle:
its 320 x 200 screen shows three times as large in the 1024 x 768 window, the
picture follows the palette alone, and a key ends it. Prints one line per
check and 'N passed, N failed' last; exits 1
when a check failed. Pictures that differ are left in the work folder.
"""
import os
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, PageServer, read_ppm, write_ppm  # noqa: E402

CANVAS_SHOWN = "document.getElementById('screen').style.display === 'block'"
ENDED = "Module.vqPage.ended"
CONSOLE_SHOWN = "document.getElementById('console').style.display === 'block'"


def native_picture(program, args, work, name):
    """The picture the native program writes, and what it printed."""
    run = subprocess.run([program] + args, cwd=work, check=True, timeout=120,
                         stdout=subprocess.PIPE, text=True)
    return read_ppm(os.path.join(work, name)), run.stdout


# The demo draws its image at (p, p), p = 1 + offset, offset from -450 to 0.
DEMO_SHIFTS = range(-2, 452)


def find_offset(frame, image):
    """The shift s at which every canvas pixel (x, y) is image pixel
    (x + s, y + s), or black where that is outside the image; None if none."""
    fw, fh, fp = frame
    iw, ih, ip = image
    for s in DEMO_SHIFTS:
        if all(row_matches(fp, fw, ip, iw, ih, y, s) for y in range(fh)):
            return s
    return None


def row_matches(fp, fw, ip, iw, ih, y, s):
    row = fp[y * fw * 3:(y + 1) * fw * 3]
    iy = y + s
    if iy < 0 or iy >= ih:
        return row == bytes(len(row))
    x0, x1 = max(0, -s), min(fw, iw - s)  # canvas columns inside the image
    if x0 >= x1:
        return row == bytes(len(row))
    start = (iy * iw + x0 + s) * 3
    return (row[x0 * 3:x1 * 3] == ip[start:start + (x1 - x0) * 3]
            and row[:x0 * 3] == bytes(x0 * 3) and row[x1 * 3:] == bytes((fw - x1) * 3))


def check_demo(browser, server, native, work):
    image, printed = native_picture(os.path.join(native, "tests", "demo_picture"),
                                    ["demo.ppm", "0"], work, "demo.ppm")
    # The native figures: the best of three runs each (the machine may be busy).
    native_ms = min([int(printed.split()[-1])] + [
        int(native_picture(os.path.join(native, "tests", "demo_picture"), ["again.ppm", "0"], work,
                           "again.ppm")[1].split()[-1]) for _ in range(2)])
    scalar_ms = min(
        int(native_picture(os.path.join(native, "tests", "demo_picture"),
                           ["scalar.ppm", "0", "scalar"], work, "scalar.ppm")[1].split()[-1])
        for _ in range(3))
    browser.open(server.url("demo.html"))
    if not browser.wait_for(CANVAS_SHOWN, 60):
        return "the demo opened no canvas"
    # The screen opens before the image is computed; the page notes when
    # the first picture came.
    if not browser.wait_for("Module.vqPage.firstPictureAt !== null", 300, step=0.5):
        return "no picture within 300 s"
    browser_ms = browser.evaluate("Module.vqPage.firstPictureAt - Module.vqPage.openedAt")
    # Two pictures some time apart must both be the image at an offset, and
    # the offsets must differ (the animation runs).
    offsets = []
    for attempt in range(3):
        frame = browser.canvas_rgb()
        if (frame[0], frame[1]) != (640, 480):
            return "canvas is %dx%d, not 640x480" % (frame[0], frame[1])
        s = find_offset(frame, image)
        if s is None:
            write_ppm(os.path.join(work, "demo-canvas.ppm"), *frame)
            return "the canvas is not the native image at any offset (demo-canvas.ppm)"
        offsets.append(s)
        if len(set(offsets)) > 1:
            break
        time.sleep(0.7)
    if len(set(offsets)) == 1:
        return "the picture did not move (offset %d every time)" % offsets[0]
    browser.evaluate("document.getElementById('screen').focus()")
    browser.key("KeyX", "x", "x", 88)
    if browser.wait_for("%s !== null" % ENDED, 30) is None:
        return "a key did not end the demo"
    status = browser.evaluate(ENDED)
    if status != 0:
        return "the demo ended with status %s" % status
    print("  demo: the native image at offsets %s; ended by a key" % ", ".join(map(str, offsets)))
    print("  bench: the image in the browser in %.0f ms (one thread, from the screen opening to"
          " the first picture); natively on one thread %d ms (%.1fx), without vector routines"
          " %d ms (%.1fx); goal: within 3x"
          % (browser_ms, native_ms, browser_ms / max(native_ms, 1), scalar_ms,
             browser_ms / max(scalar_ms, 1)))
    return None


def check_graphics_text(browser, server, native, work):
    expected, _ = native_picture(os.path.join(native, "examples", "example_graphics_text_test"),
                                 [], work, "graphics_text.ppm")
    browser.open(server.url("graphics_text.html"))
    if not browser.wait_for(CANVAS_SHOWN, 60):
        return "graphics_text opened no canvas"
    for code, key, text, vk in [("KeyA", "A", "A", 65), ("KeyD", "d", "d", 68),
                                ("KeyX", "x", "x", 88), ("Backspace", "Backspace", "", 8),
                                ("KeyA", "a", "a", 65), ("Enter", "Enter", "\r", 13)]:
        browser.key(code, key, text, vk)
    time.sleep(1.0)
    if browser.evaluate("%s !== null" % ENDED):
        return "graphics_text ended before its last key"
    browser.key("Space", " ", " ", 32)
    if browser.wait_for("%s !== null" % ENDED, 30) is None:
        return "the last key did not end graphics_text"
    if browser.evaluate(ENDED) != 0:
        return "graphics_text ended with status %s" % browser.evaluate(ENDED)
    shown = browser.canvas_rgb()
    if shown != expected:
        write_ppm(os.path.join(work, "graphics_text-canvas.ppm"), *shown)
        return "the canvas differs from the native picture (graphics_text-canvas.ppm)"
    return None


def check_console(browser, server, native, work):
    subprocess.run([os.path.join(native, "examples", "example_console_test")], cwd=work,
                   check=True, timeout=120, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "console.txt"), encoding="utf-8") as f:
        expected = [line.rstrip() for line in f.read().split("\n")]
    browser.open(server.url("console.html"))
    if not browser.wait_for(CONSOLE_SHOWN, 60):
        return "the console example showed no console"
    # The keys of the native example's test, in its groups.
    groups = [[("KeyW", "w", "w", 87), ("KeyR", "r", "r", 82), ("KeyD", "d", "d", 68),
               ("ArrowLeft", "ArrowLeft", "", 37), ("ArrowLeft", "ArrowLeft", "", 37),
               ("KeyO", "o", "o", 79)],
              [("Enter", "Enter", "\r", 13)],
              [("KeyZ", "z", "z", 90), ("ArrowUp", "ArrowUp", "", 38), ("F1", "F1", "", 112),
               ("Enter", "Enter", "\r", 13)],
              [("Escape", "Escape", "\x1b", 27)]]
    for group in groups:
        for key in group:
            browser.key(*key)
        time.sleep(0.5)
    if browser.wait_for("%s !== null" % ENDED, 30) is None:
        return "Escape did not end the console example"
    shown = [line.rstrip() for line in browser.evaluate(
        "document.getElementById('console').textContent").split("\n")]
    while shown and not shown[-1]:
        shown.pop()
    while expected and not expected[-1]:
        expected.pop()
    if shown != expected:
        with open(os.path.join(work, "console-page.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(shown) + "\n")
        return "the page's console differs from the native one (console-page.txt)"
    return None


def check_palette_cycle(browser, server, native, work):
    browser.open(server.url("palette_cycle.html"))
    if not browser.wait_for(CANVAS_SHOWN, 60):
        return "palette_cycle opened no canvas"
    size = browser.evaluate("[document.getElementById('screen').width, document.getElementById('screen').height,"
                            " document.getElementById('screen').style.width]")
    # 320 x 200 in a 1024 x 768 browser window: three times as large.
    if size != [320, 200, "960px"]:
        return "canvas %s, expected 320 x 200 shown at 960px" % size
    # Only the palette changes, and the picture with it.
    first = browser.canvas_rgb()
    deadline = time.monotonic() + 10
    while browser.canvas_rgb() == first:
        if time.monotonic() > deadline:
            return "the picture did not follow the palette"
        time.sleep(0.2)
    browser.key("KeyX", "x", "x", 88)
    if browser.wait_for("%s !== null" % ENDED, 30) is None:
        return "a key did not end palette_cycle"
    if browser.evaluate(ENDED) != 0:
        return "palette_cycle ended with status %s" % browser.evaluate(ENDED)
    return None


CHECKS = [("demo", check_demo), ("graphics_text", check_graphics_text), ("console", check_console),
          ("palette_cycle", check_palette_cycle)]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    pages, native = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="vq-web-test-")
    server = PageServer(pages)
    passed = failed = 0
    keep = False
    try:
        for name, check in CHECKS:
            browser = Browser()
            try:
                problem = check(browser, server, native, work)
            except Exception:  # a broken check is a failed check
                problem = traceback.format_exc()
            finally:
                browser.close()
            if problem:
                failed += 1
                keep = True
                print("FAIL %s: %s" % (name, problem))
            else:
                passed += 1
                print("ok   %s" % name)
    finally:
        server.close()
    if keep:
        print("pictures kept in %s" % work)
    else:
        subprocess.run(["rm", "-rf", work])
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
