/*
 * Turns picture lines into an X pixmap: parse checks them, colour_words picks one word per colour
 * for the visual's key, and each word is parsed and allocated in the colormap, falling back on the
 * closest entry of a process-wide colormap copy when allocation fails. A Z image header from Xlib
 * gives the row size, which is checked before the pixels are allocated and filled, either by
 * fill_image or pixel by pixel through Xlib. The image is then copied into a pixmap created under
 * an error trap. Every failure after the first allocation frees the cells allocated so far.
 */
#include "gui/picture_x.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <new>

namespace pic {

// A function-local static, built on the first call and shared by every later call in the process.
ColourCache& colour_cache() {
    static ColourCache cache;
    return cache;
}

void reset_colour_cache() {
    // Assigning a fresh cache clears `read`, so the next fallback reads the colormap again.
    colour_cache() = ColourCache{};
}

namespace {

// Catches the protocol errors of the requests made while it lives (a server
// out of memory for a large pixmap answers BadAlloc, which would otherwise
// end the process).
int g_trapped = 0;
// Returning 0 lets Xlib carry on; only the last error code is kept.
int trap_handler(Display*, XErrorEvent* e) {
    g_trapped = e->error_code;
    return 0;
}

class ErrorTrap {
  public:
    explicit ErrorTrap(Display* d) : dpy_(d) {
        // Syncing first sends errors of earlier requests to the old handler, so the trap sees only
        // its own requests.
        XSync(dpy_, False);
        g_trapped = 0;
        old_ = XSetErrorHandler(trap_handler);
    }
    ~ErrorTrap() {
        // Flushes the trapped requests' errors into this handler before the old one returns.
        XSync(dpy_, False);
        XSetErrorHandler(old_);
    }
    // The error of the requests so far (0 for none).
    int check() {
        XSync(dpy_, False);
        return g_trapped;
    }

