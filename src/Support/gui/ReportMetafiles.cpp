/*
 * Turns a laid-out report page into EMF or WMF bytes held in memory. MetafileWriter walks the
 * page's records and breaks each into straight lines and single text runs in millimetres.
 * EmfWriter and WmfWriter turn those into records of their format, one tenth of a millimetre to
 * the logical unit. The template Metafile fixes the order of calls: construct (header and drawing
 * state), Draw, Finish (end record), then Bytes, which copies the library's buffer. PageToEmf and
 * PageToWmf pick the writer.
 */
#include "Support/gui/ReportMetafiles.h"

#include "vcl/core/Exception.h"

#include <QFontMetricsF>
#include <cstdlib>
#include <memory>

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

namespace {

// Logical units per millimetre.
constexpr double Units = 10;

// Rounds to the nearest logical unit, so 12.34 mm gives 123 and 0.05 mm gives 1.
int32_t ToUnits(double mm)
{
    return int32_t(qRound(mm * Units));
}

// The library writes each metafile to a file of its own; the export writes the library's buffer
// through its own checked replace instead, so the library's file goes nowhere.
constexpr const char* kNoFile = "/dev/null";

// A metafile's lines for the writers below: the drawing that both formats share.
class MetafileWriter {
public:
    virtual ~MetafileWriter() = default;

    // Each record kind becomes only Line and Text calls, so a writer needs nothing else to draw a
    // page. A text record draws its frame before its text.
    void Draw(const TReportPage& page)
    {
        for (const TReportRecord& record : page.Records)
            switch (record.Kind) {
            case TReportObjectKind::Text:
                DrawFrame(record);
                DrawText(record);
                break;
            case TReportObjectKind::Line:
                Line(record.Line.p1(), record.Line.p2(), record.Thickness);
                break;
            case TReportObjectKind::Rectangle:
                Box(record.Box, record.Thickness);
                break;
            // The tick is two strokes that meet at the low point. For a 10 × 10 box at (0, 0) they
            // run (2, 5) to (5, 8), then (5, 8) to (8, 2).
            case TReportObjectKind::CheckBox:
                Box(record.Box, record.Thickness);
                if (record.Checked) {
                    const QRectF b = record.Box;
                    const QPointF low(b.center().x(), b.bottom() - b.height() * 0.2);
                    Line(QPointF(b.left() + b.width() * 0.2, b.center().y()), low, record.Thickness);
                    Line(low, QPointF(b.right() - b.width() * 0.2, b.top() + b.height() * 0.2), record.Thickness);
                }
                break;
            }
    }

protected:
    // Points and thickness are in millimetres; each writer converts them to its own units.
    virtual void Line(const QPointF& from, const QPointF& to, double thickness) = 0;
    // Draws text with its top left corner at (x, y), millimetres.
    virtual void Text(const TReportRecord& record, const QString& text, double x, double y) = 0;

    // The four sides go clockwise from the top left, as four separate strokes.
    void Box(const QRectF& box, double thickness)
    {
        Line(box.topLeft(), box.topRight(), thickness);
        Line(box.topRight(), box.bottomRight(), thickness);
        Line(box.bottomRight(), box.bottomLeft(), thickness);
        Line(box.bottomLeft(), box.topLeft(), thickness);
    }

private:
    // Each side is tested on its own, so any mix of sides can be framed.
    void DrawFrame(const TReportRecord& record)
    {
        const QRectF b = record.Box;
        if (record.Frame & fsLeft)
            Line(b.topLeft(), b.bottomLeft(), record.Thickness);
        if (record.Frame & fsTop)
            Line(b.topLeft(), b.topRight(), record.Thickness);
        if (record.Frame & fsRight)
            Line(b.topRight(), b.bottomRight(), record.Thickness);
        if (record.Frame & fsBottom)
            Line(b.bottomLeft(), b.bottomRight(), record.Thickness);
    }

