/*
 * Reads a report template from XML: a root report element with a version attribute, then page
 * elements that set size and margins and band elements that hold objects. TemplateParser reads
 * depth first with one QXmlStreamReader. Each Read method starts on its element and leaves the
 * reader at that element's end. Any unknown element, attribute value or malformed XML goes through
 * Fail, which raises EReportTemplateError with the file name and the reader's current line and
 * column. TReportTemplate::Band looks up the parsed bands by role.
 */
#include "Support/gui/ReportTemplate.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <functional>
#include <utility>

// Returns the first band with the role, or null if there is none.
const TReportBand* TReportTemplate::Band(TBandRole role) const
{
    for (const TReportBand& band : Bands)
        if (band.Role == role)
            return &band;
    return nullptr;
}

namespace {

// Reads one element after another, raising with the reader's position.
class TemplateParser {
public:
    // An empty or whitespace-only file is noted up front, so it gets its own message rather than
    // the XML reader's error.
    TemplateParser(const QByteArray& content, QString name)
        : m_xml(content), m_name(std::move(name)), m_empty(content.trimmed().isEmpty())
    {
    }

    TReportTemplate Parse()
    {
        if (m_empty)
            Fail(QStringLiteral("the file is empty"));
        if (!m_xml.readNextStartElement())
            Fail(m_xml.errorString());
        if (m_xml.name() != u"report")
            Fail(QStringLiteral("not a report template: the first element is <%1>, not <report>").arg(m_xml.name()));
        // A missing version counts as "1"; any other value is refused.
        if (Text(QStringLiteral("version"), QStringLiteral("1")) != u"1")
            Fail(QStringLiteral("unknown template version"));
        TReportTemplate result;
        // Each page element overrides the page settings read so far; bands are kept in file order.
        while (NextChild()) {
            if (m_xml.name() == u"page")
                ReadPage(result);
            else if (m_xml.name() == u"band")
                result.Bands.push_back(ReadBand());
            else
                UnknownElement();
        }
        return result;
    }

private:
    [[noreturn]] void Fail(const QString& reason)
    {
        throw EReportTemplateError(m_name, m_xml.lineNumber(), m_xml.columnNumber(), reason);
    }

    [[noreturn]] void UnknownElement() { Fail(QStringLiteral("unknown element <%1>").arg(m_xml.name())); }

    // The next child element of the current one; false at its end.
    bool NextChild()
    {
        // Returns false at the end tag of the current element. It also returns false on malformed
        // XML, which is why the error is checked separately.
        const bool found = m_xml.readNextStartElement();
        if (m_xml.hasError())
            Fail(m_xml.errorString());
        return found;
    }

    void NoChildren()
    {
        if (NextChild())
            UnknownElement();
    }

    // An attribute that is present but empty gives the empty string, not the fallback.
    QString Text(const QString& name, const QString& fallback) const
    {
        const auto attributes = m_xml.attributes();
        return attributes.hasAttribute(name) ? attributes.value(name).toString() : fallback;
    }

    QString RequiredText(const QString& name)
    {
        if (!m_xml.attributes().hasAttribute(name))
            Fail(QStringLiteral("<%1> lacks the attribute \"%2\"").arg(m_xml.name(), name));
        return m_xml.attributes().value(name).toString();
    }

    double ToNumber(const QString& name, const QString& text)
    {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // Refuses text that is not a number and negative values; zero is accepted here.
        if (!ok || value < 0)
            Fail(QStringLiteral("\"%1\" is not a length: \"%2\"").arg(name, text));
        return value;
    }

    double Number(const QString& name) { return ToNumber(name, RequiredText(name)); }
    double Number(const QString& name, double fallback)
    {
        // Keeps the fallback, usually the field's current default, when the attribute is absent.
        return m_xml.attributes().hasAttribute(name) ? ToNumber(name, Text(name, {})) : fallback;
    }

