// qv7pack and files as organisers have them: frames in natural order or in an animated GIF,
// outputs that are links, devices or FIFOs, inputs that are not regular files, and check on
// a file that is no archive.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "golden_reports.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

TEST(Qv7packFiles, FramesComeInNaturalOrder) {
    TempDir dir;
    const Sources s = SampleSources();
    WriteSources(dir.path(), s);
    fs::remove_all(dir / "frames");
    fs::create_directories(dir / "frames");
    for (int k = 0; k < 11; ++k) {
        WriteIndexedPng(dir / ("frames/f" + std::to_string(k) + ".png"), s.frames[k]);
    }
    const auto r = Pack(BuildArgs(), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    std::string listing;
    for (int k = 0; k < 11; ++k) {
        EXPECT_TRUE(FrameBlock(archive, k) == s.frames[k].pixels) << "frame " << k;
        listing += "frame " + std::to_string(k) + ": frames/f" + std::to_string(k) + ".png" +
                   (k == 10 ? " (never shown: the animation loops frames 0 to 9)" : "") + "\n";
    }
    EXPECT_NE(r.out.find(listing), std::string::npos) << r.out;
}

// An animated GIF of 320x200 on a palette of a few colours.
class GifWriter {
  public:
    struct Image {
        int left, top, width, height;
        std::vector<uint8_t> pixels;  // width x height
        int disposal;
        int transparent = NO_TRANSPARENT_COLOR;
    };
    static void Write(const fs::path& path, const std::vector<Image>& images,
                      const std::vector<GifColorType>& colours) {
        int error = 0;
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
        ASSERT_NE(gif, nullptr);
        EGifSetGifVersion(gif, true);
        ColorMapObject* map = GifMakeMapObject(8, colours.data());
        EGifPutScreenDesc(gif, 320, 200, 8, 0, map);
        for (const Image& image : images) {
            GraphicsControlBlock control{image.disposal, false, 5, image.transparent};
            GifByteType extension[4];
            const size_t n = EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), extension);
            EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, false, nullptr);
            for (int y = 0; y < image.height; ++y) {
                EGifPutLine(gif, const_cast<GifPixelType*>(&image.pixels[size_t(y) * image.width]),
                            image.width);
            }
        }
        GifFreeMapObject(map);
        EXPECT_NE(EGifCloseFile(gif, &error), GIF_ERROR);
    }
};

// The frames are what a viewer shows: each image over what the one before left, transparent
// pixels letting it through, then disposed of as it says.
TEST(Qv7packFiles, AnimatedGifGivesTheFramesAViewerShows) {
    // Colours 1 to 4 of the GIF are entries 1 to 4 of the title's palette; 0 is black.
    const std::vector<GifColorType> colours = {{0, 0, 0},    {255, 0, 0},  {0, 255, 0},
                                               {0, 0, 255},  {40, 40, 40}, {9, 9, 9},
                                               {10, 10, 10}, {11, 11, 11}};
    Sources s = SampleSources();
    for (int e = 1; e <= 4; ++e) {
        for (int c = 0; c < 3; ++c) s.title.pal8[3 * e + c] = (&colours[e].Red)[c];
    }
    s.title.pal8[3 * 5] = s.title.pal8[3 * 5 + 1] = s.title.pal8[3 * 5 + 2] = 0;  // black
    auto rect = [](int left, int top, int width, int height, uint8_t colour, int disposal) {
        return GifWriter::Image{
            left,    top, width, height, std::vector<uint8_t>(size_t(width) * height, colour),
            disposal};
    };
    std::vector<GifWriter::Image> images;
    images.push_back(rect(0, 0, 320, 200, 1, DISPOSE_DO_NOT));  // all red, kept
    // Green with its left half transparent, then cleared to the background colour.
    GifWriter::Image half = rect(10, 10, 50, 50, 2, DISPOSE_BACKGROUND);
    half.transparent = 7;
    for (int y = 0; y < 50; ++y) std::fill_n(&half.pixels[y * 50], 25, 7);
    images.push_back(half);
    images.push_back(rect(100, 100, 20, 20, 3, DISPOSE_PREVIOUS));  // blue, then undone
    for (int k = 0; k < 7; ++k) images.push_back(rect(200 + k, 0, 1, 1, 4, DISPOSAL_UNSPECIFIED));

    // The expected frames as indices of the title's palette (5 is black).
    std::vector<Bytes> expected;
    Bytes screen(320 * 200, 1);
    auto fill = [&](Bytes& b, int left, int top, int width, int height, uint8_t v) {
        for (int y = top; y < top + height; ++y) std::fill_n(&b[y * 320 + left], width, v);
    };
    expected.push_back(screen);
    Bytes shown = screen;
    fill(shown, 35, 10, 25, 50, 2);
    expected.push_back(shown);
    fill(screen, 10, 10, 50, 50, 5);
    shown = screen;
    fill(shown, 100, 100, 20, 20, 3);
    expected.push_back(shown);
    for (int k = 0; k < 7; ++k) {
        screen[200 + k] = 4;
        expected.push_back(screen);
    }

    TempDir dir;
    WriteSources(dir.path(), s);
    GifWriter::Write(dir / "anim.gif", images, colours);
    std::vector<std::string> args = BuildArgs();
    args.back() = "anim.gif";
    const auto r = Pack(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frame 0: anim.gif image 1\nframe 1: anim.gif image 2\n"),
              std::string::npos)
        << r.out;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    for (int k = 0; k < 11; ++k) {
        EXPECT_TRUE(FrameBlock(archive, k) == expected[std::min(k, 9)]) << "frame " << k;
    }

    // Nine images are too few.
    images.pop_back();
    GifWriter::Write(dir / "anim.gif", images, colours);
    const auto few = Pack(args, dir.path());
    EXPECT_EQ(few.status, 1);
    EXPECT_TRUE(few.err.starts_with("qv7pack: anim.gif: 9 images;")) << few.err;
    golden::ExpectReport("qv7pack_files_gif_of_nine_images", few.err);
}

