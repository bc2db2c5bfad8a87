# The two commands a newcomer needs: `make run` and `make test`. Both install missing Debian packages first.
JOBS ?= 2
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 20

.PHONY: all deps build run test test-format test-default test-tidy test-asan test-tsan test-fuzz fuzz bench lint clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	@bash scripts/run.sh

test: deps test-format test-default test-tidy test-asan test-tsan test-fuzz

# Every C and C++ file laid out as .clang-format says (scripts/format.sh lays them out).
test-format:
	bash scripts/format.sh --check

test-default:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

# clang-tidy over the production sources of the normal build; any finding fails.
test-tidy:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	TIDY_JOBS=$(JOBS) bash scripts/tidy.sh

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# Only the tests labelled "threads" (serial port, transfer engine, transfer windows) run under ThreadSanitizer.
test-tsan:
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS) --target orvane_threads_tests
	ctest --preset tsan

# A short run of each fuzz target under the sanitizers; `make fuzz` runs them for longer.
test-fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SMOKE_SECONDS) bash scripts/fuzz.sh

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh

bench: build
	@bash scripts/bench.sh

# The layout check and clang-tidy alone (both are part of make test).
lint: deps test-format test-tidy

clean:
	rm -rf build
