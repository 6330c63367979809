// "ffmpeg.exe" for a machine without DirectShow: accepts the command lines
// written for the Windows capture tool, maps DirectShow audio devices onto the
// PulseAudio sound server and runs Debian's real ffmpeg. A capture runs it as
// a child that shares this process's standard streams, watched so that it
// ends when its device goes away, as the Windows tool does; everything else
// (joins, other commands) becomes the real ffmpeg in this same process.

#include "ArgumentRewriter.h"
#include "AudioDeviceList.h"
#include "CaptureSupervisor.h"
#include "PulseQuery.h"
#include "RealFfmpeg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// How long the sound server may take to answer; the listing must end by itself.
constexpr int kServerTimeoutMs = 3000;

// PipeWire's default quantum: the graph's period in frames, unless a client
// asks for less.
constexpr long kPipeWireQuantumFrames = 1024;

// The sound server's devices; answered is false when the server could not be
// reached at all, which is not the same as a device that is missing.
// pipeWire (when given) tells whether the server is PipeWire's.
AudioDeviceList serverDevices(bool *answered, bool *pipeWire = nullptr)
{
    const std::optional<SoundServerSnapshot> snapshot = PulseQuery::query(kServerTimeoutMs);
    *answered = snapshot.has_value();
    if (pipeWire)
        *pipeWire = snapshot && snapshot->pipeWire;
    return snapshot ? AudioDeviceList(*snapshot) : AudioDeviceList();
}

// What the real tool's PulseAudio input says when no server answers.
void reportNoServer()
{
    std::fprintf(stderr, "[pulse @ standin] pa_context_connect() failed: Connection refused "
                         "(the sound server does not answer)\n");
}

int runRealFfmpeg(const ArgumentRewriter::Result &rewritten)
{
    const std::string program = RealFfmpeg::locate();
    if (program.empty()) {
        std::fprintf(stderr, "ffmpeg.exe: the real ffmpeg was not found (neither /usr/bin/ffmpeg nor "
                             "\"ffmpeg\" on PATH)\n");
        return 127;
    }
    if (rewritten.mode == ArgumentRewriter::Mode::Capture) {
        std::vector<std::string> words{"ffmpeg"};
        words.insert(words.end(), rewritten.arguments.begin(), rewritten.arguments.end());
        std::vector<SourceGuard::Watched> watched;
        for (const auto &input : rewritten.inputs)
            watched.push_back({input.device, input.source});
        return CaptureSupervisor::run(program, words, watched);
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("ffmpeg"));
    for (const auto &argument : rewritten.arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "ffmpeg.exe: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    std::optional<AudioDeviceList> devices; // asked for only when a device is named
    bool serverAnswered = true;
    bool pipeWire = false;
    const auto resolve = [&devices, &serverAnswered,
                          &pipeWire](const std::string &name) -> std::optional<std::string> {
        if (!devices)
            devices = serverDevices(&serverAnswered, &pipeWire);
        if (const AudioDeviceList::Device *device = devices->find(name))
            return device->source;
        return std::nullopt;
    };

    ArgumentRewriter::Result result = ArgumentRewriter::rewrite(arguments, resolve);
    // A record stream's fragment sets PipeWire's quantum, for the whole graph
    // and every stream in it: smaller than the default, every stream skips
    // on a busy machine. A DirectShow device's buffer touches no other program.
    if (pipeWire)
        ArgumentRewriter::raiseFragments(result.arguments, kPipeWireQuantumFrames);
    switch (result.mode) {
    case ArgumentRewriter::Mode::ListDevices: {
        const std::string text = serverDevices(&serverAnswered).listing(result.listInput);
        if (!serverAnswered)
            reportNoServer();
        std::fputs(text.c_str(), stderr);
        return 1; // the real tool ends a listing with "Immediate exit requested" and status 1
    }
    case ArgumentRewriter::Mode::Failed:
        // Without a server no device can be found: say why instead.
        if (!serverAnswered) {
            reportNoServer();
            return 1;
        }
        for (const auto &line : result.errorLines)
            std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    case ArgumentRewriter::Mode::PassThrough:
    case ArgumentRewriter::Mode::Capture:
        break;
    }
    return runRealFfmpeg(result);
}
