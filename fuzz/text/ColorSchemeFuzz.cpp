// A colour scheme file (.clr) of any bytes: a scheme it reads, written out in either order,
// reads back as the same colours.
#include "player/ColorScheme.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<TSchemeColors> colours
        = ReadSchemeFile(WriteFuzzFile(FuzzBytes(data, size), QStringLiteral("scheme.clr")));
    if (!colours)
        return 0;
    for (const TSchemeLineOrder order : {TSchemeLineOrder::Current, TSchemeLineOrder::Named})
        Require(ParseSchemeText(SchemeText(*colours, order)) == colours);
    return 0;
}
