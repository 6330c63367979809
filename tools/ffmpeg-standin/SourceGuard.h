#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Decides when a capture has lost a sound server source it was started on.
// On Windows the capture tool ends when its device goes away; the sound
// server here instead moves the recording stream to another source and the
// capture would go on with whatever that one hears. So a source is lost when
// it goes away or when it is not there at all. A stream of the capture found
// on another source than the one it started on (the server moved it, say
// because the default input changed) goes back to its own source while that
// one is there: the capture keeps its device.
// It only keeps the facts it is told; asking the server is the caller's part.
class SourceGuard
{
public:
    struct Watched
    {
        std::string device; // the DirectShow name the capture was given
        std::string source; // the sound server's source name
    };

    explicit SourceGuard(std::vector<Watched> watched);

    const std::vector<Watched> &watched() const { return m_watched; }

    // The server's answers about a watched source, asked for by name.
    void sourceFound(const std::string &source, std::uint32_t index);
    void sourceMissing(const std::string &source);
    // A source (any) went away.
    void sourceRemoved(std::uint32_t index);
    // A stream's source index while it is on none (PulseAudio's invalid index).
    static constexpr std::uint32_t kNoSource = 0xffffffffu;

    // A recording stream of the capture reads from the given source: when it
    // first appears, and after every change. A new stream may be reported on
    // kNoSource until the server has linked it to one (PipeWire's PulseAudio
    // server does so); its first source is the first real one. A stream that
    // had a source and is then on none is being moved (that server shows a
    // move so): it is judged by the source it comes to.
    // Returns the source the stream has to be moved back to, when it was
    // moved away from a watched source that is still there.
    std::optional<std::uint32_t> streamOn(std::uint32_t stream, std::uint32_t source);

    // The device whose source was lost; no value while all are in place.
    const std::optional<std::string> &lostDevice() const { return m_lostDevice; }

private:
    struct Entry
    {
        Watched watched;
        std::optional<std::uint32_t> index; // known once the server answered
        bool gone = false;
    };
    struct Stream
    {
        std::uint32_t index;
        std::uint32_t firstSource;
    };

    void lose(const std::string &device);
    const Entry *entryOf(std::uint32_t sourceIndex) const;
    Entry *entryOf(std::uint32_t sourceIndex);

    std::vector<Watched> m_watched;
    std::vector<Entry> m_entries;
    std::vector<Stream> m_streams;
    std::optional<std::string> m_lostDevice;
};
