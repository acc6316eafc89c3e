BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz soak window-soak clean

all: build

deps:
	./scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/ryvale $(ARGS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench

# Whole meets played step by step with the meet's invariants checked after each (tests/soak/):
# SOAK_SEED chooses the first run, SOAK_STEPS its length, SOAK_SECONDS how long runs go on,
# SOAK_SKIP the step kinds left out, SOAK_PLANT a mended fault put back to see it found. A failure
# prints the command that replays it.
soak: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ryvale_soak
	SOAK_SEED="$(SOAK_SEED)" SOAK_STEPS="$(SOAK_STEPS)" SOAK_SECONDS="$(SOAK_SECONDS)" \
	  SOAK_SKIP="$(SOAK_SKIP)" SOAK_PLANT="$(SOAK_PLANT)" $(BUILD_DIR)/ryvale_soak

# The main window played by keys and clicks on its real widgets (tests/gui/window_soak_test.cpp),
# offscreen: WINDOW_SOAK_SEED chooses the run (the clock without it), WINDOW_SOAK_ACTIONS its
# length, WINDOW_SOAK_RUNS how many seeds from it are played in turn. A failure prints the command
# that replays its fewest failing actions; the end, the actions played and invariants checked.
window-soak: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ryvale_gui_tests
	QT_QPA_PLATFORM=offscreen WINDOW_SOAK_SEED="$(WINDOW_SOAK_SEED)" \
	  WINDOW_SOAK_ACTIONS="$(or $(WINDOW_SOAK_ACTIONS),200)" WINDOW_SOAK_RUNS="$(WINDOW_SOAK_RUNS)" \
	  WINDOW_SOAK_PLANT="$(WINDOW_SOAK_PLANT)" \
	  $(BUILD_DIR)/ryvale_gui_tests --gtest_filter=WindowSoak.Run

# libFuzzer harnesses of fuzz/, built with clang and the sanitizers in a folder of their own;
# each runs FUZZ_SECONDS seconds.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 20

fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DRYVALE_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	./fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR)