mode_t Mode(const fs::path& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// -o never turns a device, FIFO or folder into a file; a link stays a link and the file it
// names gets the archive; an existing file keeps its mode.
TEST(Qv7packFiles, OutputPathsAreRespected) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("fifo", dir / "link-to-fifo");
    struct Case {
        const char* out;
        fs::file_type type;  // of what stays there
        const char* what;    // as the message names it
    };
    const Case refused[] = {
        {"fifo", fs::file_type::fifo, "a FIFO"},
        {"link-to-fifo", fs::file_type::fifo, "a FIFO"},
        {"folder", fs::file_type::directory, "a folder"},
    };
    std::string messages;
    for (const Case& c : refused) {
        const auto r = Pack(BuildArgs(c.out), dir.path());
        EXPECT_EQ(r.status, 1) << c.out;
        EXPECT_TRUE(r.err.starts_with("qv7pack: " + std::string(c.out) + ": " + c.what +
                                      ", not a "
                                      "regular file"))
            << r.err;
        EXPECT_EQ(fs::status(dir / c.out).type(), c.type) << c.out;
        messages += golden::Case(c.out, r.err);
    }
    golden::ExpectReport("qv7pack_files_outputs_refused", messages);
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-fifo"));

    // A link to an archive: the archive is replaced, the link stays.
    testsupport::WriteFile(dir / "real.dat", std::string("old"));
    fs::create_symlink("real.dat", dir / "link.dat");
    ASSERT_EQ(Pack(BuildArgs("link.dat"), dir.path()).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(ReadFile(dir / "real.dat").size(), 1006914u);

    // Modes: an existing file keeps its own, a new one gets the usual.
    for (mode_t mode : {0600, 0640, 0664}) {
        chmod((dir / "real.dat").c_str(), mode);
        ASSERT_EQ(Pack(BuildArgs("real.dat"), dir.path()).status, 0);
        EXPECT_EQ(Mode(dir / "real.dat"), mode);
    }
    ASSERT_EQ(Pack(BuildArgs("new.dat"), dir.path()).status, 0);
    EXPECT_EQ(Mode(dir / "new.dat"), NewFileMode());
    ASSERT_EQ(Pack({"unpack", "new.dat", "out"}, dir.path()).status, 0);
    EXPECT_EQ(Mode(dir / "out/title.png"), NewFileMode());
}

// An input that is no regular file is refused at once: a FIFO without a writer would hold
// open() for ever.
TEST(Qv7packFiles, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(Pack(BuildArgs(), dir.path()).status, 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string fault;  // the file and what it is, as the message names them
    };
    std::vector<std::string> font = BuildArgs("a.dat"), title = BuildArgs("a.dat");
    std::vector<std::string> background = BuildArgs("a.dat"), paletteBlock = BuildArgs("a.dat");
    font[4] = "fifo";
    title[6] = "/dev/null";
    background[8] = "fifo";
    paletteBlock.insert(paletteBlock.end(), {"--palette-block", "fifo"});
    const Case cases[] = {
        {"build's font", font, "fifo: a FIFO"},
        {"build's title", title, "/dev/null: a character device"},
        {"build's background", background, "fifo: a FIFO"},
        {"build's palette block", paletteBlock, "fifo: a FIFO"},
        {"check's archive", {"check", "fifo"}, "fifo: a FIFO"},
        {"check's info text", {"check", "qv7_inv.dat", "fifo"}, "fifo: a FIFO"},
        {"text's input", {"text", "fifo", "-o", "t.dat"}, "fifo: a FIFO"},
        {"unpack's archive", {"unpack", "fifo", "out"}, "fifo: a FIFO"},
    };
    std::string messages;
    for (const Case& c : cases) {
        const auto r = Pack(c.args, dir.path());
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_TRUE(r.err.starts_with("qv7pack: " + c.fault + ", not a regular file")) << r.err;
        messages += golden::Case(c.name, r.err);
    }
    golden::ExpectReport("qv7pack_files_inputs_refused", messages);
    EXPECT_FALSE(fs::exists(dir / "a.dat"));
    EXPECT_FALSE(fs::exists(dir / "t.dat"));

    // A FIFO among the frames is no picture: the frames are the eleven files beside it.
    ASSERT_EQ(mkfifo((dir / "frames" / "frame05b.png").c_str(), 0644), 0);
    const auto r = Pack(BuildArgs("b.dat"), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir / "b.dat") == ReadFile(dir / "qv7_inv.dat"));
}

