/*
 * One TProgramInfo lives in a function-local static; SetProgramInfo replaces it whole and
 * ProgramInfo reads it.
 */
#include "Support/core/ProgramInfo.h"

namespace {

TProgramInfo& Info()
{
    static TProgramInfo info;
    return info;
}

} // namespace

const TProgramInfo& ProgramInfo()
{
    return Info();
}

void SetProgramInfo(const TProgramInfo& info)
{
    Info() = info;
}
