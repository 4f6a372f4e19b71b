# make run   installs packages, builds, starts the player on the demo book
# make test  installs packages, builds, runs every test
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build run test test-storm test-asan configure-fuzz fuzz bench clean

all: build

deps:
	@bash scripts/install-deps

# The test build is optimised without debug info, which keeps a 2-core build short;
# RELWITHDEBINFO_FLAGS="-O2 -g -DNDEBUG" brings the debug info back.
RELWITHDEBINFO_FLAGS ?= -O2 -DNDEBUG

# The query file asks CMake for the codemodel that scripts/check-links reads.
configure: deps
	@mkdir -p $(BUILD)/.cmake/api/v1/query && touch $(BUILD)/.cmake/api/v1/query/codemodel-v2
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMV_WERROR=ON \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(RELWITHDEBINFO_FLAGS)" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(RELWITHDEBINFO_FLAGS)" >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-player $(BUILD)

# The storms (label "storm") take minutes each: test-storm runs them.
# CTEST_ARGS adds to ctest's (.ci/run: the JUnit file it judges the skips by).
test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE storm $(CTEST_ARGS)

test-storm: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -L storm

# intercept_tls_get_addr=0: this compiler's runtime takes some heap blocks of the
# libraries opened at run time for an old thread-local header, and the leak check
# at exit then dies in its tracer (platform/testing/tests/dynamic_tls_leak_check.cpp).
test-asan: deps
	@mkdir -p $(BUILD_ASAN)/.cmake/api/v1/query && touch $(BUILD_ASAN)/.cmake/api/v1/query/codemodel-v2
	@cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQMV_SANITIZE=ON -DQMV_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@cd $(BUILD_ASAN) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The fuzz build's configuration alone (fuzz_build_configures runs it into a scratch folder).
configure-fuzz:
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMV_FUZZ=ON -DQMV_BENCH=OFF >/dev/null

# (after deps, also under make -j: the configuration needs the compiler deps installs)
fuzz: deps
	@$(MAKE) --no-print-directory configure-fuzz BUILD_FUZZ=$(BUILD_FUZZ)
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@bash scripts/run-fuzz $(BUILD_FUZZ) $(FUZZ_SECONDS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
