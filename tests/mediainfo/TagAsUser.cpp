// Writes an ID3v2 tag with the given title to an MP3 file, so that a test can run the save as
// another user: exit code 0 when the tag was saved.

#include "mediainfo/Id3v2.h"

#include <QString>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    TID3v2 tag;
    tag.SetTitle(QString::fromLocal8Bit(argv[2]));
    return tag.SaveToFile(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
