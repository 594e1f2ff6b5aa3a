// The picture parser, key choice, closest colour and pixel layout, without X.
#include "gui/picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Collects a C-string pointer to each line and hands the array to pic::parse; the pointers stay
// valid only while `lines` lives, which covers the whole call.
int parse_lines(const Lines& lines, pic::Picture& p) {
    std::vector<const char*> ptrs;
    for (const auto& l : lines) ptrs.push_back(l.c_str());
    return pic::parse(ptrs.data(), ptrs.size(), p);
}

// Parses into a throwaway Picture, for cases that check only the status.
int parse_status(const Lines& lines) {
    pic::Picture p;
    return parse_lines(lines, p);
}

// The values line gives width 2, height 2, two colour lines and one character per pixel, so two
// colour lines and two rows follow; the second colour line carries both a colour and a monochrome
// word.
const Lines kTwoByTwo = {"2 2 2 1", ". c #000000", "X c red m white", ".X", "X."};

TEST(PictureParse, Statuses) {
    struct Case {
        const char* what;
        Lines lines;
        int status;
    };
    // Each row is exactly as long as its width, so the width itself is the only reason for
    // refusal: 32768 is refused and 32767 is accepted.
    const std::string wide_row(32768, '.');
    const std::string max_row(32767, '.');
    const std::vector<Case> cases = {
        {"valid", kTwoByTwo, pic::kOk},
        {"tabs between values and words", {"1\t1\t1\t1", ".\tc\t#ffffff", "."}, pic::kOk},
        {"text after the values is ignored", {"1 1 1 1 0 0 XPMEXT", ". c red", "."}, pic::kOk},
        {"rows may be longer than the width", {"1 1 1 1", ". c red", "...."}, pic::kOk},
        {"no lines", {}, pic::kInvalid},
        {"zero height", {"2 0 1 1", ". c red"}, pic::kInvalid},
        {"zero characters per pixel", {"1 1 1 0", ". c red", "."}, pic::kInvalid},
        {"a value missing", {"2 2 1", ". c red", "..", ".."}, pic::kInvalid},
        {"a value not a number", {"2 x 1 1", ". c red", ".."}, pic::kInvalid},
        {"absurd size with no rows", {"100000 100000 1 1", ". c red", "."}, pic::kInvalid},
        {"numbers past 32 bits", {"99999999999999999999 1 1 1", ". c red", "."}, pic::kInvalid},
        {"wider than a pixmap can be", {"32768 1 1 1", ". c red", wide_row}, pic::kInvalid},
        {"as wide as a pixmap can be", {"32767 1 1 1", ". c red", max_row}, pic::kOk},
        {"more colours than lines", {"1 1 5 1", ". c red", "."}, pic::kInvalid},
        {"unknown key", {"1 1 1 1", ". x red", "."}, pic::kInvalid},
        {"key longer than any entry", {"1 1 1 1", ". col red", "."}, pic::kInvalid},
        {"key without colour word", {"1 1 1 1", ". m white c", "."}, pic::kInvalid},
        {"empty colour line", {"1 1 1 1", "", "."}, pic::kInvalid},
        {"row too short", {"3 1 1 1", ". c red", ".."}, pic::kInvalid},
        {"a row missing", {"1 2 1 1", ". c red", "."}, pic::kInvalid},
    };
    // Each case's label is streamed into the failure message, so a failing row of the table is
    // named.
    for (const auto& c : cases) EXPECT_EQ(parse_status(c.lines), c.status) << c.what;
}

TEST(PictureParse, ColoursRowsAndUndefinedCharacters) {
    pic::Picture p;
    // With one character per pixel, the first blank of "  c blue" is the pixel character and the
    // second only separates it from the key.
    ASSERT_EQ(parse_lines({"3 1 2 1", "  c blue", "X c red m white", "X?Z"}, p), pic::kOk);
    EXPECT_EQ(p.v.width, 3u);
    ASSERT_EQ(p.colours.size(), 2u);
    EXPECT_EQ(p.colours[0].ch, ' ');  // a blank is a pixel character like any other
    EXPECT_EQ(p.colours[0].word[pic::kColour], "blue");
    EXPECT_EQ(p.colours[1].word[pic::kMono], "white");
    // The index table is looked up through an unsigned char, so a character above 127 cannot give
    // a negative subscript where char is signed.
    EXPECT_EQ(p.index[static_cast<unsigned char>('X')], 1);
    // Characters no colour line defines take the first colour.
    EXPECT_EQ(p.index[static_cast<unsigned char>('?')], 0);
    EXPECT_EQ(p.index[static_cast<unsigned char>('Z')], 0);
}