    // One line of text placed as the painter places it, without wrapping.
    void DrawText(const TReportRecord& record)
    {
        // Collapses runs of whitespace, newlines included, into single spaces, because the writers
        // place one unwrapped line. Text that is empty or only whitespace draws nothing.
        const QString text = record.Text.simplified();
        if (text.isEmpty())
            return;
        const QFontMetricsF metrics(RecordFont(record.Font));
        // The metrics are in report units, so dividing by ReportUnitsPerMm gives the run's size in
        // millimetres on the page.
        const double width = metrics.horizontalAdvance(text) / ReportUnitsPerMm;
        const double height = metrics.height() / ReportUnitsPerMm;
        // Keeps the text half a millimetre inside the box's left and right edges.
        const QRectF inner = record.Box.adjusted(0.5, 0, -0.5, 0);
        double x = inner.left();
        // Left is the default. Example: a box from 10 to 60 mm gives inner edges at 10.5 and 59.5,
        // so a 20 mm run aligned right starts at 39.5. Nothing clips a run wider than the box.
        if (record.Alignment & Qt::AlignRight)
            x = inner.right() - width;
        else if (record.Alignment & Qt::AlignHCenter)
            x = inner.center().x() - width / 2;
        // Top is the default when neither bottom nor vertical centre is set.
        double y = inner.top();
        if (record.Alignment & Qt::AlignBottom)
            y = inner.bottom() - height;
        else if (record.Alignment & Qt::AlignVCenter)
            y = inner.center().y() - height / 2;
        Text(record, text, x, y);
    }
};

// The font's height in logical units, as the metafile's fonts take it (character height).
int FontHeight(const TReportFont& font)
{
    // Converts points to logical units through millimetres (Size × MmPerInch / 72 × 10). It is at
    // least 1, so a very small size still gives a real font.
    return qMax(1, qRound(font.Size * MmPerInch / 72 * Units));
}

// Writes EMF records into a libUEMF buffer. It creates, selects and deletes one pen per line and
// one font per text run, so only one object is held at a time.
class EmfWriter : public MetafileWriter {
public:
    explicit EmfWriter(const QSizeF& size)
    {
        // A failure to start either the buffer or the handle table stops the export before any
        // record is built.
        if (emf_start(kNoFile, 1 << 16, 1 << 16, &m_track) || htable_create(128, 128, &m_handles))
            throw Exception(QStringLiteral("Cannot start the metafile"));
        // The bounds are in logical units, while the EMF frame is in hundredths of a millimetre.
        // An A4 page of 210 × 297 mm gives bounds 2100 × 2970 and frame 21000 × 29700.
        const U_RECTL bounds = rectl_set(pointl_set(0, 0), pointl_set(ToUnits(size.width()), ToUnits(size.height())));
        const U_RECTL frame = rectl_set(pointl_set(0, 0), pointl_set(qRound(size.width() * 100), qRound(size.height() * 100)));
        // The reference device is given as the page in logical units against the page in
        // millimetres, which makes one device unit a tenth of a millimetre.
        Append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(ToUnits(size.width()), ToUnits(size.height())),
                               sizel_set(qRound(size.width()), qRound(size.height())), 0));
        // In MM_TEXT each logical unit is one of those device units, with y growing downward, as
        // on the report page.
        Append(U_EMRSETMAPMODE_set(U_MM_TEXT));
        Append(U_EMRSETBKMODE_set(U_TRANSPARENT));
        Append(U_EMRSETTEXTCOLOR_set(colorref_set(0, 0, 0)));
        Append(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
        Append(selectobject_set(U_NULL_BRUSH, m_handles));
    }

    ~EmfWriter() override
    {
        emf_free(&m_track);
        htable_free(&m_handles);
    }

    // Must come after Draw and before Bytes, because the end-of-file record has to be the last one
    // in the buffer.
    void Finish()
    {
        Append(U_EMREOF_set(0, nullptr, m_track));
        if (emf_finish(m_track, m_handles))
            throw Exception(QStringLiteral("Cannot write the metafile"));
    }

