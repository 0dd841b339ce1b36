#pragma once
// The tag text file the ripper writes beside each WAV file, as Vorbis comments.

#include <QByteArray>
#include <QString>
#include <vector>

struct VorbisComment {
    QByteArray name;
    QByteArray value; // UTF-8
};

// The seven NAME=value lines, named as Ogg readers expect them (YEAR becomes DATE); empty
// values are left out. Raises ConvertError when the file cannot be read.
std::vector<VorbisComment> ReadTagComments(const QString& path);
