#include "ArgumentRewriter.h"

#include "DshowText.h"

#include <string>

namespace {

bool isTrue(const std::string &value)
{
    return value == "true" || value == "1";
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The pulse input's sound as it comes by default (48 kHz, two channels of 16
// bits): the bytes of one frame and of one millisecond.
constexpr long kPulseFrameBytes = 2 * 2;
constexpr long kPulseBytesPerMs = 48 * kPulseFrameBytes;

// The bytes of ms milliseconds of the pulse input's sound, as text; empty
// when ms is not a whole number of milliseconds above zero.
std::string fragmentBytes(const std::string &ms)
{
    if (ms.empty() || ms.size() > 6 || ms.find_first_not_of("0123456789") != std::string::npos)
        return std::string();
    const long value = std::stol(ms);
    return value > 0 ? std::to_string(value * kPulseBytesPerMs) : std::string();
}

} // namespace

ArgumentRewriter::Result ArgumentRewriter::rewrite(const std::vector<std::string> &arguments,
                                                   const Resolver &resolve)
{
    Result result;
    const std::size_t count = arguments.size();

    // A device listing: "-list_devices true" together with DirectShow input.
    bool listDevices = false;
    bool anyDshow = false;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (arguments[i] == "-list_devices" && isTrue(arguments[i + 1]))
            listDevices = true;
        if (arguments[i] == "-f" && arguments[i + 1] == "dshow")
            anyDshow = true;
    }
    if (!anyDshow) {
        result.arguments = arguments;
        return result;
    }
    if (listDevices) {
        result.mode = Mode::ListDevices;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            if (arguments[i] == "-i")
                result.listInput = arguments[i + 1];
        }
        return result;
    }

    // Input options apply to the next "-i": "-f dshow" marks the next input
    // as a DirectShow device.
    result.mode = Mode::Capture;
    bool dshowPending = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string &argument = arguments[i];
        if (argument == "-f" && i + 1 < count && arguments[i + 1] == "dshow") {
            result.arguments.emplace_back("-f");
            result.arguments.emplace_back("pulse");
            dshowPending = true;
            ++i;
            continue;
        }
        if (argument == "-f" && i + 1 < count) {
            // Another input format for the next input, or the output's format.
            result.arguments.push_back(argument);
            result.arguments.push_back(arguments[i + 1]);
            dshowPending = false;
            ++i;
            continue;
        }
        if (argument == "-audio_buffer_size" && i + 1 < count && dshowPending &&
            !fragmentBytes(arguments[i + 1]).empty()) {
            // The device's buffer in ms: the pulse input's fragments of as many ms.
            result.arguments.emplace_back("-fragment_size");
            result.arguments.push_back(fragmentBytes(arguments[i + 1]));
            ++i;
            continue;
        }
        if (argument == "-i" && i + 1 < count && dshowPending) {
            const std::string &device = arguments[i + 1];
            const std::string audio = "audio=";
            if (!startsWith(device, audio) || device.size() == audio.size()) {
                result.mode = Mode::Failed;
                result.arguments.clear();
                result.inputs.clear();
                result.errorLines = {std::string(kDshowLinePrefix) + "Malformed dshow input string.",
                                     device + ": I/O error"};
                return result;
            }
            const std::string name = device.substr(audio.size());
            const std::optional<std::string> source = resolve(name);
            if (!source) {
                result.mode = Mode::Failed;
                result.arguments.clear();
                result.inputs.clear();
                result.errorLines = {std::string(kDshowLinePrefix) +
                                         "Could not find audio only device with name [" + name +
                                         "] among source devices of type audio.",
                                     device + ": I/O error"};
                return result;
            }
            result.arguments.emplace_back("-i");
            result.arguments.push_back(*source);
            result.inputs.push_back({name, *source});
            dshowPending = false;
            ++i;
            continue;
        }
        result.arguments.push_back(argument);
    }
    // The output path comes last. Left to itself, ffmpeg holds the whole MP3
    // back until the capture ends, so a capture that is killed (or crashes)
    // leaves an empty file; writing every packet at once keeps what was
    // recorded so far. The file's content is the same either way.
    if (!result.arguments.empty()) {
        result.arguments.insert(result.arguments.end() - 1, {"-flush_packets", "1"});
    }
    return result;
}

void ArgumentRewriter::raiseFragments(std::vector<std::string> &arguments, long frames)
{
    const std::string least = std::to_string(frames * kPulseFrameBytes);
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string &value = arguments[i + 1];
        if (arguments[i] != "-fragment_size" || value.empty() ||
            value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9)
            continue;
        if (std::stol(value) < frames * kPulseFrameBytes)
            arguments[i + 1] = least;
    }
}
