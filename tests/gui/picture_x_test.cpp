// The picture loader on real X servers: a TrueColor screen, a PseudoColor
// screen whose colormap the test fills first, and a grey-scale screen.
// gtest comes before the X headers, whose macros (None, Bool) it would trip on.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <memory>
#include <string>
#include <vector>

#include "gui/picture_x.h"
#include "xvfb.h"

namespace {

using Lines = std::vector<std::string>;

class Server {
  public:
    explicit Server(const std::vector<std::string>& args) : xvfb_(args) {
        if (!xvfb_.display().empty()) dpy_ = XOpenDisplay(xvfb_.display().c_str());
        pic::reset_colour_cache();
    }
    ~Server() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    Display* dpy() const { return dpy_; }
    int scr() const { return DefaultScreen(dpy_); }
    Visual* visual() const { return DefaultVisual(dpy_, scr()); }
    Colormap cmap() const { return DefaultColormap(dpy_, scr()); }
    Window root() const { return RootWindow(dpy_, scr()); }
    unsigned depth() const { return static_cast<unsigned>(DefaultDepth(dpy_, scr())); }

    int load(const Lines& lines, Pixmap* pm, pic::PictureInfo* info = nullptr, unsigned depth = 0) {
        return pic::create_pixmap(dpy_, visual(), root(), cmap(), lines,
                                  depth ? depth : this->depth(), pm, info);
    }
    // The pixel values of a pixmap, row by row.
    std::vector<unsigned long> pixels(Pixmap pm, unsigned w, unsigned h) {
        XImage* img = XGetImage(dpy_, pm, 0, 0, w, h, AllPlanes, ZPixmap);
        std::vector<unsigned long> out;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) out.push_back(XGetPixel(img, x, y));
        XDestroyImage(img);
        return out;
    }
    XColor query(unsigned long pixel) {
        XColor c{};
        c.pixel = pixel;
        XQueryColor(dpy_, cmap(), &c);
        return c;
    }
    // Free cells of the default colormap, counted by taking them all.
    int free_cells() {
        std::vector<unsigned long> cells;
        unsigned long plane, px;
        while (XAllocColorCells(dpy_, cmap(), False, &plane, 0, &px, 1)) cells.push_back(px);
        if (!cells.empty()) XFreeColors(dpy_, cmap(), cells.data(), cells.size(), 0);
        return static_cast<int>(cells.size());
    }

  private:
    Xvfb xvfb_;
    Display* dpy_ = nullptr;
};

#define NEED_SERVER(s)                                                  \
    do {                                                                \
        if ((s).dpy() == nullptr) GTEST_SKIP() << "Xvfb did not start"; \
    } while (0)

const Lines kFlag = {
    "3 2 4 1", ". c #ff0000", "o c green m white", "  c blue s bg", "# c #FFFFFFFFFFFF",
    ".o ",     "# ?"};

TEST(PictureOnX, TrueColourDepth24) {
    Server s({"-screen", "0", "64x64x24"});
    NEED_SERVER(s);
    ASSERT_EQ(s.visual()->c_class, TrueColor);
    Pixmap pm = None;
    pic::PictureInfo info;
    ASSERT_EQ(s.load(kFlag, &pm, &info), pic::kOk);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    // '?' is no colour of the picture: it takes the first one.
    EXPECT_EQ(s.pixels(pm, 3, 2), (std::vector<unsigned long>{0xff0000, 0x00ff00, 0x0000ff,
                                                              0xffffff, 0x0000ff, 0xff0000}));
    XFreePixmap(s.dpy(), pm);

    // A depth-1 pixmap of the same picture: odd pixel values are set bits.
    ASSERT_EQ(s.load({"2 1 2 1", "a c black", "b c white", "ab"}, &pm, nullptr, 1), pic::kOk);
    EXPECT_EQ(s.pixels(pm, 2, 1), (std::vector<unsigned long>{0, 1}));
    XFreePixmap(s.dpy(), pm);
}

TEST(PictureOnX, FailuresLeaveNothingBehind) {
    Server s({"-screen", "0", "64x64x24"});
    NEED_SERVER(s);
    struct Case {
        const char* what;
        Lines lines;
        int status;
    };
    const std::vector<Case> cases = {
        {"unknown colour name", {"1 1 2 1", "a c red", "b c nosuchcolour", "a"}, pic::kBadColour},
        {"zero height", {"1 0 1 1", "a c red"}, pic::kInvalid},
        {"absurd size", {"100000 100000 1 1", "a c red", "a"}, pic::kInvalid},
        {"only a symbolic name", {"1 1 1 1", "a s name", "a"}, pic::kInvalid},
    };
    for (const auto& c : cases) {
        Pixmap pm = 12345;
        EXPECT_EQ(s.load(c.lines, &pm), c.status) << c.what;
        EXPECT_EQ(pm, static_cast<Pixmap>(None)) << c.what;
    }
    // A depth the screen does not have gives no pixmap and no protocol
    // error that would end the program.
    Pixmap pm = None;
    EXPECT_EQ(s.load({"1 1 1 1", "a c red", "a"}, &pm, nullptr, 7), pic::kInvalid);
    EXPECT_EQ(pm, static_cast<Pixmap>(None));
    // An image too big to have in memory is refused before it is allocated.
    // (Every row points at the same string, so the test itself stays small.)
    const std::string row(32767, 'a');
    std::vector<const char*> huge = {"32767 3000 1 1", "a c red"};
    huge.insert(huge.end(), 3000, row.c_str());
    EXPECT_EQ(pic::create_pixmap(s.dpy(), s.visual(), s.root(), s.cmap(), huge.data(), huge.size(),
                                 s.depth(), &pm, nullptr),
              pic::kNoMemory);
    EXPECT_EQ(pm, static_cast<Pixmap>(None));
}

