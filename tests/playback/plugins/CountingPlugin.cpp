// A player plug-in that plays nothing and counts the calls it gets, for the host's tests. Built
// once whole and once without _Refresh, _OutputText and _Description (WITHOUT_REFRESH). The
// test reaches its state through the extra exports at the end.

#include "playback/PlayerPlugin.h"

#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

std::mutex g_mutex;
std::map<std::string, int> g_calls;
std::string g_description = "Counting Player";
std::string g_fileName;
std::string g_failing;
PlayerNotifyCallback g_notify = nullptr;
void* g_context = nullptr;
int32_t g_mode = 0;

// Counts the call and raises when the test asked this export to fail.
void Called(const char* name)
{
    const std::lock_guard lock(g_mutex);
    ++g_calls[name];
    if (g_failing == name)
        throw std::runtime_error(std::string(name) + " failed");
}

} // namespace

extern "C" {

void _InitPlayer(void* application, void* screen, uint64_t display, uint64_t displayAgain,
                 PlayerNotifyCallback notify, void* context)
{
    Called("_InitPlayer");
    if (application || screen || display != displayAgain)
        throw std::runtime_error("unexpected arguments");
    g_notify = notify;
    g_context = context;
}

void _DeinitPlayer(void) { Called("_DeinitPlayer"); }

void _Open(const char* path, PlayerFileInfo* info)
{
    Called("_Open");
    g_fileName = path;
    info->opened = 1;
    info->audio_only = 0;
    info->video_width = 320;
    info->video_height = 240;
    std::strncpy(info->error_text, "no error at all", sizeof info->error_text - 1);
    g_mode = 1;
}

int32_t _Play(void) { Called("_Play"); g_mode = 2; return 0; }
int32_t _Pause(void) { Called("_Pause"); g_mode = 5; return 0; }
int32_t _Resume(void) { Called("_Resume"); g_mode = 2; return 0; }
int32_t _Stop(void) { Called("_Stop"); g_mode = 1; return 0; }
int32_t _Close(void) { Called("_Close"); g_mode = 0; return 0; }
int32_t _GetLength(void) { Called("_GetLength"); return 4321; }
int32_t _GetPosition(void) { Called("_GetPosition"); return 1234; }
int32_t _GetMode(void) { Called("_GetMode"); return g_mode; }
void _SetPosition(int32_t) { Called("_SetPosition"); }
const char* _GetFileName(void) { Called("_GetFileName"); return g_fileName.c_str(); }
void _SetFullScreen(uint8_t) { Called("_SetFullScreen"); }
uint8_t _HasVideo(void) { Called("_HasVideo"); return 1; }
int32_t _GetVideoWidth(void) { Called("_GetVideoWidth"); return 320; }
int32_t _GetVideoHeight(void) { Called("_GetVideoHeight"); return 240; }

#ifndef WITHOUT_REFRESH
void _Refresh(void) { Called("_Refresh"); }
void _OutputText(int32_t, int32_t, const char*) { Called("_OutputText"); }

int32_t _Description(char* buffer)
{
    Called("_Description");
    std::memcpy(buffer, g_description.data(), std::min<size_t>(g_description.size(), 128));
    return 0;
}
#endif

// For the tests.
__attribute__((visibility("default"))) int counting_calls(const char* name)
{
    const std::lock_guard lock(g_mutex);
    return g_calls[name];
}

__attribute__((visibility("default"))) void counting_reset(void)
{
    const std::lock_guard lock(g_mutex);
    g_calls.clear();
    g_failing.clear();
    g_description = "Counting Player";
}

__attribute__((visibility("default"))) void counting_fail(const char* name)
{
    const std::lock_guard lock(g_mutex);
    g_failing = name;
}

// The description as raw bytes, which may hold zeros or fill the whole buffer.
__attribute__((visibility("default"))) void counting_set_description(const char* bytes, int size)
{
    const std::lock_guard lock(g_mutex);
    g_description.assign(bytes, static_cast<size_t>(size));
}

// Calls the host's notification from a thread of the plug-in's own, as a player does at the
// end of a file, and waits for that thread.
__attribute__((visibility("default"))) void counting_notify_from_thread(void)
{
    std::thread([] {
        if (g_notify)
            g_notify(g_context);
    }).join();
}

} // extern "C"
