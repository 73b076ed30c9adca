# Front door of the build: CMake with Ninja underneath.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD?= build-bench
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps run test asan bench clean

all:
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

run: deps all
	$(BUILD)/quillometer $(ARGS)

test: deps all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	@[ -f $(ASAN_BUILD)/build.ninja ] || cmake -S . -B $(ASAN_BUILD) -G Ninja -DQLM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

bench: deps
	@[ -f $(BENCH_BUILD)/build.ninja ] || cmake -S . -B $(BENCH_BUILD) -G Ninja -DQLM_BENCH=ON -DCMAKE_BUILD_TYPE=Release
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	$(BENCH_BUILD)/tests/benchmarks

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
