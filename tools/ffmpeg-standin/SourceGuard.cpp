#include "SourceGuard.h"

#include <utility>

SourceGuard::SourceGuard(std::vector<Watched> watched) : m_watched(std::move(watched))
{
    for (const auto &w : m_watched)
        m_entries.push_back({w, std::nullopt});
}

void SourceGuard::lose(const std::string &device)
{
    // The first loss is the one to report.
    if (!m_lostDevice)
        m_lostDevice = device;
}

const SourceGuard::Entry *SourceGuard::entryOf(std::uint32_t sourceIndex) const
{
    for (const auto &entry : m_entries) {
        if (entry.index && *entry.index == sourceIndex)
            return &entry;
    }
    return nullptr;
}

SourceGuard::Entry *SourceGuard::entryOf(std::uint32_t sourceIndex)
{
    for (auto &entry : m_entries) {
        if (entry.index && *entry.index == sourceIndex)
            return &entry;
    }
    return nullptr;
}

void SourceGuard::sourceFound(const std::string &source, std::uint32_t index)
{
    for (auto &entry : m_entries) {
        if (entry.watched.source == source)
            entry.index = index;
    }
}

void SourceGuard::sourceMissing(const std::string &source)
{
    for (auto &entry : m_entries) {
        if (entry.watched.source == source) {
            entry.gone = true;
            lose(entry.watched.device);
        }
    }
}

void SourceGuard::sourceRemoved(std::uint32_t index)
{
    if (Entry *entry = entryOf(index)) {
        entry->gone = true;
        lose(entry->watched.device);
    }
}

std::optional<std::uint32_t> SourceGuard::streamOn(std::uint32_t stream, std::uint32_t source)
{
    const Stream *known = nullptr;
    for (const auto &s : m_streams) {
        if (s.index == stream)
            known = &s;
    }
    if (!known) {
        if (source == kNoSource)
            return std::nullopt; // not linked yet: nothing to judge
        m_streams.push_back({stream, source});
        known = &m_streams.back();
    }
    const Entry *started = entryOf(known->firstSource);
    const std::string device =
        started ? started->watched.device : (m_watched.empty() ? std::string() : m_watched.front().device);
    if (source == kNoSource) {
        // Between two sources: PipeWire's server shows a stream that it is
        // moving on none for a moment. Only the source's own removal (told
        // apart) means it is lost.
        return std::nullopt;
    }
    if (source != known->firstSource) {
        // Moved: back to its own source while that one is there.
        if (started && !started->gone && !m_lostDevice)
            return known->firstSource;
        lose(device);
        return std::nullopt;
    }
    // A stream on a source the capture never named, once every watched
    // source's index is known.
    for (const auto &entry : m_entries) {
        if (!entry.index)
            return std::nullopt;
    }
    if (!entryOf(source))
        lose(device);
    return std::nullopt;
}
