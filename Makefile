# Front door of the build: CMake with Ninja underneath.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps run test asan bench fuzz screens clean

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

# Each fuzz target runs FUZZ_SECONDS on a corpus that grows in the fuzz
# tree, started from its seeds: tests/fuzz/seeds/<target>/ and, for the
# resource stream, the shipped resources. A target takes inputs up to twice
# its largest seed (at least 4 KiB), so that every seed is seen whole. An
# input that fails is kept as $(FUZZ_BUILD)/<target>-crash-<hash>.
fuzz: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DQLM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers rescomp
	@rm -rf $(FUZZ_BUILD)/seeds && mkdir -p $(FUZZ_BUILD)/seeds/resource_stream_fuzz
	@$(FUZZ_BUILD)/tools/rescomp/rescomp build --output $(FUZZ_BUILD)/seeds/resource_stream_fuzz/shipped --version 1.0.0 resources/*.res
	@for fuzzer in $(FUZZ_BUILD)/tests/fuzz/*_fuzz; do \
	  name=$$(basename $$fuzzer); corpus=$(FUZZ_BUILD)/corpus/$$name; seeds=$(FUZZ_BUILD)/seeds/$$name; \
	  mkdir -p $$corpus $$seeds; \
	  [ -d tests/fuzz/seeds/$$name ] && cp tests/fuzz/seeds/$$name/* $$seeds/; \
	  largest=$$(find $$seeds -type f -printf '%s\n' | sort -n | tail -n 1); \
	  limit=$$(( 2 * $${largest:-0} > 4096 ? 2 * $${largest:-0} : 4096 )); \
	  echo "fuzz: $$name for $(FUZZ_SECONDS) s, inputs up to $$limit bytes"; \
	  $$fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=$$limit -timeout=10 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$$name- $$corpus $$seeds >$(FUZZ_BUILD)/$$name.log 2>&1 \
	    || { tail -n 60 $(FUZZ_BUILD)/$$name.log; exit 1; }; \
	  grep -E "^stat::number_of_executed_units|^Done" $(FUZZ_BUILD)/$$name.log; \
	done

# Pictures of every form at every screen and text size: build/screens/.
screens: deps all
	@scripts/screens $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