TEST(PictureOnX, FullPseudoColourMapFallsBackToTheClosestColour) {
    Server s({"-screen", "0", "64x64x8"});
    NEED_SERVER(s);
    ASSERT_EQ(s.visual()->c_class, PseudoColor);
    Display* d = s.dpy();
    Colormap cm = s.cmap();

    // Fill every free cell with a grey ramp, all of them writable by us.
    std::vector<unsigned long> mine;
    unsigned long plane, px;
    while (XAllocColorCells(d, cm, False, &plane, 0, &px, 1)) mine.push_back(px);
    ASSERT_GT(mine.size(), 100u);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        XColor c{};
        c.pixel = mine[i];
        c.red = c.green = c.blue = static_cast<unsigned short>(i * 65535 / mine.size());
        c.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(d, cm, &c);
    }
    // One cell gets a red near the one the picture asks for.
    XColor red{};
    red.pixel = mine[10];
    red.red = 0xe2e2;
    red.green = 0x1414;
    red.blue = 0x3636;
    red.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(d, cm, &red);
    XSync(d, False);

    Pixmap pm = None;
    pic::PictureInfo info;
    // (The colours asked for are none the server put in the map itself.)
    ASSERT_EQ(s.load({"2 1 2 1", "a c #e01234", "b c #000000", "ab"}, &pm, &info), pic::kOk);
    ASSERT_EQ(info.allocated.size(), 1u);  // black is shared, the red is not to be had
    auto got = s.pixels(pm, 2, 1);
    EXPECT_EQ(got[0], mine[10]);
    EXPECT_EQ(s.query(got[1]).red, 0);
    XFreePixmap(d, pm);
    ASSERT_TRUE(pic::colour_cache().read);

    // A freed cell is taken by the next allocation, and the copy of the
    // colormap learns its colour: once the map is full again, a colour close
    // to it is matched to it, not to what the cell held before.
    XFreeColors(d, cm, &mine[100], 1, 0);
    ASSERT_EQ(s.load({"1 1 1 1", "a c #13a757", "a"}, &pm, &info), pic::kOk);
    ASSERT_EQ(info.allocated.size(), 1u);
    EXPECT_EQ(info.allocated[0], mine[100]);
    XFreePixmap(d, pm);
    ASSERT_EQ(s.load({"1 1 1 1", "a c #13a050", "a"}, &pm, &info), pic::kOk);
    EXPECT_TRUE(info.allocated.empty());
    EXPECT_EQ(s.pixels(pm, 1, 1)[0], mine[100]);
    XFreePixmap(d, pm);
}

TEST(PictureOnX, FailedPictureGivesItsColourCellsBack) {
    Server s({"-screen", "0", "64x64x8"});
    NEED_SERVER(s);
    int before = s.free_cells();
    Pixmap pm = None;
    EXPECT_EQ(s.load({"1 1 3 1", "a c #123456", "b c #654321", "c c notacolour", "a"}, &pm),
              pic::kBadColour);
    EXPECT_EQ(s.free_cells(), before);
}

TEST(PictureOnX, GreyScaleVisualUsesTheGreyKeysOrFallsBack) {
    Server s({"-screen", "0", "64x64x8", "-cc", "1"});
    NEED_SERVER(s);
    ASSERT_EQ(s.visual()->c_class, GrayScale);
    Pixmap pm = None;
    pic::PictureInfo info;
    // Colour keys only: still gets its colours, from the nearest key above.
    ASSERT_EQ(s.load({"2 1 2 1", "a c white", "b c black", "ab"}, &pm, &info), pic::kOk);
    auto got = s.pixels(pm, 2, 1);
    EXPECT_EQ(s.query(got[0]).red, 0xffff);
    EXPECT_EQ(s.query(got[1]).red, 0);
    XFreePixmap(s.dpy(), pm);
    // A monochrome key is preferred to the colour key on a grey visual.
    ASSERT_EQ(s.load({"1 1 1 1", "a m black c white", "a"}, &pm, &info), pic::kOk);
    EXPECT_EQ(s.query(s.pixels(pm, 1, 1)[0]).red, 0);
    XFreePixmap(s.dpy(), pm);
}

TEST(PictureOnX, SixteenBitScreen) {
    Server s({"-screen", "0", "64x64x16"});
    NEED_SERVER(s);
    Pixmap pm = None;
    ASSERT_EQ(s.load({"2 1 2 1", "a c #ff0000", "b c #0000ff", "ab"}, &pm), pic::kOk);
    EXPECT_EQ(s.pixels(pm, 2, 1), (std::vector<unsigned long>{0xf800, 0x001f}));
    XFreePixmap(s.dpy(), pm);
}

}  // namespace
