// Pictures onto an X server: colours allocated in a colormap (the closest
// existing colour when the colormap is full) and a pixmap of the picture.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <vector>

#include "gui/picture.h"

namespace pic {

// What the loader keeps for the whole process: a copy of the first entries
// (at most 256) of the colormap it had to fall back on, read on first need
// and kept up to date with every colour allocated afterwards.
struct ColourCache {
    Colormap cmap = None;
    bool read = false;
    std::vector<CmapEntry> copy;
};
ColourCache& colour_cache();
void reset_colour_cache();

struct PictureInfo {
    unsigned width = 0, height = 0;
    std::vector<unsigned long> pixels;     // X pixel of each colour number
    std::vector<unsigned long> allocated;  // cells this picture allocated (to free)
};

// Creates a pixmap of `depth` on the screen of `drawable` from picture
// lines.  Returns kOk with the pixmap, or kInvalid, kNoMemory, kBadColour with
// nothing left allocated.  `info` may be null.
int create_pixmap(Display* dpy, Visual* visual, Drawable drawable, Colormap cmap,
                  const char* const* lines, std::size_t nlines, unsigned depth, Pixmap* out,
                  PictureInfo* info);

// The same for lines held as strings.
int create_pixmap(Display* dpy, Visual* visual, Drawable drawable, Colormap cmap,
                  const std::vector<std::string>& lines, unsigned depth, Pixmap* out,
                  PictureInfo* info);

}  // namespace pic
