#pragma once

#include "SourceGuard.h"

#include <pulse/pulseaudio.h>

#include <functional>
#include <list>
#include <string>
#include <sys/types.h>
#include <vector>

// Watches the PulseAudio server for what a running capture reads: the
// sources it was given, and the recording streams of the capture's process
// (found by their process id). Tells the guard each fact, moves a stream
// that the server moved away back to its own source, and calls onLost once,
// when the guard first finds a source lost. Runs on the caller's main
// loop; never starts a server of its own.
class SourceWatcher
{
public:
    SourceWatcher(pa_mainloop_api *api, pid_t capturePid, SourceGuard &guard, std::function<void()> onLost);
    ~SourceWatcher();
    SourceWatcher(const SourceWatcher &) = delete;
    SourceWatcher &operator=(const SourceWatcher &) = delete;

    // Starts connecting. False when that fails at once; nothing is watched then.
    bool start();

    // Ends the capture's recording streams on the server, so that no sound of
    // another source reaches the capture any more.
    void cutStreams();

private:
    struct SourceRequest
    {
        SourceWatcher *watcher;
        std::string source;
    };

    static void onState(pa_context *context, void *userdata);
    static void onEvent(pa_context *context, pa_subscription_event_type_t type, std::uint32_t index,
                        void *userdata);
    static void onSource(pa_context *context, const pa_source_info *info, int eol, void *userdata);
    static void onStream(pa_context *context, const pa_source_output_info *info, int eol, void *userdata);
    static void onMovedBack(pa_context *context, int success, void *userdata);

    void ready();
    void askStream(std::uint32_t index);
    void judge();

    pa_mainloop_api *m_api;
    pa_context *m_context = nullptr;
    std::string m_pid;
    SourceGuard &m_guard;
    std::function<void()> m_onLost;
    bool m_reported = false;
    struct MoveRequest
    {
        SourceWatcher *watcher;
        std::uint32_t stream;
        std::uint32_t source;
    };
    // Moves back that failed; past a few the stream is left where it is.
    int m_failedMoves = 0;

    std::list<SourceRequest> m_requests; // stable addresses for the callbacks
    std::list<MoveRequest> m_moves;
    std::vector<std::uint32_t> m_streams; // the capture's recording streams
};
