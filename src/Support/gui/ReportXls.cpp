#include "Support/gui/ReportXls.h"

#include "Support/gui/ReportExports.h"

#include <QtEndian>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The sheet's limits of the format.
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int SectorSize = 512;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;
// Streams below this size would go to the mini stream; the workbook is padded to it.
constexpr int MiniStreamCutoff = 4096;
// The largest record body, and the most characters a cell holds.
constexpr qsizetype MaxRecordBody = 8224;
constexpr qsizetype MaxCellText = 32767;

class Bytes {
public:
    Bytes& U8(quint8 value) { m_data.append(char(value)); return *this; }
    Bytes& U16(quint16 value) { return Append(qToLittleEndian(value)); }
    Bytes& U32(quint32 value) { return Append(qToLittleEndian(value)); }
    Bytes& F64(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Append(qToLittleEndian(bits));
    }
    Bytes& Utf16(const QString& text)
    {
        for (const QChar c : text)
            U16(c.unicode());
        return *this;
    }
    Bytes& Zeros(qsizetype count) { m_data.append(count, '\0'); return *this; }
    Bytes& Add(const Bytes& other) { m_data.append(other.m_data); return *this; }
    const QByteArray& Data() const { return m_data; }
    qsizetype Size() const { return m_data.size(); }
    void Patch32(qsizetype at, quint32 value) { qToLittleEndian(value, m_data.data() + at); }

private:
    template <class T>
    Bytes& Append(T value)
    {
        m_data.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    QByteArray m_data;
};

void Record(Bytes& stream, quint16 type, const Bytes& body)
{
    stream.U16(type).U16(quint16(body.Size())).Add(body);
}

Bytes BeginOfFile(quint16 kind)
{
    Bytes body;
    body.U16(0x0600).U16(kind).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x06);
    return body;
}

// The style cells of the workbook that spreadsheet programs expect: fonts, the fifteen style
// formats and the one cell format, window settings.
constexpr quint16 CellFormat = 15;

void Fonts(Bytes& globals)
{
    const QString name = QStringLiteral("Arial");
    Bytes font;
    font.U16(200).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).U8(quint8(name.size())).U8(1).Utf16(name);
    // Font 4 does not exist in the format: four records make the fonts 0 to 3 and 5.
    for (int i = 0; i < 5; ++i)
        Record(globals, 0x0031, font);
}

void Formats(Bytes& globals)
{
    const auto format = [&](quint16 typeAndParent, quint8 usedAttributes) {
        Bytes xf;
        xf.U16(0).U16(0).U16(typeAndParent).U8(0x20).U8(0).U8(0).U8(usedAttributes).U32(0).U32(0).U16(0x20C0);
        Record(globals, 0x00E0, xf);
    };
    for (int i = 0; i < CellFormat; ++i)
        format(0xFFF5, 0xF4); // style formats: locked, no parent
    format(0x0001, 0x00);     // the cells' format, of the normal style
    Bytes style;
    style.U16(0x8000).U8(0).U8(0xFF); // the built-in Normal style on format 0
    Record(globals, 0x0293, style);
}

// The texts of the cells, each once, in the order of their first cell.
class SharedStrings {
public:
    quint32 Index(const QString& text)
    {
        ++m_uses;
        const auto [at, added] = m_indexes.try_emplace(text, quint32(m_texts.size()));
        if (added)
            m_texts << text;
        return at->second;
    }
    // The SST record: a text that does not fit goes on in CONTINUE records, each starting with
    // the flag byte of its characters; a text's own header never splits.
    void Write(Bytes& globals) const
    {
        Bytes body;
        body.U32(m_uses).U32(quint32(m_texts.size()));
        quint16 type = 0x00FC; // SST
        const auto next = [&] {
            Record(globals, type, body);
            body = Bytes();
            type = 0x003C; // CONTINUE
        };
        for (const QString& text : m_texts) {
            if (body.Size() + 5 > MaxRecordBody)
                next();
            body.U16(quint16(text.size())).U8(1);
            for (qsizetype at = 0;;) {
                qsizetype count = std::min((MaxRecordBody - body.Size()) / 2, text.size() - at);
                if (at + count < text.size() && text.at(at + count - 1).isHighSurrogate())
                    --count; // a pair of surrogates stays in one record
                body.Utf16(text.mid(at, count));
                at += count;
                if (at == text.size())
                    break;
                next();
                body.U8(1);
            }
        }
        Record(globals, type, body);
    }

private:
    QStringList m_texts;
    std::map<QString, quint32> m_indexes;
    quint32 m_uses = 0;
};

// The text as a cell holds it: cut at the format's limit, never inside a pair of surrogates.
QString CellText(const QString& text)
{
    if (text.size() <= MaxCellText)
        return text;
    return text.left(text.at(MaxCellText - 1).isHighSurrogate() ? MaxCellText - 1 : MaxCellText);
}

