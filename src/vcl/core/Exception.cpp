#include "vcl/core/Exception.h"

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