    bool Flag(const QString& name)
    {
        const QString text = Text(name, QStringLiteral("false"));
        // Only the exact lowercase words are accepted; a missing attribute counts as false.
        if (text != u"true" && text != u"false")
            Fail(QStringLiteral("\"%1\" is true or false, not \"%2\"").arg(name, text));
        return text == u"true";
    }

    template <class T>
    T Choice(const QString& name, const QHash<QString, T>& choices, const QString& fallback)
    {
        // The fallback is looked up like any other value, so it must be one of the choices;
        // otherwise even a missing attribute fails.
        const QString text = Text(name, fallback);
        if (!choices.contains(text))
            Fail(QStringLiteral("unknown %1 \"%2\"").arg(name, text));
        return choices.value(text);
    }

    void ReadPage(TReportTemplate& result)
    {
        result.PageWidth = Number(QStringLiteral("width"), result.PageWidth);
        result.PageHeight = Number(QStringLiteral("height"), result.PageHeight);
        // Landscape swaps the width and height just read. Margins are read afterwards, so they
        // apply to the turned page: 210 × 297 becomes 297 wide by 210 high.
        if (Choice<bool>(QStringLiteral("orientation"), {{QStringLiteral("portrait"), false}, {QStringLiteral("landscape"), true}},
                         QStringLiteral("portrait")))
            std::swap(result.PageWidth, result.PageHeight);
        result.MarginLeft = Number(QStringLiteral("left"), result.MarginLeft);
        result.MarginTop = Number(QStringLiteral("top"), result.MarginTop);
        result.MarginRight = Number(QStringLiteral("right"), result.MarginRight);
        result.MarginBottom = Number(QStringLiteral("bottom"), result.MarginBottom);
        // Margins that meet or cross on either axis are refused, so the area left to print always
        // has a positive width and height.
        if (result.MarginLeft + result.MarginRight >= result.PageWidth
            || result.MarginTop + result.MarginBottom >= result.PageHeight)
            Fail(QStringLiteral("the margins leave no room on the page"));
        NoChildren();
    }

    TReportBand ReadBand()
    {
        static const QHash<QString, TBandRole> roles{{QStringLiteral("ReportTitle"), TBandRole::ReportTitle},
                                                     {QStringLiteral("PageHeader"), TBandRole::PageHeader},
                                                     {QStringLiteral("ColumnHeader"), TBandRole::ColumnHeader},
                                                     {QStringLiteral("MasterData"), TBandRole::MasterData},
                                                     {QStringLiteral("PageFooter"), TBandRole::PageFooter},
                                                     {QStringLiteral("Summary"), TBandRole::Summary}};
        // Checked first, so a missing role reports the missing attribute. Choice would otherwise
        // report an unknown role "".
        RequiredText(QStringLiteral("role"));
        TReportBand band;
        band.Role = Choice(QStringLiteral("role"), roles, {});
        band.Height = Number(QStringLiteral("height"));
        // Only master-data bands require a dataset attribute.
        if (band.Role == TBandRole::MasterData)
            band.DataSet = RequiredText(QStringLiteral("dataset"));
        while (NextChild())
            band.Objects.push_back(ReadObject());
        return band;
    }

    TReportObject ReadObject()
    {
        TReportObject object;
        if (m_xml.name() == u"line") {
            object.Kind = TReportObjectKind::Line;
            // The two end points become the box's corners. QRectF does not reorder them, so a line
            // drawn right to left gets a negative width.
            object.Box = QRectF(QPointF(Number(QStringLiteral("x1")), Number(QStringLiteral("y1"))),
                                QPointF(Number(QStringLiteral("x2")), Number(QStringLiteral("y2"))));
            object.Thickness = Number(QStringLiteral("thickness"), object.Thickness);
            NoChildren();
            return object;
        }
        static const QHash<QString, TReportObjectKind> kinds{{QStringLiteral("text"), TReportObjectKind::Text},
                                                             {QStringLiteral("rectangle"), TReportObjectKind::Rectangle},
                                                             {QStringLiteral("checkbox"), TReportObjectKind::CheckBox}};
        // Any other element name inside a band fails here with its position.
        if (!kinds.contains(m_xml.name().toString()))
            UnknownElement();
        object.Kind = kinds.value(m_xml.name().toString());
        object.Box = QRectF(Number(QStringLiteral("left")), Number(QStringLiteral("top")), Number(QStringLiteral("width")),
                            Number(QStringLiteral("height")));
        object.Thickness = Number(QStringLiteral("thickness"), object.Thickness);
        switch (object.Kind) {
        case TReportObjectKind::Text:
            // Text content is read by readElementText, which consumes the end tag itself, so this
            // path skips NoChildren.
            ReadTextStyle(object);
            object.Expression = ReadContent();
            return object;
        case TReportObjectKind::CheckBox:
            object.Expression = RequiredText(QStringLiteral("value"));
            break;
        default:
            break;
        }
        NoChildren();
        return object;
    }

