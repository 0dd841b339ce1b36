#pragma once
// What a player back end says of a file it opened. The caller of Open owns it.

#include <QString>
#include <QtGlobal>

struct TMMFileInfo {
    qint32 Reserved = 0;     // not read by the host
    bool AudioOnly = true;   // false when the file has a video stream
    QString FileName;        // the path given to Open
    bool Opened = false;     // the file was opened and can be played
    QString ErrorMessage;    // why, when Opened is false
    qint32 VideoWidth = 0;   // native size of the picture; 0 for audio
    qint32 VideoHeight = 0;
};
