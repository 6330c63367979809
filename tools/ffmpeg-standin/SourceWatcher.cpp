/*
 * Watches, on a PulseAudio context of its own, the sources a capture records from and the
 * capture's recording streams, and feeds what the server reports into a SourceGuard. Once ready,
 * it subscribes to source and source-output events, asks for each watched source by name, and
 * lists the streams that already exist. The capture's streams are told apart by its process id. A
 * stream the guard wants back is moved back, and judge calls onLost once, the first time the guard
 * names a lost device. cutStreams then kills those streams on the server.
 */
#include "SourceWatcher.h"

#include <utility>

static_assert(SourceGuard::kNoSource == PA_INVALID_INDEX, "the guard's no-source index is the server's");

namespace {

// Limits how many failed move-backs lead to asking for the stream again, so a stream that can
// never return does not loop.
constexpr int MaxFailedMoves = 20;

void forget(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

// The pid is kept as decimal text because it is compared with the stream's process-id property,
// which is a string.
SourceWatcher::SourceWatcher(pa_mainloop_api *api, pid_t capturePid, SourceGuard &guard,
                             std::function<void()> onLost)
    : m_api(api), m_pid(std::to_string(capturePid)), m_guard(guard), m_onLost(std::move(onLost))
{
}

SourceWatcher::~SourceWatcher()
{
    if (m_context) {
        // Callbacks are cleared before disconnecting, so none reaches this object while it is
        // being destroyed.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
}

bool SourceWatcher::start()
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "ffmpeg.exe");
    m_context = pa_context_new_with_proplist(m_api, "ffmpeg.exe", properties);
    pa_proplist_free(properties);
    if (!m_context)
        return false;
    pa_context_set_state_callback(m_context, onState, this);
    return pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

void SourceWatcher::cutStreams()
{
    // Streams can be killed only on a ready context; before READY none is known.
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return;
    for (std::uint32_t stream : m_streams)
        forget(pa_context_kill_source_output(m_context, stream, nullptr, nullptr));
}

void SourceWatcher::onState(pa_context *context, void *userdata)
{
    // A server that fails or goes away ends the capture by itself; there is
    // nothing left to watch then.
    if (pa_context_get_state(context) == PA_CONTEXT_READY)
        static_cast<SourceWatcher *>(userdata)->ready();
}

void SourceWatcher::ready()
{
    // Subscribed first, then asked: a change between the two is seen either way.
    pa_context_set_subscribe_callback(m_context, onEvent, this);
    forget(pa_context_subscribe(
        m_context,
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT),
        nullptr, nullptr));
    // Each by-name request gets a record holding the source name, because the answer's callback
    // gets only that record as userdata.
    for (const auto &watched : m_guard.watched()) {
        m_requests.push_back({this, watched.source});
        forget(pa_context_get_source_info_by_name(m_context, watched.source.c_str(), onSource,
                                                  &m_requests.back()));
    }
    forget(pa_context_get_source_output_info_list(m_context, onStream, this));
}

void SourceWatcher::onEvent(pa_context *, pa_subscription_event_type_t type, std::uint32_t index,
                            void *userdata)
{
    auto *self = static_cast<SourceWatcher *>(userdata);
    const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // Only source removals matter here; any new or changed stream is asked for again, since the
    // event carries only its index.
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        self->m_guard.sourceRemoved(index);
        self->judge();
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT && kind != PA_SUBSCRIPTION_EVENT_REMOVE) {
        self->askStream(index);
    }
}

void SourceWatcher::askStream(std::uint32_t index)
{
    forget(pa_context_get_source_output_info(m_context, index, onStream, this));
}

void SourceWatcher::onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *request = static_cast<SourceRequest *>(userdata);
    if (eol < 0) {
        // No source of that name (any more).
        request->watcher->m_guard.sourceMissing(request->source);
    } else if (eol == 0 && info) {
        request->watcher->m_guard.sourceFound(request->source, info->index);
    }
    request->watcher->judge();
}

void SourceWatcher::onStream(pa_context *, const pa_source_output_info *info, int eol, void *userdata)
{
    auto *self = static_cast<SourceWatcher *>(userdata);
    // The end marker and errors carry no stream.
    if (eol != 0 || !info)
        return;
    const char *pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // Streams of other processes are skipped: the stream's process-id property must equal the
    // capture's pid.
    if (!pid || self->m_pid != pid)
        return;
    bool known = false;
    for (std::uint32_t stream : self->m_streams)
        known = known || stream == info->index;
    if (!known)
        self->m_streams.push_back(info->index);
    const std::optional<std::uint32_t> back = self->m_guard.streamOn(info->index, info->source);
    // Once a loss has been reported, no stream is moved back, because the capture is being ended.
    if (back && !self->m_reported) {
        self->m_moves.push_back({self, info->index, *back});
        forget(pa_context_move_source_output_by_index(self->m_context, info->index, *back, onMovedBack,
                                                      &self->m_moves.back()));
    }
    self->judge();
}

void SourceWatcher::onMovedBack(pa_context *, int success, void *userdata)
{
    auto *request = static_cast<MoveRequest *>(userdata);
    SourceWatcher *self = request->watcher;
    if (!success) {
        // The stream could not go back: its source may be going away, or the
        // stream was between two sources. The server is asked whether the
        // watched sources are still there, then where the stream is now
        // (answers come in order): a stream still away is sent back again.
        for (const auto &watched : self->m_guard.watched()) {
            self->m_requests.push_back({self, watched.source});
            forget(pa_context_get_source_info_by_name(self->m_context, watched.source.c_str(), onSource,
                                                      &self->m_requests.back()));
        }
        // The count covers failures on all streams; from the 21st on, only the sources are asked
        // again, so no further move-back follows.
        if (++self->m_failedMoves <= MaxFailedMoves)
            self->askStream(request->stream);
    }
    self->judge();
}

// onLost runs at most once: on the first judge after the guard names a lost device.
void SourceWatcher::judge()
{
    if (m_reported || !m_guard.lostDevice())
        return;
    m_reported = true;
    m_onLost();
}
