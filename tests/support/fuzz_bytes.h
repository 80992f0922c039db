#pragma once
// A fuzz target's input, taken a byte at a time; 0 once it is used up.

#include <cstddef>
#include <cstdint>

struct FuzzBytes {
    const uint8_t* data;
    size_t size;
    uint8_t next() { return size == 0 ? 0 : (--size, *data++); }
    bool empty() const { return size == 0; }
};
