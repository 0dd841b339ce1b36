/*
 * Random forwards to whichever IRandomNumbers the seam slot holds. By default that is a generator
 * seeded once from the system source. InstallRandomNumbers swaps it and returns the previous one.
 */
#include "Support/core/ProgramRandom.h"

#include "vcl/core/Seam.h"

#include <QRandomGenerator>

namespace {

class SeededRandomNumbers : public IRandomNumbers {
public:
    int Next(int n) override { return n > 0 ? int(m_generator.bounded(n)) : 0; }

private:
    // One value from the system source seeds this generator when the slot is first used.
    QRandomGenerator m_generator{QRandomGenerator::system()->generate()};
};

SeamSlot<IRandomNumbers>& Slot()
{
    static SeamSlot<IRandomNumbers> slot(std::make_unique<SeededRandomNumbers>());
    return slot;
}

} // namespace

int Random(int n)
{
    return Slot().Get().Next(n);
}

std::unique_ptr<IRandomNumbers> InstallRandomNumbers(std::unique_ptr<IRandomNumbers> numbers)
{
    return Slot().Install(std::move(numbers));
}
