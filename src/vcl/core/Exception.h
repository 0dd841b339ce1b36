#pragma once
// The component library's general exception: a message text, raised by the component units
// with fixed texts and caught by handlers, which show Message() to the user.

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The file errors of the component library: a file that cannot be opened or created.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const QString& path) : Exception(QStringLiteral("Cannot open file \"%1\"").arg(path)) {}
};

// The system's reason, when given, follows the file's name.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const QString& path, const QString& reason = QString())
        : Exception(reason.isEmpty() ? QStringLiteral("Cannot create file \"%1\"").arg(path)
                                     : QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason))
    {
    }
};

// A file that could not be written to its end, with the system's reason.
class EWriteError : public Exception {
public:
    EWriteError(const QString& path, const QString& reason)
        : Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason))
    {
    }
};

// The text a handler shows for an exception: Message() of the library's own, what() of
// any other, "Unknown exception" for what is no std::exception.
QString ExceptionMessage(const std::exception& error);
QString ExceptionMessage(const std::exception_ptr& error);