    // Copies the bytes used so far, so the result does not depend on the writer that is about to
    // be destroyed.
    QByteArray Bytes() const { return QByteArray(m_track->buf, qsizetype(m_track->used)); }

protected:
    void Line(const QPointF& from, const QPointF& to, double thickness) override
    {
        uint32_t pen = 0;
        // The pen is at least one unit wide, so a thickness of 0 still draws a 0.1 mm line.
        Append(createpen_set(&pen, m_handles, logpen_set(U_PS_SOLID, point_set(qMax(1, ToUnits(thickness)), 0), colorref_set(0, 0, 0))));
        Append(selectobject_set(pen, m_handles));
        Append(U_EMRMOVETOEX_set(pointl_set(ToUnits(from.x()), ToUnits(from.y()))));
        Append(U_EMRLINETO_set(pointl_set(ToUnits(to.x()), ToUnits(to.y()))));
        // Deleting the pen frees its slot in the handle table for the next line's pen.
        Append(deleteobject_set(&pen, m_handles));
    }

    void Text(const TReportRecord& record, const QString& text, double x, double y) override
    {
        // Truncates the family so a terminating zero fits, then pads with zeros to the fixed
        // face-name size that logfont_set reads in full.
        std::u16string face = record.Font.Family.left(U_LF_FACESIZE - 1).toStdU16String();
        face.resize(U_LF_FACESIZE, u'\0');
        // A negative height asks for the character height rather than the cell height, which
        // matches what FontHeight measures.
        const U_LOGFONT font = logfont_set(-FontHeight(record.Font), 0, 0, 0, record.Font.Bold ? U_FW_BOLD : U_FW_NORMAL,
                                           record.Font.Italic, record.Font.Underline, 0, U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS,
                                           U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_DONTCARE,
                                           reinterpret_cast<uint16_t*>(face.data()));
        uint32_t handle = 0;
        Append(extcreatefontindirectw_set(&handle, m_handles, reinterpret_cast<const char*>(&font), nullptr));
        Append(selectobject_set(handle, m_handles));
        std::u16string utf16 = text.toStdU16String();
        const U_RECTL box = rectl_set(pointl_set(ToUnits(record.Box.left()), ToUnits(record.Box.top())),
                                      pointl_set(ToUnits(record.Box.right()), ToUnits(record.Box.bottom())));
        // The spacing array has one entry per UTF-16 unit, because its length and the string's
        // length must agree. It is freed with std::free once the text record has been built.
        std::unique_ptr<uint32_t, decltype(&std::free)> dx(
            dx_set(FontHeight(record.Font), record.Font.Bold ? U_FW_BOLD : U_FW_NORMAL, uint32_t(utf16.size())), &std::free);
        // Two bytes per character, for UTF-16. The box set just above is given to both the text
        // and the record.
        std::unique_ptr<char, decltype(&std::free)> emrText(
            emrtext_set(pointl_set(ToUnits(x), ToUnits(y)), uint32_t(utf16.size()), 2, utf16.data(), U_ETO_NONE, box, dx.get()),
            &std::free);
        Append(U_EMREXTTEXTOUTW_set(box, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(emrText.get())));
        Append(deleteobject_set(&handle, m_handles));
    }

private:
    // Takes ownership of a record built by a *_set call: U_REC_FREE has the library free it once
    // it is appended. A null record means the builder failed, and that raises the same error as a
    // failed append.
    void Append(char* record)
    {
        if (!record || emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), m_track, U_REC_FREE))
            throw Exception(QStringLiteral("Cannot build the metafile"));
    }

    EMFTRACK* m_track = nullptr;
    EMFHANDLES* m_handles = nullptr;
};

