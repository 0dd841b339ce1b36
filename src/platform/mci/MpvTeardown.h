#pragma once
// libmpv's teardown with a deadline: mpv_terminate_destroy waits for libmpv's core, and the core
// waits as long as a sound server that stopped answering does. Any thread.

struct mpv_handle;

// How long a teardown is waited for before it goes on by itself.
inline constexpr int MpvTeardownDeadlineMs = 2000;

// Destroys handle on a thread of its own and waits for that at most MpvTeardownDeadlineMs.
void TerminateMpv(mpv_handle* handle);
// The program's exit status, status; while a teardown is still under way the program ends at
// once with it instead, without its exit handlers, which would pull libmpv's code and data from
// under its threads. Call last in main.
int ExitStatusOnceMpvIsDown(int status);
