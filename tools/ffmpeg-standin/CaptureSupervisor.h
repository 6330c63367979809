#pragma once

#include "SourceGuard.h"

#include <string>
#include <vector>

// Runs the real ffmpeg for a capture as a child process and stays beside it,
// watching the sources it records. The child shares standard input, output
// and error, so "q" reaches it directly; a terminate, interrupt or hang-up
// request to this process is passed on to it; the child is asked to
// terminate when this process dies, however it dies. When a watched source
// goes away (or the server moves the capture elsewhere), the capture is cut
// off the server and ended the polite way, so its file is finished, and a
// line naming the device goes to the error output.
class CaptureSupervisor
{
public:
    // The line printed when a device goes away, before the device's name.
    static constexpr const char *disconnectedMark = "audio device disconnected: ";

    // Runs program with arguments (argv[0] first) and returns the exit
    // status to end with; a child killed by a signal ends this process by the
    // same signal.
    static int run(const std::string &program, const std::vector<std::string> &argv,
                   const std::vector<SourceGuard::Watched> &watched);
};
