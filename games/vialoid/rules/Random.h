#pragma once
// The game's random source: r(n) gives every whole number 0 to n - 1.
#include <cstdint>
#include <random>

namespace vialoid {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // 0 .. n - 1; 0 when n is 0 or less.
    virtual int Next(int n) = 0;
};

class MtRandom : public RandomSource {
public:
    explicit MtRandom(uint32_t seed) : gen_(seed) {}
    int Next(int n) override {
        if (n <= 0) return 0;
        return int(std::uniform_int_distribution<int>(0, n - 1)(gen_));
    }

private:
    std::mt19937 gen_;
};

}  // namespace vialoid
