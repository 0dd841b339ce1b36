#pragma once
// The programs' pseudo-random numbers (the player's shuffle draws from them), seeded once per
// run from the system's random source. Tests install a fake. GUI thread only.

#include <memory>

class IRandomNumbers {
public:
    virtual ~IRandomNumbers() = default;
    // A number from 0 to n - 1; 0 when n is 0 or below.
    virtual int Next(int n) = 0;
};

int Random(int n);
// Returns the implementation installed before, so it can be put back.
std::unique_ptr<IRandomNumbers> InstallRandomNumbers(std::unique_ptr<IRandomNumbers> numbers);
