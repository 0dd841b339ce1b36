#pragma once
// Installs a fake into a seam for one scope and puts the previous implementation back at its
// end. The test reaches the fake through ->.

#include <memory>

template <class Fake, class Interface, std::unique_ptr<Interface> (*Install)(std::unique_ptr<Interface>)>
class ScopedFake {
public:
    ScopedFake()
    {
        auto fake = std::make_unique<Fake>();
        m_fake = fake.get();
        m_previous = Install(std::move(fake));
    }
    ~ScopedFake() { Install(std::move(m_previous)); }
    ScopedFake(const ScopedFake&) = delete;
    ScopedFake& operator=(const ScopedFake&) = delete;
    Fake* operator->() { return m_fake; }

private:
    Fake* m_fake;
    std::unique_ptr<Interface> m_previous;
};