// Writes WMF records behind a placeable header. It uses the same pen-per-line and font-per-run
// pattern as EmfWriter, but with 16-bit coordinates and text in one byte per character.
class WmfWriter : public MetafileWriter {
public:
    explicit WmfWriter(const QSizeF& size)
    {
        if (wmf_start(kNoFile, 1 << 16, 1 << 16, &m_track) || wmf_htable_create(128, 128, &m_handles))
            throw Exception(QStringLiteral("Cannot start the metafile"));
        // The placeable header: the page in inches at our logical units per inch.
        std::unique_ptr<U_PAIRF, decltype(&std::free)> inches(U_PAIRF_set(float(size.width() / MmPerInch), float(size.height() / MmPerInch)),
                                                              &std::free);
        // The header gives 10 × MmPerInch logical units per inch, which keeps a logical unit at a
        // tenth of a millimetre. A null header and a failed header append raise the same error.
        char* header = U_WMRHEADER_set(inches.get(), unsigned(qRound(Units * MmPerInch)));
        if (!header || wmf_header_append(reinterpret_cast<U_METARECORD*>(header), m_track, U_REC_FREE))
            throw Exception(QStringLiteral("Cannot build the metafile"));
        Append(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
        // The window extent is the page in logical units, cast to 16 bits like every WMF
        // coordinate, so sizes up to 32767 units (3276.7 mm) fit.
        Append(U_WMRSETWINDOWEXT_set(point16_set(int16_t(ToUnits(size.width())), int16_t(ToUnits(size.height())))));
        Append(U_WMRSETBKMODE_set(U_TRANSPARENT));
        Append(U_WMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    }

    ~WmfWriter() override
    {
        wmf_free(&m_track);
        wmf_htable_free(&m_handles);
    }

    void Finish()
    {
        Append(U_WMREOF_set());
        if (wmf_finish(m_track))
            throw Exception(QStringLiteral("Cannot write the metafile"));
    }

    QByteArray Bytes() const { return QByteArray(m_track->buf, qsizetype(m_track->used)); }

protected:
    void Line(const QPointF& from, const QPointF& to, double thickness) override
    {
        uint32_t pen = 0;
        // The WMF pen width is 16-bit and, as in EMF, at least one unit.
        Append(wcreatepenindirect_set(&pen, m_handles, U_PEN_set(U_PS_SOLID, uint16_t(qMax(1, ToUnits(thickness))), colorref_set(0, 0, 0))));
        Append(wselectobject_set(pen, m_handles));
        Append(U_WMRMOVETO_set(Point(from)));
        Append(U_WMRLINETO_set(Point(to)));
        Append(wdeleteobject_set(&pen, m_handles));
    }

    void Text(const TReportRecord& record, const QString& text, double x, double y) override
    {
        // 31 bytes leaves room for the terminating zero that QByteArray keeps after its data.
        QByteArray face = record.Font.Family.toLatin1().left(31);
        std::unique_ptr<U_FONT, decltype(&std::free)> font(
            U_FONT_set(int16_t(-FontHeight(record.Font)), 0, 0, 0, record.Font.Bold ? U_FW_BOLD : U_FW_NORMAL, record.Font.Italic,
                       record.Font.Underline, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
                       U_DEFAULT_PITCH | U_FF_DONTCARE, face.data()),
            &std::free);
        uint32_t handle = 0;
        Append(wcreatefontindirect_set(&handle, m_handles, font.get()));
        Append(wselectobject_set(handle, m_handles));
        // The metafile's texts are of the ANSI code page; what it cannot hold becomes "?".
        const QByteArray bytes = text.toLatin1();
        const U_RECT16 none = U_RECT16_set(point16_set(0, 0), point16_set(0, 0));
        // No clipping rectangle, no options and no spacing array, so the viewer spaces the
        // characters from the font.
        Append(U_WMREXTTEXTOUT_set(Point(QPointF(x, y)), int16_t(bytes.size()), 0, bytes.constData(), nullptr, none));
        Append(wdeleteobject_set(&handle, m_handles));
    }

private:
    // Converts millimetres to units and casts them to the 16-bit range of WMF points.
    static U_POINT16 Point(const QPointF& mm) { return point16_set(int16_t(ToUnits(mm.x())), int16_t(ToUnits(mm.y()))); }

    void Append(char* record)
    {
        if (!record || wmf_append(reinterpret_cast<U_METARECORD*>(record), m_track, U_REC_FREE))
            throw Exception(QStringLiteral("Cannot build the metafile"));
    }

    WMFTRACK* m_track = nullptr;
    WMFHANDLES* m_handles = nullptr;
};

// The finished metafile is the library's buffer, which it would write to its file whole.
template <class Writer>
QByteArray Metafile(const TReportPage& page)
{
    // Construction writes the header, Draw the page, Finish the end record; only then does Bytes
    // hold a complete metafile.
    Writer writer(page.Size);
    writer.Draw(page);
    writer.Finish();
    return writer.Bytes();
}

} // namespace

QByteArray PageToEmf(const TReportPage& page)
{
    return Metafile<EmfWriter>(page);
}

QByteArray PageToWmf(const TReportPage& page)
{
    return Metafile<WmfWriter>(page);
}
