/*
 * Draws positions from a 64-bit Mersenne Twister that is seeded once, at construction.
 */
#include "app/random_choice.h"

SystemRandomChoice::SystemRandomChoice() {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
    generator_.seed(seed);
}

SystemRandomChoice::SystemRandomChoice(std::uint64_t seed)
    : generator_(seed) {}

std::size_t SystemRandomChoice::pick(std::size_t count) {
    // Both bounds are inclusive, so a count of 3 yields 0 to 2.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator_);
}
