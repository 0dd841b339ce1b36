/*
 * Reads the tag file's NAME=value lines and returns one UTF-8 Vorbis comment for each of the seven
 * known names that has a value, in the order of Mappings.
 */
#include "TagComments.h"

#include "ConvertError.h"
#include "vcl/core/Exception.h"
#include "vcl/core/StringList.h"

namespace {

struct NameMapping {
    const char* tagName;
    const char* commentName;
};

// Only YEAR is renamed, to DATE; every other name passes through unchanged.
constexpr NameMapping Mappings[] = {
    {"TRACKNUMBER", "TRACKNUMBER"}, {"ARTIST", "ARTIST"}, {"ALBUM", "ALBUM"}, {"GENRE", "GENRE"},
    {"YEAR", "DATE"}, {"TITLE", "TITLE"}, {"COMMENT", "COMMENT"},
};

} // namespace

std::vector<VorbisComment> ReadTagComments(const QString& path)
{
    TStringList lines;
    try {
        lines.LoadFromFile(path);
    } catch (const Exception&) {
        // Any library Exception from loading becomes OGG_TAG_UNREADABLE.
        throw ConvertError{OGG_TAG_UNREADABLE};
    }
    std::vector<VorbisComment> comments;
    for (const NameMapping& mapping : Mappings) {
        const QString value = lines.Values(QString::fromLatin1(mapping.tagName));
        // A missing line and an empty value both yield no comment.
        if (!value.isEmpty())
            comments.push_back({mapping.commentName, value.toUtf8()});
    }
    return comments;
}