// The bytes of every file in a folder, to show that nothing in it changed.
std::map<std::string, std::vector<uint8_t>> Contents(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && !entry.is_symlink())
            contents[entry.path().lexically_relative(dir).string()] = ReadFile(entry.path());
    }
    return contents;
}

// An output that is one of the inputs, by its name or through a link, is refused before
// anything is read: a wrong command line, naming both, and every file as it was.
TEST(Qv7packFiles, AnOutputThatIsAnInputIsRefusedAndNothingChanges) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    testsupport::WriteFile(dir / "palette.bin", std::vector<uint8_t>(768, 7));
    testsupport::WriteFile(dir / "info.txt", std::string("Our party\n"));
    fs::create_symlink("title.png", dir / "link-to-title");
    fs::create_symlink("frames/frame03.png", dir / "link-to-frame");
    fs::create_symlink("info.txt", dir / "link-to-info");
    const auto before = Contents(dir.path());
    std::vector<std::string> textOverText = BuildArgs("a.dat");
    textOverText.insert(textOverText.end(), {"--text", "info.txt", "--text-out", "link-to-info"});
    std::vector<std::string> textOverFont = BuildArgs("a.dat");
    textOverFont.insert(textOverFont.end(), {"--text", "info.txt", "--text-out", "font.raw"});
    std::vector<std::string> withPalette = BuildArgs("palette.bin");
    withPalette.insert(withPalette.end(), {"--palette-block", "palette.bin"});
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {BuildArgs("font.raw"), "the output font.raw is the same file as the font font.raw"},
        {BuildArgs("title.png"), "the output title.png is the same file as the title title.png"},
        {BuildArgs("./background.png"),
         "the output ./background.png is the same file as the background background.png"},
        {BuildArgs("frames/frame10.png"),
         "the output frames/frame10.png is the same file as a frame frames/frame10.png"},
        {BuildArgs("link-to-title"),
         "the output link-to-title is the same file as the title title.png"},
        {BuildArgs("link-to-frame"),
         "the output link-to-frame is the same file as a frame frames/frame03.png"},
        {withPalette, "the output palette.bin is the same file as the palette block palette.bin"},
        {textOverText, "the output link-to-info is the same file as the text info.txt"},
        {textOverFont, "the output font.raw is the same file as the font font.raw"},
        {{"text", "info.txt", "-o", "info.txt"},
         "the output info.txt is the same file as the text info.txt"},
        {{"text", "info.txt", "-o", "link-to-info"},
         "the output link-to-info is the same file as the text info.txt"},
    };
    std::string messages;
    for (const Case& c : cases) {
        const auto r = Pack(c.args, dir.path());
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_TRUE(r.err.starts_with("qv7pack: " + c.err + ";")) << r.err;
        messages += golden::Case(c.err, r.err);
    }
    golden::ExpectReport("qv7pack_files_output_is_an_input", messages);
    EXPECT_TRUE(Contents(dir.path()) == before);
    for (const char* link : {"link-to-title", "link-to-frame", "link-to-info"})
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
}

// check on a file that is no archive says so in its first line.
TEST(Qv7packFiles, CheckOnAFileThatIsNoArchive) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    testsupport::WriteFile(dir / "qv7_inf.dat", std::string("Hello\r\n\r\n\r\n"));
    const struct {
        const char* file;
        const char* what;
    } cases[] = {{"title.png", "a PNG picture"}, {"qv7_inf.dat", "a text"}};
    std::string reports;
    for (const auto& c : cases) {
        const auto r = Pack({"check", c.file}, dir.path());
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_TRUE(r.out.starts_with(std::string(c.file) + ": problem: not a data archive but " +
                                      c.what + " ("))
            << r.out;
        reports += golden::Case(c.file, r.out);
    }
    golden::ExpectReport("qv7pack_files_check_no_archive", reports);
}

}  // namespace
}  // namespace qv7packtest
