// A report template of any bytes: the reader ends with a template or with an error that names
// a line of the file, and a template it gives has bands of a height and objects of a size.
#include "Support/gui/ReportTemplate.h"

#include "FuzzFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const TReportTemplate report = ParseReportTemplate(FuzzBytes(data, size), QStringLiteral("Fuzz.frf"));
        Require(report.PageWidth > report.MarginLeft + report.MarginRight);
        for (const TReportBand& band : report.Bands)
            Require(std::isfinite(band.Height));
    } catch (const EReportTemplateError& error) {
        Require(error.Line >= 0);
    }
    return 0;
}
