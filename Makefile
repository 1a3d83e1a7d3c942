# make run       installs the build's packages, builds everything and starts OrvZel
# make test      installs the build's packages, builds everything and runs every test,
#                each on its own and each test program once whole
# make sanitize  builds everything with clang under AddressSanitizer and
#                UndefinedBehaviorSanitizer in its own folder and runs every test
#                program once whole; the first report fails the run
# make fuzz      builds the fuzz targets with clang and runs each one briefly,
#                as many at once as there are jobs

BUILD ?= build
# The sanitizer tests and the fuzz targets share one clang build: every
# library is compiled once with the sanitizers and the fuzzers' coverage.
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10
# A test that hangs fails after this many seconds instead of holding the run;
# the longest, a whole test program under the sanitizers, takes a few minutes.
TEST_TIMEOUT ?= 900
# Sanitized tests spend much of their time waiting on the database files:
# twice as many at once as there are cores keeps the cores busy. Each test
# program runs once whole: the sanitizers' start-up and the toolkit's set-up
# then come once per program rather than once per test (the optimised run
# already runs every test on its own).
SANITIZE_TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))

SANITIZE_FLAGS = -O1 -gline-tables-only -fno-omit-frame-pointer \
  -fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link
# The first report stops the program; leaks inside system libraries are listed
# in the suppression file, ours never are.
SANITIZE_ENV = ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer \
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0

.PHONY: deps build run test sanitize fuzz clean

deps:
	scripts/install-deps

# Line tables are all the stack traces with file and line need; full debug
# information costs a third of the build's time.
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/OrvZel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)

$(SANITIZE_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DORV_FUZZ=ON -DORV_BENCH=OFF \
	  "-DCMAKE_C_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"

sanitize: deps $(SANITIZE_BUILD)/build.ninja
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure --stop-on-failure -j $(SANITIZE_TEST_JOBS) -L whole --timeout $(TEST_TIMEOUT)

fuzz: deps $(SANITIZE_BUILD)/build.ninja
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target fuzzers
	$(SANITIZE_ENV) scripts/run-fuzzers $(SANITIZE_BUILD)/fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
