// Feeds arbitrary bytes to the configuration reader as blokfall.cfg and saves
// what it read, to find any byte sequence that reads or writes out of bounds.
// Not part of the CMake build; see the build command below.
//
//   clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address -Isrc -Itests \
//     tests/fuzz/config_fuzz.cpp tests/support/fake_platform.cpp \
//     $(find src -name '*.cpp' ! -path 'src/platform/*' ! -name main.cpp) -o config_fuzz
//   ./config_fuzz -max_total_time=30

#include "config/config.h"
#include "drawing/drawing.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The fuzzer's own directory, made once for the whole run.
std::string fuzz_dir;

void write_input(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void remove_fuzz_dir()
{
    std::remove((fuzz_dir + "/blokfall.cfg").c_str());
    rmdir(fuzz_dir.c_str());
}

}  // namespace

// Every save syncs its file to the disk; in memory (/dev/shm) that is cheap.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char in_memory[] = "/dev/shm/blokfall-fuzz-XXXXXX";
    char on_disk[] = "/tmp/blokfall-fuzz-XXXXXX";
    const char* dir = mkdtemp(in_memory);
    if (!dir)
        dir = mkdtemp(on_disk);
    if (!dir)
        std::abort();
    fuzz_dir = dir;
    std::atexit(remove_fuzz_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reset_config();
    reset_keyboard();
    reset_drawing();
    reset_highscores();
    config_file.path = fuzz_dir + "/blokfall.cfg";
    write_input(config_file.path, data, size);

    read_config();
    if (save_config() != 1)
        std::abort();
    // The saved file must read and save again.
    reset_keyboard();
    read_config();
    if (save_config() != 1)
        std::abort();
    return 0;
}
