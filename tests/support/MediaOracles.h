#pragma once
// What Debian's media tools (python3-mutagen, ffprobe, mediainfo, ogginfo) say of a file, as
// NAME=value maps, so tests compare our readers with independent judges.

#include <QMap>
#include <QString>
#include <QStringList>

using ToolValues = QMap<QString, QString>;

// Runs a Python script under Debian's interpreter (UTF-8 output) and collects its
// "name=value" lines.
ToolValues PythonValues(const QString& script, const QStringList& arguments);
// ffprobe's stream and format entries of the first audio stream, frames counted; tags as
// "TAG:name".
ToolValues FfprobeValues(const QString& path);
// mediainfo's JSON fields as "General.Name" and "Audio.Name".
ToolValues MediainfoValues(const QString& path);
// ogginfo's output, whole.
QString OgginfoText(const QString& path);
