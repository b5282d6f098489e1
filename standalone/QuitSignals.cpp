#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A signal handler may do next to nothing: it writes one byte into this pipe, and the
// message loop, which watches the pipe's other end, does the rest on the message thread.
int quitPipe[2] = { -1, -1 };
std::function<void()> quitAction;

void onQuitSignal (int)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write (quitPipe[1], &byte, 1);
    errno = savedErrno;
}

void onQuitPipeReadable (int fd)
{
    char bytes[64];
    while (::read (fd, bytes, sizeof (bytes)) > 0)
    {
    }

    if (quitAction != nullptr)
        quitAction();
}
} // namespace

void handleQuitSignals (std::function<void()> quit)
{
    quitAction = std::move (quit);
    if (::pipe2 (quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (quitPipe[0], onQuitPipeReadable);

    // Replaces the framework's own Ctrl+C handler, which quits without storing the state.
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction (signal, &action, nullptr);
}
#else
// Elsewhere the framework itself turns the system's requests into systemRequestedQuit.
void handleQuitSignals (std::function<void()>) {}
#endif
