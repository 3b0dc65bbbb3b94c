# The two commands: `make demo` and `make test`. Both do their own set-up.
JOBS ?= 2

.PHONY: all setup test demo demo-win bench fuzz soak native win32 asan tsan fuzz-smoke web web-demo web-test

all: native

setup:
	@scripts/setup

test: setup
	@scripts/test-all native asan tsan win32 fuzz web

demo: setup
	@scripts/demo

demo-win: setup
	@scripts/demo-win

bench: setup
	@cmake --preset bench >/dev/null && cmake --build build/bench -j$(JOBS)
	@scripts/run-bench build/bench
	@cmake --preset win32-bench >/dev/null && cmake --build build/win32-bench -j$(JOBS) --target bench_summary demo
	@echo "=== bench_summary.exe (32-bit Windows build under Wine) ==="
	@scripts/wine-run --settle build/win32-bench/bench/bench_summary.exe
	@echo "=== first picture: the native demo, and the Windows demo under Wine ==="
	@bench/first_picture/measure build/bench/demo build/win32-bench/demo.exe

native win32 asan tsan: setup
	@scripts/test-all $@

# The browser build: the demo and the examples as pages in build/web/.
web: setup
	@cmake --preset web >/dev/null && cmake --build build/web -j$(JOBS)
	@echo "pages in build/web/: $$(cd build/web && ls *.html | tr '\n' ' ')"

# Serves build/web on 127.0.0.1 (WEB_PORT, default 8080) until Ctrl+C.
web-demo: web
	@scripts/web-serve build/web

# The browser build's tests alone (as `make test` runs them).
web-test: setup
	@scripts/test-all web

# Each fuzz target for FUZZ_SECONDS (default 180) in turn; FUZZ_TARGETS picks.
fuzz: setup
	@scripts/fuzz

# The fuzz targets' short runs against their seeds, as `make test` runs them.
fuzz-smoke: setup
	@scripts/test-all fuzz

# The demo for SOAK_SECONDS (default 600) natively and under Wine, then the
# screen cycling program (SOAK_CYCLE_OPENS opens, default 1000) on both.
soak: setup
	@scripts/soak
