// Covers an area of the screen with a window of its own and uncovers it again, many times in
// a row, as another program's window that comes and goes would; after each uncovering it
// waits for the area to show what it showed before. The program under the area must repaint
// what the uncovering exposed by itself: nothing else happens on the display meanwhile.
//
//   WellenbildmeisterExposeProbe <x> <y> <width> <height> <rounds> [<seconds allowed>]
//
// The area (screen coordinates) must show a still picture. Prints one line per round that was
// late and a summary; ends with status 1 when any round was not repainted in time (0.5 s by
// default), 2 on a usage or display error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Area
{
    int x, y;
    unsigned width, height;
};

// The screen's pixels in the area, as the X server shows them.
std::vector<char> grab (Display* display, Area area)
{
    XImage* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<char> pixels (image->data, image->data + (size_t) image->bytes_per_line * area.height);
    XDestroyImage (image);
    return pixels;
}

// Grabs until the area shows the wanted picture (or, without one, until two grabs in a row
// agree) or the time runs out; returns the last grab and whether it got there.
bool awaitPicture (Display* display, Area area, const std::vector<char>* wanted, double seconds, std::vector<char>& last)
{
    const auto deadline = Clock::now() + std::chrono::duration<double> (seconds);
    std::vector<char> previous;
    for (;;)
    {
        last = grab (display, area);
        if (wanted != nullptr ? last == *wanted : (! last.empty() && last == previous))
            return true;
        if (Clock::now() > deadline)
            return false;
        previous = last;
        std::this_thread::sleep_for (std::chrono::milliseconds (wanted != nullptr ? 5 : 100));
    }
}

bool allPixelsAre (Display* display, Area area, unsigned long pixel)
{
    XImage* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool all = true;
    for (unsigned y = 0; y < area.height && all; y += 7)
        for (unsigned x = 0; x < area.width && all; x += 7)
            all = XGetPixel (image, (int) x, (int) y) == pixel;
    XDestroyImage (image);
    return all;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf (stderr, "usage: %s <x> <y> <width> <height> <rounds> [<seconds allowed>]\n", argv[0]);
        return 2;
    }
    const Area area { std::atoi (argv[1]), std::atoi (argv[2]), (unsigned) std::atoi (argv[3]), (unsigned) std::atoi (argv[4]) };
    const int rounds = std::atoi (argv[5]);
    const double allowed = argc > 6 ? std::atof (argv[6]) : 0.5;

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.width == 0 || area.height == 0 || rounds <= 0)
    {
        std::fprintf (stderr, "no display, or an empty area or no rounds\n");
        return 2;
    }

    std::vector<char> reference, shown;
    if (! awaitPicture (display, area, nullptr, 10.0, reference))
    {
        std::fprintf (stderr, "the area never showed a still picture\n");
        return 2;
    }

    // An opaque window in a colour the program never shows, outside any window manager's care.
    const int screen = DefaultScreen (display);
    XColor magenta {};
    magenta.red = 0xffff;
    magenta.blue = 0xffff;
    magenta.flags = DoRed | DoGreen | DoBlue;
    XAllocColor (display, DefaultColormap (display, screen), &magenta);
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.background_pixel = magenta.pixel;
    const Window cover = XCreateWindow (display, DefaultRootWindow (display), area.x, area.y, area.width, area.height, 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);

    int late = 0, lost = 0;
    double slowest = 0.0;
    for (int round = 1; round <= rounds; ++round)
    {
        XMapRaised (display, cover);
        XSync (display, False);
        for (int attempt = 0; attempt < 200 && ! allPixelsAre (display, area, magenta.pixel); ++attempt)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        // Uncover at varying moments of the program's own work.
        std::this_thread::sleep_for (std::chrono::milliseconds (10 + 37 * round % 50));

        XUnmapWindow (display, cover);
        XSync (display, False);
        const auto uncovered = Clock::now();
        const bool inTime = awaitPicture (display, area, &reference, allowed, shown);
        const double seconds = std::chrono::duration<double> (Clock::now() - uncovered).count();
        if (inTime)
        {
            slowest = std::max (slowest, seconds);
            continue;
        }

        ++late;
        // How long the stale picture stays while nothing else happens.
        const bool later = awaitPicture (display, area, &reference, 2.0, shown);
        const double total = std::chrono::duration<double> (Clock::now() - uncovered).count();
        lost += later ? 0 : 1;
        if (later)
            std::printf ("round %d: not repainted within %.1f s, but after %.2f s\n", round, allowed, total);
        else
            std::printf ("round %d: not repainted within %.1f s, still stale after 2 s\n", round, allowed);
    }

    XDestroyWindow (display, cover);
    XCloseDisplay (display);
    std::printf ("%d rounds: %d not repainted within %.1f s, %d of them not within 2 s; slowest repaint in time %.3f s\n",
                 rounds, late, allowed, lost, slowest);
    return late == 0 ? 0 : 1;
}
