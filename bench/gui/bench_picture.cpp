// Time to turn a picture file into a pixmap on X servers of depth 24 and 8:
// the installer's loader beside libXpm's reader of the same data, each load
// made afresh (its pixmap and colours given back before the next), with the
// server's work waited for.
//
//   bench_gui_picture PICTURE [LOADS]
#include <X11/Xlib.h>
#include <X11/xpm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/picture.h"
#include "gui/picture_x.h"
#include "xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds since t, read from the steady clock so changes to the wall clock do not
// enter the timings.
double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The lowest milliseconds for each loader at one depth.
struct Result {
    double ours = 0, xpm = 0;
};

Result run(int depth, const char* path, int loads) {
    Result r;
    // A fresh Xvfb is started for each depth with one 1024x768 screen, for example "1024x768x8"
    // for depth 8; an empty display name means it did not start.
    Xvfb server({"-screen", "0", "1024x768x" + std::to_string(depth)});
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::exit(1);
    }
    Display* dpy = XOpenDisplay(server.display().c_str());
    if (dpy == nullptr) std::exit(1);
    int scr = DefaultScreen(dpy);
    Visual* vis = DefaultVisual(dpy, scr);
    Colormap cmap = DefaultColormap(dpy, scr);
    Window root = RootWindow(dpy, scr);
    // This is called once per depth, before the first load, and not between loads.
    pic::reset_colour_cache();

    // Both bests start above any real time, so the first load always sets them; only the minimum
    // over all loads is kept.
    double best_ours = 1e9, best_xpm = 1e9;
    for (int i = 0; i < loads; ++i) {
        // Ours: the file read into lines, then the pixmap.
        auto t = Clock::now();
        std::vector<std::string> lines;
        bool close_failed = false;
        pic::read_lines(path, lines, close_failed);
        Pixmap pm = None;
        pic::PictureInfo info;
        int st = pic::create_pixmap(dpy, vis, root, cmap, lines, static_cast<unsigned>(depth),
                                    &pm, &info);
        // XSync waits until the server has handled every request, so the time includes the
        // server's work and not just the queueing.
        XSync(dpy, False);
        double ms = ms_since(t);
        if (st != pic::kOk) {
            std::fprintf(stderr, "loader status %d\n", st);
            std::exit(1);
        }
        if (ms < best_ours) best_ours = ms;
        XFreePixmap(dpy, pm);
        // The colours the loader allocated are given back, so the next load must allocate them
        // again.
        if (!info.allocated.empty())
            XFreeColors(dpy, cmap, info.allocated.data(), static_cast<int>(info.allocated.size()),
                        0);

        // libXpm: the same lines as XPM data.
        t = Clock::now();
        std::vector<std::string> xl;
        // The file is read again inside libXpm's timed span, so both sides pay for the read.
        pic::read_lines(path, xl, close_failed);
        std::vector<char*> data;
        // libXpm takes one char pointer per line; these point into xl's strings, so xl must
        // outlive the call.
        for (auto& s : xl) data.push_back(s.data());
        XpmAttributes attr{};
        // The mask tells libXpm to use the same visual, colormap and depth as the loader, and
        // XpmReturnPixels makes it report in attr.pixels the pixels it allocated so they can be
        // freed.
        attr.valuemask = XpmVisual | XpmColormap | XpmDepth | XpmReturnPixels;
        attr.visual = vis;
        attr.colormap = cmap;
        attr.depth = static_cast<unsigned>(depth);
        Pixmap xp = None, mask = None;
        st = XpmCreatePixmapFromData(dpy, root, data.data(), &xp, &mask, &attr);
        XSync(dpy, False);
        ms = ms_since(t);
        // libXpm returns negative values for errors and zero or positive ones otherwise, so only
        // st < 0 ends the run.
        if (st < 0) {
            std::fprintf(stderr, "libXpm status %d\n", st);
            std::exit(1);
        }
        if (ms < best_xpm) best_xpm = ms;
        XFreePixmap(dpy, xp);
        if (mask != None) XFreePixmap(dpy, mask);
        // attr.pixels is still read here, before XpmFreeAttributes releases the attribute storage.
        if (attr.npixels > 0) XFreeColors(dpy, cmap, attr.pixels, attr.npixels, 0);
        XpmFreeAttributes(&attr);
    }
    XCloseDisplay(dpy);
    r.ours = best_ours;
    r.xpm = best_xpm;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE [LOADS]\n", argv[0]);
        return 2;
    }
    // With no second argument there are 20 loads; atoi gives 0 for non-numbers, and then no load
    // runs and both bests stay at 1e9.
    int loads = argc > 2 ? std::atoi(argv[2]) : 20;
    std::printf("picture %s, best of %d loads (file read, pixmap made, server synced)\n", argv[1],
                loads);
    std::printf("%-7s %12s %12s %8s\n", "depth", "ztinstg ms", "libXpm ms", "ratio");
    // Depth 24 runs first, then depth 8, each on its own server.
    for (int depth : {24, 8}) {
        Result r = run(depth, argv[1], loads);
        // A ratio above 1 means the installer's loader was slower than libXpm at that depth.
        std::printf("%-7d %12.2f %12.2f %8.2f\n", depth, r.ours, r.xpm, r.ours / r.xpm);
    }
    return 0;
}
