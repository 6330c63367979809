/*
 * Runs the capture program in a forked child and waits for it on a PulseAudio main loop, so one
 * loop serves both the child's end and the source watching. The forwarded signals and SIGCHLD are
 * blocked across the fork. Handlers then pass terminate, interrupt and hang-up to the child, and
 * turn SIGCHLD into a byte on a self-pipe that the loop polls. The handlers and the loop share the
 * global child id and pipe, and the reaped status becomes this process's own end.
 */
#include "CaptureSupervisor.h"

#include "DshowText.h"
#include "SourceWatcher.h"

#include <pulse/pulseaudio.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Shared with the signal handlers.
volatile pid_t g_child = 0;
int g_wake[2] = {-1, -1}; // written on SIGCHLD, read by the main loop

constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP};

// Runs as a signal handler, so it only calls kill and puts errno back for the code it interrupted.
void forwardSignal(int signal)
{
    const int saved = errno;
    if (g_child > 0)
        kill(g_child, signal);
    errno = saved;
}

// One byte into the non-blocking pipe; when the pipe is full the write fails and is ignored, since
// a wake-up is already waiting.
void childChanged(int)
{
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(g_wake[1], &byte, 1);
    errno = saved;
}

struct LoopState
{
    pa_mainloop *mainloop = nullptr;
    pid_t child = 0;
    int status = 0;
    bool ended = false;
};

// Drains all pending bytes so the descriptor stops reading as ready, then reaps without blocking;
// ended keeps a second wake-up from reaping again.
void onWake(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *userdata)
{
    auto *state = static_cast<LoopState *>(userdata);
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    if (!state->ended && waitpid(state->child, &state->status, WNOHANG) == state->child) {
        state->ended = true;
        pa_mainloop_quit(state->mainloop, 0);
    }
}

// Runs in the forked child: it restores the mask held before run blocked the signals, so the
// exec'd program inherits the mask this process started with.
[[noreturn]] void becomeChild(const std::string &program, const std::vector<std::string> &argv, pid_t parent,
                              const sigset_t &previousMask)
{
    for (int signal : kForwarded)
        std::signal(signal, SIG_DFL);
    std::signal(SIGCHLD, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    // Ends with this process; ffmpeg answers SIGTERM by finishing its file.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(1); // this process died before the setting took effect
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const auto &argument : argv)
        args.push_back(const_cast<char *>(argument.c_str()));
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "ffmpeg.exe: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
}

// Turns a wait status into this process's own end: an exit returns its code; a signal death
// re-raises the same signal with its default action, unblocked. For example, a child killed by
// SIGTERM (15) ends this process by SIGTERM, and 143 is returned only if raising did not end it. A
// status that is neither an exit nor a signal death is treated as SIGKILL.
int endLike(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    return 128 + signal;
}

} // namespace

int CaptureSupervisor::run(const std::string &program, const std::vector<std::string> &argv,
                           const std::vector<SourceGuard::Watched> &watched)
{
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "ffmpeg.exe: %s\n", std::strerror(errno));
        return 127;
    }
    // Held back until the child's id is known, so none is lost in between.
    sigset_t handled, previousMask;
    sigemptyset(&handled);
    for (int signal : kForwarded)
        sigaddset(&handled, signal);
    sigaddset(&handled, SIGCHLD);
    sigprocmask(SIG_BLOCK, &handled, &previousMask);
    struct sigaction action
    {
    };
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    action.sa_handler = forwardSignal;
    for (int signal : kForwarded)
        sigaction(signal, &action, nullptr);
    action.sa_handler = childChanged;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);

    // Flushed before forking, so buffered output is not written once by each process.
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
        becomeChild(program, argv, parent, previousMask);
    if (child < 0) {
        std::fprintf(stderr, "ffmpeg.exe: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        return 127;
    }
    // Set while the forwarded signals are still blocked, so one that arrived around the fork is
    // delivered after this and reaches the child.
    g_child = child;
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);

    LoopState state;
    state.mainloop = pa_mainloop_new();
    state.child = child;
    pa_mainloop_api *api = pa_mainloop_get_api(state.mainloop);
    pa_io_event *wake = api->io_new(api, g_wake[0], PA_IO_EVENT_INPUT, onWake, &state);
    {
        // Scoped so the watcher's context is disconnected and freed before the main loop it runs
        // on is freed below.
        SourceGuard guard(watched);
        SourceWatcher *watcherRef = nullptr;
        SourceWatcher watcher(api, child, guard, [&guard, &watcherRef, child] {
            std::fprintf(stderr, "%s%s%s\n", kDshowLinePrefix, disconnectedMark, guard.lostDevice()->c_str());
            std::fflush(stderr);
            // Nothing more from the server, then the end ffmpeg takes as "q".
            watcherRef->cutStreams();
            kill(child, SIGINT);
        });
        watcherRef = &watcher;
        watcher.start(); // without a server the capture fails by itself
        // The child may have ended before the loop watched for it.
        childChanged(0);
        while (!state.ended) {
            int result = 0;
            // The run returns when onWake calls quit; a return while the child still runs starts
            // the loop again.
            if (pa_mainloop_run(state.mainloop, &result) < 0 && !state.ended) {
                // The loop itself broke: wait for the child without it.
                while (waitpid(child, &state.status, 0) < 0 && errno == EINTR) {
                }
                state.ended = true;
            }
        }
    }
    api->io_free(wake);
    pa_mainloop_free(state.mainloop);
    return endLike(state.status);
}
