// Asks a window to close as a window manager's close button does: a
// WM_DELETE_WINDOW client message, sent only if the window takes part in
// that protocol (a window manager would kill a client that does not).
//   zt_wm_delete WINDOW      (DISPLAY names the server)
// Exit status: 0 sent, 2 usage or no display, 3 the window does not list
// WM_DELETE_WINDOW in its WM_PROTOCOLS.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zt_wm_delete WINDOW\n", stderr);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fputs("zt_wm_delete: cannot open the display\n", stderr);
        return 2;
    }
    Window win = std::strtoul(argv[1], nullptr, 0);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);

    Atom* list = nullptr;
    int n = 0;
    bool listed = false;
    if (XGetWMProtocols(dpy, win, &list, &n)) {
        for (int i = 0; i < n; ++i) listed = listed || list[i] == del;
        XFree(list);
    }
    if (!listed) {
        std::fprintf(stderr, "zt_wm_delete: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
        XCloseDisplay(dpy);
        return 3;
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(del);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, win, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
