#pragma once

#include <cstddef>
#include <random>

// Uniform choice of a queue position; tests swap in a fixed pick.
class RandomChoice {
public:
    virtual ~RandomChoice() = default;
    // A position in [0, count), each equally likely. count is at least 1.
    virtual std::size_t pick(std::size_t count) = 0;
};

class SystemRandomChoice final : public RandomChoice {
public:
    SystemRandomChoice(); // seeded from the system's entropy, so runs differ
    explicit SystemRandomChoice(std::uint64_t seed);
    std::size_t pick(std::size_t count) override;

private:
    std::mt19937_64 generator_;
};
