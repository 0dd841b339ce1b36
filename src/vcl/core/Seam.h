#pragma once
// A replaceable implementation of a seam interface: the real one by default, a fake in tests.
// Install before any thread uses the seam; Get() is then safe from every thread.

#include <memory>
#include <utility>

template <class Interface>
class SeamSlot {
public:
    explicit SeamSlot(std::unique_ptr<Interface> fallback) : m_fallback(std::move(fallback)) {}

    Interface& Get() const { return m_installed ? *m_installed : *m_fallback; }

    // Returns what was installed before, so a test can put it back.
    std::unique_ptr<Interface> Install(std::unique_ptr<Interface> seam)
    {
        std::swap(seam, m_installed);
        return seam;
    }

private:
    std::unique_ptr<Interface> m_fallback;
    std::unique_ptr<Interface> m_installed;
};

// The one slot of a seam, the Real implementation serving until another is installed.
template <class Interface, class Real>
SeamSlot<Interface>& SeamOf()
{
    static SeamSlot<Interface> slot(std::make_unique<Real>());
    return slot;
}