void Cell(Bytes& sheet, SharedStrings& strings, int row, int column, const QString& text)
{
    Bytes body;
    body.U16(quint16(row)).U16(quint16(column)).U16(CellFormat);
    if (const std::optional<double> number = ReportNumber(text)) {
        body.F64(*number);
        Record(sheet, 0x0203, body); // NUMBER
        return;
    }
    body.U32(strings.Index(CellText(text)));
    Record(sheet, 0x00FD, body); // LABELSST
}

QByteArray Workbook(const TPreparedReport& report)
{
    Bytes sheet;
    int rows = 0;
    int columns = 0;
    Bytes cells;
    SharedStrings strings;
    for (const TReportPage& page : report.Pages)
        for (const auto& row : ReportRows(page)) {
            if (rows == MaxRows)
                break;
            int column = 0;
            for (const TReportRecord* record : row)
                if (column < MaxColumns)
                    Cell(cells, strings, rows, column++, record->Text);
            columns = std::max(columns, column);
            ++rows;
        }
    Record(sheet, 0x0809, BeginOfFile(0x0010));
    Bytes dimensions;
    dimensions.U32(0).U32(quint32(rows)).U16(0).U16(quint16(columns)).U16(0);
    Record(sheet, 0x0200, dimensions);
    Bytes sheetWindow;
    sheetWindow.U16(0x06B6).U16(0).U16(0).U32(64).U16(0).U16(0).U32(0);
    Record(sheet, 0x023E, sheetWindow); // WINDOW2
    sheet.Add(cells);
    Record(sheet, 0x000A, Bytes()); // EOF

    const QString sheetName = QStringLiteral("Report");
    Bytes globals;
    Record(globals, 0x0809, BeginOfFile(0x0005));
    Record(globals, 0x0042, Bytes().U16(1200)); // CODEPAGE: UTF-16
    Bytes workbookWindow;
    workbookWindow.U16(0).U16(0).U16(0x3000).U16(0x2000).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258);
    Record(globals, 0x003D, workbookWindow); // WINDOW1
    Fonts(globals);
    Formats(globals);
    Bytes boundSheet;
    boundSheet.U32(0).U16(0).U8(quint8(sheetName.size())).U8(1).Utf16(sheetName);
    const qsizetype sheetOffsetAt = globals.Size() + 4;
    Record(globals, 0x0085, boundSheet);
    strings.Write(globals);
    Record(globals, 0x000A, Bytes());
    globals.Patch32(sheetOffsetAt, quint32(globals.Size()));
    QByteArray stream = globals.Data() + sheet.Data();
    if (stream.size() < MiniStreamCutoff)
        stream.append(MiniStreamCutoff - stream.size(), '\0');
    return stream;
}

Bytes DirectoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Bytes entry;
    entry.Utf16(name).Zeros(64 - 2 * name.size());
    entry.U16(name.isEmpty() ? 0 : quint16(2 * (name.size() + 1))).U8(type).U8(1);
    entry.U32(NoStream).U32(NoStream).U32(child).Zeros(16).U32(0).Zeros(16);
    entry.U32(start).U32(size).U32(0);
    return entry;
}

// A compound file holding stream as its one stream "Workbook".
QByteArray CompoundFile(const QByteArray& stream)
{
    const quint32 streamSectors = quint32((stream.size() + SectorSize - 1) / SectorSize);
    quint32 fatSectors = 1;
    while (fatSectors * (SectorSize / 4) < streamSectors + 1 + fatSectors)
        ++fatSectors;
    const quint32 directorySector = streamSectors;
    const quint32 firstFatSector = streamSectors + 1;

    Bytes header;
    header.U32(0xE011CFD0).U32(0xE11AB1A1).Zeros(16).U16(0x003E).U16(0x0003).U16(0xFFFE).U16(9).U16(6).Zeros(6);
    header.U32(0).U32(fatSectors).U32(directorySector).U32(0).U32(MiniStreamCutoff);
    header.U32(EndOfChain).U32(0).U32(EndOfChain).U32(0);
    for (quint32 i = 0; i < 109; ++i)
        header.U32(i < fatSectors ? firstFatSector + i : FreeSector);

    Bytes directory;
    directory.Add(DirectoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    directory.Add(DirectoryEntry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(stream.size())));
    while (directory.Size() < SectorSize)
        directory.Add(DirectoryEntry({}, 0, NoStream, 0, 0));

    Bytes fat;
    for (quint32 i = 0; i < streamSectors; ++i)
        fat.U32(i + 1 < streamSectors ? i + 1 : EndOfChain);
    fat.U32(EndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat.U32(FatSector);
    while (fat.Size() < qsizetype(fatSectors) * SectorSize)
        fat.U32(FreeSector);

    QByteArray padded = stream;
    padded.append(qsizetype(streamSectors) * SectorSize - stream.size(), '\0');
    return header.Data() + padded + directory.Data() + fat.Data();
}

} // namespace

QByteArray ReportToXls(const TPreparedReport& report)
{
    return CompoundFile(Workbook(report));
}
