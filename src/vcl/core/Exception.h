#pragma once
// The component library's general exception: a message text, raised by the component units
// with fixed texts and caught by handlers, which show Message() to the user. It remembers
// where it was raised (source file, line and code address) for the error report.

#include <QByteArray>
#include <QString>
#include <exception>
#include <source_location>
#include <cstdint>
#include <typeinfo>

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// clang 14 (the fuzz build) lacks the builtin std::source_location needs; its own builtins
// give the same facts.
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE(),
                                            const char* function = __builtin_FUNCTION()) noexcept
    {
        SourceLocation where;
        where.m_file = file;
        where.m_line = line;
        where.m_function = function;
        return where;
    }
    constexpr const char* file_name() const noexcept { return m_file; }
    constexpr std::uint_least32_t line() const noexcept { return m_line; }
    constexpr const char* function_name() const noexcept { return m_function; }

private:
    const char* m_file = "";
    std::uint_least32_t m_line = 0;
    const char* m_function = "";
};
#endif

class Exception : public std::exception {
public:
    explicit Exception(QString message, const SourceLocation& where = SourceLocation::current());
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // The exception's own class, as the source names it ("EFCreateError").
    QString ClassName() const;
    // The source file (without folder) and line of the raise.
    QString SourceFile() const;
    int SourceLine() const { return static_cast<int>(m_where.line()); }
    // A code address inside the function that raised it.
    const void* Address() const { return m_address; }

private:
    QString m_message;
    QByteArray m_utf8;
    SourceLocation m_where;
    const void* m_address;
};

// The file errors of the component library: a file that cannot be opened or created. The
// system's reason, when given, follows the file's name.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const QString& path, const QString& reason = QString(),
                         const SourceLocation& where = SourceLocation::current())
        : Exception(reason.isEmpty() ? QStringLiteral("Cannot open file \"%1\"").arg(path)
                                     : QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason),
                    where)
    {
    }
};

class EFCreateError : public Exception {
public:
    explicit EFCreateError(const QString& path, const QString& reason = QString(),
                           const SourceLocation& where = SourceLocation::current())
        : Exception(reason.isEmpty() ? QStringLiteral("Cannot create file \"%1\"").arg(path)
                                     : QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason),
                    where)
    {
    }
};

// A file that could not be written to its end, with the system's reason.
class EWriteError : public Exception {
public:
    EWriteError(const QString& path, const QString& reason,
                const SourceLocation& where = SourceLocation::current())
        : Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason), where)
    {
    }
};

// The text a handler shows for an exception: Message() of the library's own, what() of
// any other, "Unknown exception" for what is no std::exception.
QString ExceptionMessage(const std::exception& error);
QString ExceptionMessage(const std::exception_ptr& error);

// A type's name as the source writes it ("std::runtime_error").
QString TypeName(const std::type_info& type);
// The class of what was raised, whatever its type; empty for a null pointer.
QString ExceptionClassName(const std::exception_ptr& error);
