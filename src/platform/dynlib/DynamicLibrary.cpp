/*
 * Wraps dlopen, dlsym and dlclose. The constructor refuses relative paths and keeps dlerror's text
 * when a load fails, symbol looks up exports, and Closer releases the handle when the object goes.
 */
#include "platform/dynlib/DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace {

QString LastDlError()
{
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QString();
}

} // namespace

void DynamicLibrary::Closer::operator()(void* handle) const
{
    dlclose(handle);
}

DynamicLibrary::DynamicLibrary(const QString& absolutePath)
{
    if (!QDir::isAbsolutePath(absolutePath)) {
        m_error = QStringLiteral("%1: not an absolute path").arg(absolutePath);
        return;
    }
    m_handle.reset(dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL));
    if (!m_handle)
        m_error = LastDlError();
}

void* DynamicLibrary::symbol(const char* name)
{
    if (!m_handle)
        return nullptr;
    // Clearing dlerror first makes the text read after a null dlsym this lookup's, not an older
    // one.
    dlerror();
    void* address = dlsym(m_handle.get(), name);
    if (!address)
        m_error = LastDlError();
    return address;
}
