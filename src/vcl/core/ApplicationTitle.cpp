/*
 * Keeps the title in a function-local static, built on first use.
 */
#include "vcl/core/ApplicationTitle.h"

namespace {

QString& Title()
{
    static QString title;
    return title;
}

} // namespace

QString ApplicationTitle()
{
    return Title();
}

void SetApplicationTitle(const QString& title)
{
    Title() = title;
}
