#pragma once
// A library loaded by absolute path (dlopen, symbols bound at once and kept to the library),
// released when the object goes. A relative path is refused, so the working directory and the
// system's search path never decide what code is loaded. Any thread; one object per user.

#include <QString>
#include <memory>

class DynamicLibrary {
public:
    explicit DynamicLibrary(const QString& absolutePath);

    bool isLoaded() const { return m_handle != nullptr; }
    // Why the last load or look-up failed (dlerror's text).
    QString errorString() const { return m_error; }
    // The address of an export, or null with errorString() set.
    void* symbol(const char* name);
    template <class Function>
    Function function(const char* name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Closer> m_handle;
    QString m_error;
};
