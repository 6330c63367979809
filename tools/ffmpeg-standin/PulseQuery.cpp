/*
 * Takes one snapshot of the PulseAudio server's sources, default source and default sink's monitor
 * within a time limit. query connects a context on a main loop of its own; on the first READY,
 * onContextState asks for the server info and the source list, and onServerInfo adds a request for
 * the default sink. Each request sent adds one to pending and its final callback takes one away.
 * The wait ends when all answers are in, on any failure, or at the deadline, and a failure or
 * timeout gives no snapshot rather than a partial one.
 */
#include "PulseQuery.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

struct QueryState
{
    SoundServerSnapshot snapshot;
    std::string defaultSink;
    int pending = 0; // introspection requests not yet answered
    bool failed = false;
    bool started = false;
};

void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *state = static_cast<QueryState *>(userdata);
    // The list ended in an error: the request counts as answered, but the whole query fails.
    if (eol < 0) {
        state->failed = true;
        --state->pending;
        return;
    }
    if (eol > 0) {
        --state->pending;
        return;
    }
    SoundServerSnapshot::Source source;
    source.name = info->name ? info->name : "";
    // A source without a description is listed under its own name.
    source.description = info->description ? info->description : source.name;
    source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    state->snapshot.sources.push_back(source);
}

void onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *state = static_cast<QueryState *>(userdata);
    if (eol != 0) {
        // eol < 0: there is no sink of the default's name, which is not a failure
        // of the server: the listing then has no system-sound device.
        --state->pending;
        return;
    }
    if (info->monitor_source_name)
        state->snapshot.defaultSinkMonitor = info->monitor_source_name;
}

void onServerInfo(pa_context *context, const pa_server_info *info, void *userdata)
{
    auto *state = static_cast<QueryState *>(userdata);
    // Counted as answered on entry, before the sink request it may add, so pending never drops to
    // zero in between. For example: after READY, pending is 2; the server info makes it 1 and the
    // sink request 2; the end of the source list and the sink answer bring it to 0.
    --state->pending;
    if (!info) {
        state->failed = true;
        return;
    }
    if (info->default_source_name)
        state->snapshot.defaultSource = info->default_source_name;
    // pipewire-pulse names itself "PulseAudio (on PipeWire x.y.z)".
    state->snapshot.pipeWire =
        info->server_name && std::string(info->server_name).find("PipeWire") != std::string::npos;
    if (info->default_sink_name && *info->default_sink_name) {
        pa_operation *operation =
            pa_context_get_sink_info_by_name(context, info->default_sink_name, onSinkInfo, state);
        if (operation) {
            ++state->pending;
            pa_operation_unref(operation);
        }
    }
}

void onContextState(pa_context *context, void *userdata)
{
    auto *state = static_cast<QueryState *>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // The requests are sent only on the first READY.
        if (state->started)
            return;
        state->started = true;
        pa_operation *operation = pa_context_get_server_info(context, onServerInfo, state);
        if (operation) {
            ++state->pending;
            pa_operation_unref(operation);
        } else {
            // A request that could not be sent fails the query; the other is still sent, but the
            // wait stops on the failure.
            state->failed = true;
        }
        operation = pa_context_get_source_info_list(context, onSourceInfo, state);
        if (operation) {
            ++state->pending;
            pa_operation_unref(operation);
        } else {
            state->failed = true;
        }
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        state->failed = true;
        break;
    default:
        break;
    }
}

// These deleters let unique_ptr free the loop, and disconnect and release the context, on every
// early return.
struct MainloopDeleter
{
    void operator()(pa_mainloop *mainloop) const { pa_mainloop_free(mainloop); }
};

struct ContextDeleter
{
    void operator()(pa_context *context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

} // namespace

std::optional<SoundServerSnapshot> PulseQuery::query(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Declared first so that it outlives the context, whose disconnect still
    // reports to the state callback.
    QueryState state;

    std::unique_ptr<pa_mainloop, MainloopDeleter> mainloop(pa_mainloop_new());
    if (!mainloop)
        return std::nullopt;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "ffmpeg.exe");
    std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new_with_proplist(pa_mainloop_get_api(mainloop.get()), "ffmpeg.exe", properties));
    pa_proplist_free(properties);
    if (!context)
        return std::nullopt;

    pa_context_set_state_callback(context.get(), onContextState, &state);
    // With NOAUTOSPAWN no server is started when none runs, and connecting fails instead.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;

    // Each pass polls for at most the time left, in microseconds; for example, a 500 ms limit
    // allows at most 500000 µs in total across all passes.
    while (!state.failed && !(state.started && state.pending == 0)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        if (pa_mainloop_prepare(mainloop.get(), static_cast<int>(left)) < 0 ||
            pa_mainloop_poll(mainloop.get()) < 0 || pa_mainloop_dispatch(mainloop.get()) < 0)
            return std::nullopt;
    }
    if (state.failed)
        return std::nullopt;
    return state.snapshot;
}
