/*
 * Shared checks for the fuzz targets. Unlike assert(), the macro stays active when NDEBUG is
 * defined, and its do-while makes it a single statement, usable in an unbraced if.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A failed property aborts, which libFuzzer reports as a crash with its input saved.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline bool is_ascii(std::string_view bytes) {
    // Where char is signed, byte 0xC3 is -61 and would pass as below 0x80 without the cast.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
