#pragma once
// Media files for the back-end tests, made once per test program by the real tools (sox, lame,
// oggenc, ffmpeg) in a temporary folder, with the files that must not play beside them.

#include <QString>

struct PlaybackFixtures {
    QString wav;      // 1.2 s, 16-bit stereo 44.1 kHz
    QString mp3;      // the WAV by lame
    QString coverMp3; // the MP3 with a picture attached as cover art
    QString ogg;      // the WAV by oggenc
    QString mpg;      // 1.2 s of ffmpeg's test picture, 320x240, with sound
    // Files that end as soon as they are loaded.
    QString tinyWav;   // 20 ms
    QString emptyWav;  // a header and no samples
    QString brokenMp3; // the MP3's first 3,000 bytes, then 200 KB of random bytes
    QString textMp3;  // a text file named .mp3
    QString missing;  // a path with nothing there
    QString folder;
    QString fifo;
    QString device;   // /dev/null
};

// Made at the first call; the folder lives until the program ends.
const PlaybackFixtures& Fixtures();