TEST(PictureParse, KeyWordsMatchTheFirstCharactersOfTheTable) {
    pic::Picture p;
    ASSERT_EQ(parse_lines({"1 1 1 1", ". g grey50 s sym", "."}, p), pic::kOk);
    // "g" finds "g4" first, so the grey entry stays unset.
    EXPECT_TRUE(p.colours[0].has[pic::kGrey4]);
    EXPECT_FALSE(p.colours[0].has[pic::kGrey]);
    // The 's' key stores its word under the symbolic entry, and parsing still succeeds.
    EXPECT_EQ(p.colours[0].word[pic::kSymbolic], "sym");
    // A word keeps at most 1023 characters.
    std::string longword(1500, 'a');
    ASSERT_EQ(parse_lines({"1 1 1 1", ". c " + longword, "."}, p), pic::kOk);
    // A 1500-character word is cut to kMaxWord characters rather than refused.
    EXPECT_EQ(p.colours[0].word[pic::kColour].size(), pic::kMaxWord);
}

TEST(PictureKeys, ChoiceByVisualAndFallback) {
    // A visual that is not grey always takes the colour key, whatever the count; on a grey visual,
    // counts of 2, 4 and 256 give mono, g4 and g.
    EXPECT_EQ(pic::key_for_visual(false, 256), pic::kColour);
    EXPECT_EQ(pic::key_for_visual(false, 2), pic::kColour);
    EXPECT_EQ(pic::key_for_visual(true, 2), pic::kMono);
    EXPECT_EQ(pic::key_for_visual(true, 4), pic::kGrey4);
    EXPECT_EQ(pic::key_for_visual(true, 256), pic::kGrey);

    pic::Picture p;
    // The shown fallbacks imply the key order m, g4, g, c. For kGrey, line a has only c, so the
    // search goes above to c. Line b has m below and c above, so m wins. Line c has g4 right below
    // g. Line d's 's' word is skipped and c is used.
    ASSERT_EQ(parse_lines({"1 1 4 1", "a c red", "b m black c red", "c g4 grey40 m black",
                           "d s only c blue", "a"},
                          p),
              pic::kOk);
    std::vector<const std::string*> w;
    ASSERT_EQ(pic::colour_words(p, pic::kGrey, w), pic::kOk);
    EXPECT_EQ(*w[0], "red");     // nothing below grey: the nearest key above
    EXPECT_EQ(*w[1], "black");   // the nearest below wins over the one above
    EXPECT_EQ(*w[2], "grey40");  // g4 is right below g
    EXPECT_EQ(*w[3], "blue");    // the symbolic name is never a colour
    ASSERT_EQ(pic::colour_words(p, pic::kColour, w), pic::kOk);
    // For kColour, line c has no c word; g below it is unset, so g4 gives grey40.
    EXPECT_EQ(*w[2], "grey40");  // no colour key: the nearest below
    ASSERT_EQ(pic::colour_words(p, pic::kMono, w), pic::kOk);
    // Nothing lies below mono, so line a takes its nearest key above, c.
    EXPECT_EQ(*w[0], "red");

    ASSERT_EQ(parse_lines({"1 1 1 1", "a s name", "a"}, p), pic::kOk);
    // A colour with only a symbolic name has no usable word, so colour_words refuses the whole
    // picture.
    EXPECT_EQ(pic::colour_words(p, pic::kColour, w), pic::kInvalid);
}

TEST(PictureColours, Closest) {
    std::vector<pic::CmapEntry> cmap = {
        {0, 0, 0, 0}, {5, 0xffff, 0, 0}, {7, 0, 0xffff, 0}, {9, 0xffff, 0, 0}};
    EXPECT_EQ(pic::closest({}, 1, 2, 3), -1);
    // Entries 1 and 3 hold the same red, and the tie goes to the earlier one.
    EXPECT_EQ(pic::closest(cmap, 0xf000, 0x1000, 0), 1);  // the first of the two reds
    EXPECT_EQ(pic::closest(cmap, 0, 0xffff, 0), 2);
    EXPECT_EQ(pic::closest(cmap, 0x100, 0x100, 0x100), 0);
}

