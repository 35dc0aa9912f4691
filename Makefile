# The two commands a user needs: `make demo` and `make test`.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_CYCLES ?= 2000
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
PREFIX ?= /usr/local
IDLE_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: all setup build test test-sanitize test-tsan demo bench fuzz clean install uninstall

all: build

setup:
	@./scripts/setup

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The semaphore, mutex, mux-wait, thread and lock tests (label "threads")
# under ThreadSanitizer.
test-tsan: setup
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTSAN=ON >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L threads

demo: setup $(BUILD)/CMakeCache.txt
	@JOBS=$(JOBS) ./scripts/demo $(BUILD)

# Benchmarks of the readers (Google Benchmark), in an optimised build, of
# the download path against the curl command, of a one-shot start against
# curl and the curl | grep script it replaces, of downloads waiting on a
# silent server beside waiting curl processes, and of the memory of a
# thousand instances and of dense replies (docs/PERFORMANCE.md).
bench: build
	python3 bench/startup.py $(BUILD)
	python3 bench/shared_reply.py $(BUILD)
	python3 bench/reader_ratios.py $(BUILD)/bin/readers_bench
	python3 bench/reader_ratios.py $(BUILD)/bin/provider_readers_bench
	$(BUILD)/bin/download_bench
	python3 bench/idle_cpu.py $(BUILD) $(IDLE_SECONDS)
	python3 bench/silent_wait.py $(BUILD) 20 5,100
	python3 bench/thousand.py $(BUILD)
	python3 bench/dense_replies.py $(BUILD)
	python3 bench/run_timing.py $(BUILD)
	python3 bench/config_scale.py $(BUILD)
	$(BUILD)/bin/soak_bench $(SOAK_CYCLES)

# Installs into PREFIX (default /usr/local; without root: PREFIX=~/.local,
# which it names when PREFIX is not writable), building only what is
# installed (no test, no benchmark); uninstall removes what the last install
# wrote (build/install_manifest.txt) and the folders it made, once empty.
install: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target installed_parts
	@./scripts/install-tree $(BUILD) "$(PREFIX)"

uninstall:
	cmake --build $(BUILD) --target uninstall

# Every fuzz target for FUZZ_SECONDS, in a clang build with ASan and UBSan.
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	./scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