    void ReadTextStyle(TReportObject& object)
    {
        static const QHash<QString, Qt::Alignment> horizontal{
            {QStringLiteral("left"), Qt::AlignLeft}, {QStringLiteral("center"), Qt::AlignHCenter}, {QStringLiteral("right"), Qt::AlignRight}};
        static const QHash<QString, Qt::Alignment> vertical{
            {QStringLiteral("top"), Qt::AlignTop}, {QStringLiteral("middle"), Qt::AlignVCenter}, {QStringLiteral("bottom"), Qt::AlignBottom}};
        static const QHash<QString, int> sides{{QStringLiteral("none"), fsNone},  {QStringLiteral("all"), fsAll},
                                               {QStringLiteral("left"), fsLeft},  {QStringLiteral("top"), fsTop},
                                               {QStringLiteral("right"), fsRight}, {QStringLiteral("bottom"), fsBottom}};
        object.Font.Family = Text(QStringLiteral("font"), object.Font.Family);
        object.Font.Size = Number(QStringLiteral("size"), object.Font.Size);
        // Zero is refused here, because ToNumber refuses only negatives.
        if (object.Font.Size <= 0)
            Fail(QStringLiteral("a font size is above 0"));
        // Empty parts are skipped, so "bold,,italic" is accepted. Parts are not trimmed, so "bold,
        // italic" fails on " italic".
        for (const QString& style : Text(QStringLiteral("style"), {}).split(u',', Qt::SkipEmptyParts)) {
            if (style == u"bold")
                object.Font.Bold = true;
            else if (style == u"italic")
                object.Font.Italic = true;
            else if (style == u"underline")
                object.Font.Underline = true;
            else
                Fail(QStringLiteral("unknown style \"%1\"").arg(style));
        }
        // With neither attribute set, text aligns left and vertically centred.
        object.Alignment = Choice(QStringLiteral("align"), horizontal, QStringLiteral("left"))
                         | Choice(QStringLiteral("valign"), vertical, QStringLiteral("middle"));
        object.Frame = fsNone;
        // The named sides are ORed together; "none" adds nothing, so "none,left" means the left
        // side only.
        for (const QString& side : Text(QStringLiteral("frame"), QStringLiteral("none")).split(u',', Qt::SkipEmptyParts)) {
            if (!sides.contains(side))
                Fail(QStringLiteral("unknown frame \"%1\"").arg(side));
            object.Frame |= sides.value(side);
        }
        object.Wrap = Flag(QStringLiteral("wrap"));
    }

    QString ReadContent()
    {
        // A child element inside a text element is an error. The text is returned as written, not
        // trimmed.
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            Fail(m_xml.errorString());
        return text;
    }

    QXmlStreamReader m_xml;
    QString m_name;
    bool m_empty;
};

} // namespace

TReportTemplate ParseReportTemplate(const QByteArray& content, const QString& name)
{
    return TemplateParser(content, name).Parse();
}

TReportTemplate ReadReportTemplate(const QString& path)
{
    QFile file(path);
    // The path serves both for the open error and as the name in parse errors.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(path);
    return ParseReportTemplate(file.readAll(), path);
}