TEST(PictureImage, SizesRefusedBeforeAllocation) {
    std::size_t bpl = 0, total = 0;
    ASSERT_TRUE(pic::image_size(610, 336, 32, 32, bpl, total));
    // 610 pixels at 32 bits are 19520 bits, which is 2440 bytes per line; 336 lines make 819840
    // bytes in total.
    EXPECT_EQ(bpl, 2440u);
    EXPECT_EQ(total, 2440u * 336);
    ASSERT_TRUE(pic::image_size(9, 2, 1, 32, bpl, total));
    // 9 pixels at 1 bit are 9 bits, padded to the 32-bit unit given as the last argument, so 4
    // bytes.
    EXPECT_EQ(bpl, 4u);
    ASSERT_TRUE(pic::image_size(3, 1, 4, 8, bpl, total));
    // 3 pixels at 4 bits are 12 bits, padded to 8 bits, so 2 bytes.
    EXPECT_EQ(bpl, 2u);
    // 32767 x 32767 at 32 bits is 4 GiB: more than the loader takes on.
    EXPECT_FALSE(pic::image_size(32767, 32767, 32, 32, bpl, total));
    // Sizes whose product overflows are refused rather than wrapped.
    EXPECT_FALSE(pic::image_size(0xFFFFFFFFu, 0xFFFFFFFFu, 32, 32, bpl, total));
    // Zero bits per pixel are refused.
    EXPECT_FALSE(pic::image_size(1, 1, 0, 32, bpl, total));
}

TEST(PictureImage, LayoutEveryDepthAndByteOrder) {
    // Three pixels whose colours have the pixel values below.
    pic::Picture p;
    Lines lines = {"3 1 3 1", "a c red", "b c green", "c c blue", "abc"};
    ASSERT_EQ(parse_lines(lines, p), pic::kOk);
    // Depth 4 uses the separate nibble values so each pixel fits its 4 bits; the other depths take
    // low bytes of `pixel`.
    const std::vector<unsigned long> pixel = {0x00A1B2C3, 0x00040506, 0x00070809};
    const std::vector<unsigned long> nibbles = {0x1, 0x6, 0x9};
    struct Case {
        int depth, bpp;
        bool msb, bit_msb;
        const std::vector<unsigned long>* px;
        std::vector<unsigned char> bytes;
    };
    // Worked example at depth 1: the low bits 1, 0, 1 give 0x05 LSB-first and 0xA0 MSB-first. At
    // depth 4, LSB-first puts the first pixel in the low nibble (0x61), and MSB-first in the high
    // nibble (0x16). For 32 bits per pixel, the two MSB byte-order cases give the same bytes
    // whatever the bit order.
    const std::vector<Case> cases = {
        // Depth 1: a bit is set for an odd pixel value (1, 0, 1 here).
        {1, 1, false, false, &pixel, {0x05}},
        {1, 1, true, true, &pixel, {0xA0}},
        {4, 4, false, false, &nibbles, {0x61, 0x09}},
        {4, 4, true, true, &nibbles, {0x16, 0x90}},
        {4, 8, false, false, &nibbles, {0x1, 0x6, 0x9}},
        {8, 8, false, false, &pixel, {0xC3, 0x06, 0x09}},
        {16, 16, false, false, &pixel, {0xC3, 0xB2, 0x06, 0x05, 0x09, 0x08}},
        {16, 16, true, true, &pixel, {0xB2, 0xC3, 0x05, 0x06, 0x08, 0x09}},
        {24,
         32,
         false,
         false,
         &pixel,
         {0xC3, 0xB2, 0xA1, 0, 0x06, 0x05, 0x04, 0, 0x09, 0x08, 0x07, 0}},
        {24,
         32,
         true,
         true,
         &pixel,
         {0, 0xA1, 0xB2, 0xC3, 0, 0x04, 0x05, 0x06, 0, 0x07, 0x08, 0x09}},
        {32,
         32,
         true,
         false,
         &pixel,
         {0, 0xA1, 0xB2, 0xC3, 0, 0x04, 0x05, 0x06, 0, 0x07, 0x08, 0x09}},
    };
    for (const auto& c : cases) {
        pic::ImageLayout l;
        l.width = 3;
        l.height = 1;
        l.depth = c.depth;
        l.bits_per_pixel = c.bpp;
        l.msb_first = c.msb;
        l.bit_msb_first = c.bit_msb;
        // One row exactly fills the expected bytes.
        l.bytes_per_line = c.bytes.size();
        // The 0xEE fill exposes any byte the layout leaves unwritten, such as the zero pad byte of
        // each 24-in-32 pixel.
        std::vector<unsigned char> out(c.bytes.size(), 0xEE);
        ASSERT_TRUE(pic::fill_image(p, *c.px, l, out.data())) << c.depth << "/" << c.bpp;
        EXPECT_EQ(out, c.bytes) << "depth " << c.depth << " bpp " << c.bpp << " msb " << c.msb;
    }
    pic::ImageLayout odd;
    odd.width = 3;
    odd.height = 1;
    odd.depth = 24;
    odd.bits_per_pixel = 24;  // packed 24-bit pixels are left to Xlib
    EXPECT_FALSE(pic::layout_supported(24, 24));
    std::vector<unsigned char> out(16);
    // fill_image refuses the same unsupported layout that layout_supported reports.
    EXPECT_FALSE(pic::fill_image(p, pixel, odd, out.data()));
}

class PictureFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("pic-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& data) {
        auto path = (dir_ / name).string();
        // The temporary stream is closed at the end of the statement, so the data is on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(PictureFile, ReadsLinesUpToWhatThePictureNeeds) {
    std::vector<std::string> lines;
    // Starting at true lets the check below show that read_lines clears the flag.
    bool close_failed = true;
    // Width 2, height 1 and one colour need exactly three lines, so the lines after the row are
    // never read.
    auto path = write("a.xpm2", "2 1 1 1\n. c red\n..\nextra line\nmore\n");
    ASSERT_EQ(pic::read_lines(path.c_str(), lines, close_failed), pic::ReadResult::kOk);
    EXPECT_FALSE(close_failed);
    EXPECT_EQ(lines, (Lines{"2 1 1 1", ". c red", ".."}));

    // Bytes after the last newline form no line.
    path = write("b.xpm2", "2 2 1 1\n. c red\n..\n..");
    ASSERT_EQ(pic::read_lines(path.c_str(), lines, close_failed), pic::ReadResult::kOk);
    // Height 2 needs four lines, but the unterminated final row is dropped. The read still
    // succeeds and only the parse would fail.
    EXPECT_EQ(lines, (Lines{"2 2 1 1", ". c red", ".."}));

    // A values line that is no picture keeps only itself.
    path = write("c.xpm2", "hello\nworld\n");
    ASSERT_EQ(pic::read_lines(path.c_str(), lines, close_failed), pic::ReadResult::kOk);
    EXPECT_EQ(lines, (Lines{"hello"}));

    EXPECT_EQ(pic::read_lines((dir_ / "missing").c_str(), lines, close_failed),
              pic::ReadResult::kCannotOpen);

    // What is not a regular file holds no picture; a FIFO without a writer
    // does not keep the reader waiting.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    for (const char* name : {"fifo", "."}) {
        // Presetting a line shows that read_lines empties the vector before returning nothing.
        lines = {"old"};
        ASSERT_EQ(pic::read_lines((dir_ / name).c_str(), lines, close_failed), pic::ReadResult::kOk)
            << name;
        EXPECT_TRUE(lines.empty()) << name;
    }
}

TEST_F(PictureFile, AbsurdSizeReadsLittleAndShowsNothing) {
    std::string rows;
    for (int i = 0; i < 1000; ++i) rows += "..........\n";
    std::vector<std::string> lines;
    bool close_failed = false;
    // Beyond what a pixmap can hold: the values line is all that is kept.
    auto path = write("big.xpm2", "100000 100000 1 1\n. c red\n" + rows);
    ASSERT_EQ(pic::read_lines(path.c_str(), lines, close_failed), pic::ReadResult::kOk);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(parse_status(lines), pic::kInvalid);
    // Within bounds but lying about its rows: what is there is read, and
    // refused.
    path = write("lies.xpm2", "32767 32767 1 1\n. c red\n" + rows);
    ASSERT_EQ(pic::read_lines(path.c_str(), lines, close_failed), pic::ReadResult::kOk);
    EXPECT_EQ(lines.size(), 1002u);
    // Refused: each 10-character row is shorter than the width and most rows are missing.
    EXPECT_EQ(parse_status(lines), pic::kInvalid);
}

}  // namespace
