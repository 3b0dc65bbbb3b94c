# The two commands: `make demo` and `make test`. Both do their own set-up.
JOBS ?= 2

.PHONY: all setup test demo demo-win bench native win32 asan tsan

all: native

setup:
	@scripts/setup

test: setup
	@scripts/test-all native asan tsan win32

demo: setup
	@scripts/demo

demo-win: setup
	@scripts/demo-win

bench: setup
	@cmake --preset bench >/dev/null && cmake --build build/bench -j$(JOBS)
	@scripts/run-bench build/bench

native win32 asan tsan: setup
	@scripts/test-all $@
