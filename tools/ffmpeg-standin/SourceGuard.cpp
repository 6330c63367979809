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

void SourceGuard::sourceFound(const std::string &source, std::uint32_t index)
{
    for (auto &entry : m_entries) {
        if (entry.watched.source == source)
            entry.index = index;
    }
}

void SourceGuard::sourceMissing(const std::string &source)
{
    for (const auto &entry : m_entries) {
        if (entry.watched.source == source)
            lose(entry.watched.device);
    }
}

void SourceGuard::sourceRemoved(std::uint32_t index)
{
    if (const Entry *entry = entryOf(index))
        lose(entry->watched.device);
}

void SourceGuard::streamOn(std::uint32_t stream, std::uint32_t source)
{
    const Stream *known = nullptr;
    for (const auto &s : m_streams) {
        if (s.index == stream)
            known = &s;
    }
    if (!known) {
        if (source == kNoSource)
            return; // not linked yet: nothing to judge
        m_streams.push_back({stream, source});
        known = &m_streams.back();
    }
    const Entry *started = entryOf(known->firstSource);
    const std::string device =
        started ? started->watched.device : (m_watched.empty() ? std::string() : m_watched.front().device);
    if (source != known->firstSource) {
        lose(device); // moved
        return;
    }
    // A stream on a source the capture never named, once every watched
    // source's index is known.
    for (const auto &entry : m_entries) {
        if (!entry.index)
            return;
    }
    if (!entryOf(source))
        lose(device);
}
