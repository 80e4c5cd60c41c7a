# make          build everything (client cross-built, host tree native) into dist/NUV
# make run      start a local server and the client under Wine, with a screenshot
# make test     every test: client unit tests under Wine, native tests, end to end
# Each target first installs what is missing (tools/deps.sh).

BUILD ?= build
DIST ?= dist/NUV
JOBS ?= $(shell nproc)
export NUV_BUILD := $(abspath $(BUILD))
export NUV_DIST := $(abspath $(DIST))

WIN := $(BUILD)/win
HOST := $(BUILD)/host

.PHONY: all deps build dist test run clean

all: dist

deps:
	@tools/deps.sh

$(WIN)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release

$(HOST)/CMakeCache.txt: | deps
	cmake -S . -B $(HOST) -DCMAKE_BUILD_TYPE=Release

build: deps $(WIN)/CMakeCache.txt $(HOST)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS)
	cmake --build $(HOST) -j $(JOBS)

dist: build
	rm -rf $(DIST)
	cmake --install $(WIN) --prefix $(DIST) >/dev/null
	@echo "Client in $(DIST)"

test: dist
	tools/test.sh

run: dist
	tools/run.sh

clean:
	rm -rf $(BUILD) $(DIST)
