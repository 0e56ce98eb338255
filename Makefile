# Thin wrapper over CMake + Ninja. Every target runs scripts/setup first, so a fresh
# Debian 12 machine needs nothing else.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
WERROR     ?= OFF
JOBS       ?= $(shell nproc)
# Tests run three to a core: the terminal tests mostly wait for the program's
# screen, and the CPU the waits leave goes to the others.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) * 3 )))
DEMO       ?= $(CURDIR)/$(BUILD)/demo
# The libraries are compiled in batches of sixteen files here: an eighth less
# compile time than CMake's default of eight, for an edit that recompiles a
# batch twice as large (a build folder of one's own may keep eight).
LIB_BATCH  ?= 16

.PHONY: all setup configure build test run bench test-asan fuzz fuzz-build clean

all: build

setup:
	@./scripts/setup

$(BUILD)/build.ninja: CMakeLists.txt | setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDODU_WERROR=$(WERROR) \
	  -DDODU_UNITY_LIB_BATCH=$(LIB_BATCH) >/dev/null

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDODU_WERROR=$(WERROR) \
	  -DDODU_UNITY_LIB_BATCH=$(LIB_BATCH) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The fuzz target (another compiler, another build folder) is built while the
# tests run, on the CPU their waits leave (at a lower priority, so that it takes
# no time from a test waiting for the program's screen); it runs for ten
# seconds after them.
test: build
	@nice -n 10 $(MAKE) --no-print-directory fuzz-build >$(BUILD)/fuzz-build.log 2>&1 & fuzz=$$!; \
	  (cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)); tests=$$?; \
	  wait $$fuzz || { tail -40 $(BUILD)/fuzz-build.log; exit 1; }; \
	  exit $$tests
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10

# The demo takes the reference lists installed beside the program (data/), unless
# DODU_REFDATA names others.
run: build
	@$(BUILD)/src/shell/dodu2020 --demo "$(DEMO)"

bench: setup
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DDODU_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDODU_SANITIZE=ON -DDODU_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The readers of the official files under libFuzzer (clang), ten minutes by
# default; make test runs them for ten seconds.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
fuzz-build: setup
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DDODU_UNITY_LIB_BATCH=$(LIB_BATCH) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target import_fuzz

fuzz: fuzz-build
	@echo "== fuzzing the official-file readers for $(FUZZ_SECONDS) s"
	@mkdir -p $(FUZZ_BUILD)/fuzz_corpus
	@$(FUZZ_BUILD)/tests/import/import_fuzz -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=1024 \
	  -timeout=5 -print_final_stats=0 $(FUZZ_BUILD)/fuzz_corpus tests/import/fuzz/seeds 2>$(FUZZ_BUILD)/fuzz.log \
	  || { tail -40 $(FUZZ_BUILD)/fuzz.log; exit 1; }

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