  private:
    Display* dpy_;
    int (*old_)(Display*, XErrorEvent*);
};

void read_colormap(Display* dpy, Visual* visual, Colormap cmap, ColourCache& cache) {
    // Only pixels 0..n-1 are queried, n clamped to 0..256, so entry i of the copy is pixel i.
    int n = visual->map_entries;
    if (n > 256) n = 256;
    if (n < 0) n = 0;
    std::vector<XColor> cells(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        cells[i].pixel = static_cast<unsigned long>(i);
        cells[i].flags = DoRed | DoGreen | DoBlue;
    }
    if (n > 0) XQueryColors(dpy, cmap, cells.data(), n);
    cache.cmap = cmap;
    cache.read = true;
    cache.copy.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        cache.copy[i] = CmapEntry{cells[i].pixel, cells[i].red, cells[i].green, cells[i].blue};
}

void note_allocation(Colormap cmap, const XColor& c) {
    ColourCache& cache = colour_cache();
    // The copy is indexed by pixel value, which holds because read_colormap queried pixels in
    // order; other colormaps and pixels beyond the copy are not tracked.
    if (!cache.read || cache.cmap != cmap || c.pixel >= cache.copy.size()) return;
    cache.copy[c.pixel] = CmapEntry{c.pixel, c.red, c.green, c.blue};
}

void free_cells(Display* dpy, Colormap cmap, std::vector<unsigned long>& cells) {
    // Plane mask 0: only the cells themselves are freed.
    if (!cells.empty()) XFreeColors(dpy, cmap, cells.data(), static_cast<int>(cells.size()), 0);
    cells.clear();
}

// Any layout the direct fill does not build goes pixel by pixel through Xlib.
void put_pixels(XImage* img, const Picture& p, const std::vector<unsigned long>& pixel) {
    for (unsigned y = 0; y < p.v.height; ++y) {
        // Read as unsigned so a byte above 127 indexes the 256-entry table rather than going
        // negative.
        const unsigned char* src = reinterpret_cast<const unsigned char*>(p.rows[y]);
        for (unsigned x = 0; x < p.v.width; ++x)
            XPutPixel(img, static_cast<int>(x), static_cast<int>(y), pixel[p.index[src[x]]]);
    }
}

}  // namespace

int create_pixmap(Display* dpy, Visual* visual, Drawable drawable, Colormap cmap,
                  const char* const* lines, std::size_t nlines, unsigned depth, Pixmap* out,
                  PictureInfo* info) {
    *out = None;
    Picture p;
    if (int st = parse(lines, nlines, p); st != kOk) return st;

    bool grey = visual->c_class == StaticGray || visual->c_class == GrayScale;
    std::vector<const std::string*> words;
    if (int st = colour_words(p, key_for_visual(grey, visual->map_entries), words); st != kOk)
        return st;

    std::vector<unsigned long> pixel(p.colours.size());
    std::vector<unsigned long> allocated;
    for (std::size_t i = 0; i < words.size(); ++i) {
        XColor want{};
        if (!XParseColor(dpy, cmap, words[i]->c_str(), &want)) {
            free_cells(dpy, cmap, allocated);
            return kBadColour;
        }
        // XAllocColor overwrites `got` with the colour actually given; `want` keeps the requested
        // components for the closest search.
        XColor got = want;
        if (XAllocColor(dpy, cmap, &got)) {
            allocated.push_back(got.pixel);
            pixel[i] = got.pixel;
            note_allocation(cmap, got);
            continue;
        }
        // The colormap is full: take the closest colour it already has.
        ColourCache& cache = colour_cache();
        // The colormap is read at most once until the fallback meets a different colormap.
        if (!cache.read || cache.cmap != cmap) read_colormap(dpy, visual, cmap, cache);
        int best = closest(cache.copy, want.red, want.green, want.blue);
        // Only an empty copy gives -1, as when the visual reports no map entries.
        if (best < 0) {
            free_cells(dpy, cmap, allocated);
            return kInvalid;
        }
        pixel[i] = cache.copy[static_cast<std::size_t>(best)].pixel;
    }

    // The image header first: it tells the row size without allocating the
    // pixels, so an image too big to have is refused before anything large
    // is asked for, here or on the server.
    // Depth 1 is a Z image too: an XY bitmap would be drawn through the
    // context's foreground and background instead of copied.
    XImage* img = XCreateImage(dpy, visual, depth, ZPixmap, 0, nullptr, p.v.width, p.v.height,
                               BitmapPad(dpy), 0);
    if (img == nullptr) {
        free_cells(dpy, cmap, allocated);
        return kInvalid;
    }
    std::size_t bpl = 0, total = 0;
    // The row size from image_size must fit in the row Xlib laid out, and Xlib's own size must
    // stay within kMaxImageBytes. For example, width 100 at 32 bits per pixel and a 32-bit pad
    // gives 400 bytes a row; with height 100 that is 40000 bytes.
    if (img->bytes_per_line <= 0 ||
        !image_size(p.v.width, p.v.height, img->bits_per_pixel, img->bitmap_pad, bpl, total) ||
        bpl > static_cast<std::size_t>(img->bytes_per_line) ||
        static_cast<std::size_t>(img->bytes_per_line) * p.v.height > kMaxImageBytes) {
        XDestroyImage(img);
        free_cells(dpy, cmap, allocated);
        return kNoMemory;
    }
    // Sized from Xlib's bytes_per_line, since that is the row stride XPutImage reads.
    total = static_cast<std::size_t>(img->bytes_per_line) * p.v.height;
    img->data = static_cast<char*>(std::malloc(total));
    if (img->data == nullptr) {
        XDestroyImage(img);
        free_cells(dpy, cmap, allocated);
        return kNoMemory;
    }

    Pixmap pm = None;
    int err = 0;
    {
        ErrorTrap trap(dpy);
        pm = XCreatePixmap(dpy, drawable, p.v.width, p.v.height, depth);
        err = trap.check();
        // A pixmap ID can come back even when the server refused it, so it is freed on any error.
        if (err != 0 && pm != None) {
            XFreePixmap(dpy, pm);
            pm = None;
        }
    }
    if (pm == None) {
        XDestroyImage(img);
        free_cells(dpy, cmap, allocated);
        // Only BadAlloc means the server lacked memory; every other error counts as invalid.
        return err == BadAlloc ? kNoMemory : kInvalid;
    }

    ImageLayout l;
    l.width = p.v.width;
    l.height = p.v.height;
    l.depth = static_cast<int>(depth);
    l.bits_per_pixel = img->bits_per_pixel;
    l.msb_first = img->byte_order == MSBFirst;
    l.bit_msb_first = img->bitmap_bit_order == MSBFirst;
    l.bytes_per_line = static_cast<std::size_t>(img->bytes_per_line);
    // fill_image returns false without writing for a layout it does not build, so the slower Xlib
    // path fills it instead.
    if (!fill_image(p, pixel, l, reinterpret_cast<unsigned char*>(img->data)))
        put_pixels(img, p, pixel);

    GC gc = XCreateGC(dpy, pm, 0, nullptr);
    XPutImage(dpy, pm, gc, img, 0, 0, 0, 0, p.v.width, p.v.height);
    XFreeGC(dpy, gc);
    XDestroyImage(img);  // frees the pixels too

    if (info != nullptr) {
        info->width = p.v.width;
        info->height = p.v.height;
        info->pixels = std::move(pixel);
        info->allocated = std::move(allocated);
    }
    *out = pm;
    return kOk;
}

int create_pixmap(Display* dpy, Visual* visual, Drawable drawable, Colormap cmap,
                  const std::vector<std::string>& lines, unsigned depth, Pixmap* out,
                  PictureInfo* info) {
    std::vector<const char*> ptrs;
    ptrs.reserve(lines.size());
    // The pointers refer into `lines`, which outlive the call; the parsed rows die with the inner
    // call's local picture.
    for (const std::string& s : lines) ptrs.push_back(s.c_str());
    return create_pixmap(dpy, visual, drawable, cmap, ptrs.data(), ptrs.size(), depth, out, info);
}

}  // namespace pic
