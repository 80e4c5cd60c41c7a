# make          build everything (client cross-built, host tree native) into dist/NUV,
#               and its Windows installer dist/NUV-Setup.exe
# make run      start a local server and the client under Wine, with a screenshot
# make test     every test: client unit tests under Wine, native tests, end to end
# make bench    every benchmark in bench/, one table of figures against baselines
# make format   lay out every C and C++ file with .clang-format
# make fuzz     the fuzz harnesses with the sanitizers, 64- and 32-bit, a bounded time each
# Each target first installs what is missing (tools/deps.sh).

BUILD ?= build
DIST ?= dist/NUV
JOBS ?= $(shell nproc)
export NUV_BUILD := $(abspath $(BUILD))
export NUV_DIST := $(abspath $(DIST))
# The Windows installer of the client, beside the folder it installs.
INSTALLER ?= $(dir $(DIST))NUV-Setup.exe
export NUV_INSTALLER := $(abspath $(INSTALLER))

WIN := $(BUILD)/win
HOST := $(BUILD)/host

.PHONY: all deps build dist test run bench clean fuzz format

all: dist

deps:
	@tools/deps.sh

# NUV_PATCH_PUBLIC_KEY: the operator's public key (PEM) the patcher trusts;
# without it a development key pair is made in $(WIN)/patch-key.
$(WIN)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	    $(if $(NUV_PATCH_PUBLIC_KEY),-DNUV_PATCH_PUBLIC_KEY=$(abspath $(NUV_PATCH_PUBLIC_KEY)))

$(HOST)/CMakeCache.txt: | deps
	cmake -S . -B $(HOST) -DCMAKE_BUILD_TYPE=Release

build: deps $(WIN)/CMakeCache.txt $(HOST)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS)
	cmake --build $(HOST) -j $(JOBS)

dist: build
	rm -rf $(DIST)
	cmake --install $(WIN) --prefix $(DIST) >/dev/null
	makensis -V2 -WX -DDIST=$(NUV_DIST) -DLISTS=$(NUV_BUILD)/installer -DOUTFILE=$(NUV_INSTALLER) installer/NUV.nsi
	@echo "Client in $(DIST), installer $(INSTALLER)"

test: dist
	tools/test.sh

run: dist
	tools/run.sh

bench: dist
	/usr/bin/python3 bench/all.py

format: deps
	tools/format.sh

# Every fuzz harness for FUZZ_SECONDS (default 30) each; crashes become
# regression inputs under fuzz/regressions that `make test` replays.
fuzz: deps
	JOBS=$(JOBS) tools/fuzz.sh

clean:
	rm -rf $(BUILD) $(DIST)
