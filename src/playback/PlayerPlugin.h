/*
 * The interface of a player plug-in: a shared library Players/<name>.so that exports these
 * twenty functions with C linkage. The host calls them on its GUI thread only. Texts are UTF-8
 * and zero-terminated, booleans one byte (0 false), integers 32-bit, times in milliseconds,
 * modes 0 not ready, 1 stopped, 2 playing, 3 recording, 4 seeking, 5 paused, 6 open.
 *
 * The notification handed to _InitPlayer must be called when the open file ends by itself; it
 * may be called from any thread of the plug-in, and the host delivers it on its GUI thread.
 */
#ifndef POLLWICK_PLAYER_PLUGIN_H
#define POLLWICK_PLAYER_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What _Open says of a file. The host zero-fills it before the call. */
typedef struct PlayerFileInfo {
    uint8_t opened;          /* the file can be played */
    uint8_t audio_only;      /* the file has no video stream */
    int32_t video_width;     /* native size of the picture, 0 for audio */
    int32_t video_height;
    char error_text[256];    /* why, when opened is 0 */
} PlayerFileInfo;

typedef void (*PlayerNotifyCallback)(void* context);

/* application and screen are always null; display is the X11 id of the window for the picture
 * (0 for none), passed twice. */
void _InitPlayer(void* application, void* screen, uint64_t display, uint64_t display_again,
                 PlayerNotifyCallback notify, void* notify_context);
void _DeinitPlayer(void);
void _Open(const char* path, PlayerFileInfo* info);
int32_t _Play(void);
int32_t _Pause(void);
int32_t _Resume(void);
int32_t _Stop(void);
int32_t _Close(void);
int32_t _GetLength(void);
int32_t _GetPosition(void);
int32_t _GetMode(void);
void _SetPosition(int32_t milliseconds);
/* Valid until the next call into the plug-in; the host copies it. */
const char* _GetFileName(void);
void _SetFullScreen(uint8_t on);
uint8_t _HasVideo(void);
int32_t _GetVideoWidth(void);
int32_t _GetVideoHeight(void);
void _Refresh(void);
void _OutputText(int32_t x, int32_t y, const char* text);
/* Writes the plug-in's name, zero-terminated, into a zero-filled buffer of 128 bytes. */
int32_t _Description(char* buffer);

#ifdef __cplusplus
}
#endif

#endif
