#pragma once
// Debian's audio tools as independent judges of what the encoders write: run a tool, make a
// test tone with sox, measure a file with sox and soxi.

#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs program without a shell and waits for it (a minute at most).
ToolRun RunTool(const QString& program, const QStringList& arguments);
// Runs a Python script with Debian's own interpreter, which sees python3-mutagen.
ToolRun RunPython(const QString& script, const QStringList& arguments);
// A 16-bit stereo WAV by sox: silence in the left channel, a 1 kHz tone in the right.
void MakeRightToneWav(const QString& path, double seconds, int rate);
// The RMS amplitude (0 to 1) of one channel (1 = left) as sox measures it.
double ChannelRms(const QString& path, int channel);
// What soxi reports for one of its single-value options ("-s", "-r", "-c", "-D").
QString Soxi(const QString& path, const QString& option);
// The entries of a ZIP archive as Python's zipfile reads them, each "name sha256-of-bytes",
// after zipfile checked every entry's CRC; one "error ..." line when the archive is unreadable.
QStringList ZipEntries(const QString& archive);
// The SHA-256 of a file's bytes in hexadecimal, as ZipEntries writes it.
QString FileSha256(const QString& path);
