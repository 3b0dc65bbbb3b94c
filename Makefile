# The two commands: `make demo` and `make test`. Both do their own set-up.
JOBS ?= 2

.PHONY: all setup test demo demo-win bench fuzz soak native win32 asan tsan fuzz-smoke

all: native

setup:
	@scripts/setup

test: setup
	@scripts/test-all native asan tsan win32 fuzz

demo: setup
	@scripts/demo

demo-win: setup
	@scripts/demo-win

bench: setup
	@cmake --preset bench >/dev/null && cmake --build build/bench -j$(JOBS)
	@scripts/run-bench build/bench
	@cmake --preset win32-bench >/dev/null && cmake --build build/win32-bench -j$(JOBS) --target bench_summary demo
	@echo "=== bench_summary.exe (32-bit Windows build under Wine) ==="
	@scripts/wine-run build/win32-bench/bench/bench_summary.exe
	@echo "=== first picture: the native demo, and the Windows demo under Wine ==="
	@bench/first_picture/measure build/bench/demo build/win32-bench/demo.exe

native win32 asan tsan: setup
	@scripts/test-all $@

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
