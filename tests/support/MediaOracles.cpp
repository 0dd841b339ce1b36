/*
 * Runs external tools through RunPython and RunTool. A non-zero exit fails the test, but the
 * output is still parsed. The results become name-to-value maps: NameValueLines splits
 * "name=value" lines, and mediainfo's JSON tracks are flattened into "Type.Field" keys.
 */
#include "support/MediaOracles.h"

#include "support/ExternalTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

ToolValues NameValueLines(const QString& output)
{
    ToolValues values;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        // Splits at the first "=", so "a=b=c" maps a to "b=c". A line with no "=" or an empty name
        // is skipped, and a repeated name keeps its last value.
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

} // namespace

ToolValues PythonValues(const QString& script, const QStringList& arguments)
{
    // The two prefixed lines switch the script's stdout to UTF-8 before the caller's script runs.
    const ToolRun run = RunPython(QStringLiteral("import sys\nsys.stdout.reconfigure(encoding='utf-8')\n") + script,
                                  arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return NameValueLines(run.output);
}

ToolValues FfprobeValues(const QString& path)
{
    const ToolRun run = RunTool(QStringLiteral("ffprobe"),
        {"-v", "error", "-count_frames", "-select_streams", "a:0", "-show_entries",
         "stream=codec_name,sample_rate,channels,bit_rate,nb_read_frames:format=duration:format_tags",
         "-of", "default=noprint_wrappers=1", path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return NameValueLines(run.output);
}

ToolValues MediainfoValues(const QString& path)
{
    const ToolRun run = RunTool(QStringLiteral("mediainfo"), {"--Output=JSON", path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ToolValues values;
    // If "media" or "track" is missing, the array is empty and the map comes back empty.
    const QJsonArray tracks = QJsonDocument::fromJson(run.output.toUtf8())["media"]["track"].toArray();
    for (const QJsonValue& track : tracks) {
        const QJsonObject fields = track.toObject();
        const QString kind = fields["@type"].toString();
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            // Only string fields are kept. If two tracks share a type, the later one overwrites
            // equal keys.
            if (field.value().isString())
                values.insert(kind + u'.' + field.key(), field.value().toString());
        }
    }
    return values;
}

QString OgginfoText(const QString& path)
{
    const ToolRun run = RunTool(QStringLiteral("ogginfo"), {path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return run.output;
}
