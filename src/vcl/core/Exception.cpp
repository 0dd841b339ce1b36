/*
 * Gives the exception its report facts and gives handlers text for any caught exception. For an
 * exception_ptr, the message and class are found by rethrowing it inside a try block and looking
 * at what is caught.
 */
#include "vcl/core/Exception.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

// Kept out of line so that the return address is the raise site's code.
[[gnu::noinline]] Exception::Exception(QString message, const std::source_location& where)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_where(where),
      m_address(__builtin_extract_return_addr(__builtin_return_address(0)))
{
}

QString Exception::ClassName() const
{
    // typeid of *this names the most derived class, so an EFOpenError reports its own name.
    return TypeName(typeid(*this));
}

QString Exception::SourceFile() const
{
    const QString path = QString::fromUtf8(m_where.file_name());
    // With no slash, lastIndexOf gives -1 and the whole name is kept.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString ExceptionMessage(const std::exception& error)
{
    const auto* own = dynamic_cast<const Exception*>(&error);
    return own ? own->Message() : QString::fromUtf8(error.what());
}

QString ExceptionMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return ExceptionMessage(exception);
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

QString TypeName(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // When demangling fails, the compiler's raw type name is used.
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

QString ExceptionClassName(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is not allowed, so it is answered here.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (...) {
        // Inside catch (...) this still reports the type of a thrown value that is no
        // std::exception.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? TypeName(*type) : QString();
    }
}
