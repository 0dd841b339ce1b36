#pragma once
// How text files are read and written: UTF-8 when the bytes are valid UTF-8, else
// Windows-1252; a leading byte-order mark is dropped; CR, LF and CR LF all end a line.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextCodec {

bool IsValidUtf8(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);
QString Decode(const QByteArray& bytes);
// Splits decoded text into lines; a final line break adds no empty line.
QStringList SplitLines(const QString& text);
QByteArray Encode(const QString& text);
// Every line break of text (CR, LF or CR LF) as CR LF.
QString WithCrLf(const QString& text);

// Reads a whole file and decodes it; false when the file cannot be read.
bool ReadTextFile(const QString& path, QString& text);
// Writes UTF-8 through an atomic replace; false when the file cannot be written, with the
// system's reason in error when given.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr);

} // namespace TextCodec
