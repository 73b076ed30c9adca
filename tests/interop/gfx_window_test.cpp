// The screen in a real SDL window under a virtual X server of the test's
// own, read back by ImageMagick's import: the window shows exactly the
// screen's pixels, scaled by the zoom, after a whole redraw and after a
// change of one small area.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/color.h"
#include "graphics/fillpoly.h"
#include "graphics/graphics.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "machine/debug.h"
#include "machine/memory.h"
#include "plat/platform.h"

namespace {

namespace fs = std::filesystem;

// Draws into the program's screen surface and compares it, pixel by pixel, with what an X client
// reads from the real window. SetUp starts a private Xvfb, points DISPLAY at it and only then
// brings up the platform, memory, debug and graphics layers; TearDown undoes this in reverse. The
// test body draws, then ExpectWindowShowsTheScreen fetches a capture through Window and checks it
// against PLAT_ScreenPixels. The test parameter is the zoom, used both at startup and in the
// comparison.
class GfxWindowTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (std::system("command -v Xvfb >/dev/null && command -v import >/dev/null") != 0) {
      GTEST_SKIP() << "no Xvfb or ImageMagick";
    }
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char folder[] = "/tmp/gfx-window-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    StartServer();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    // Must come before PLAT_Init, since SDL picks its X server from DISPLAY when it starts.
    setenv("DISPLAY", display_.c_str(), 1);
    const std::string zoom = std::to_string(GetParam());
    std::vector<std::string> arguments = {"quillometer", "--data", folder_, "--screen", "160x120", "--zoom", zoom};
    // These pointers lead into the strings of arguments, so that vector must not change from here
    // on; the closing null matches what main receives.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ASSERT_EQ(PLAT_Init(int(arguments.size()), argv.data()), -1);
    ASSERT_EQ(MEM_Init(), ERR_NONE);
    ASSERT_EQ(DBG_Init(), ERR_NONE);
    ASSERT_EQ(GFX_Init(), ERR_NONE);
    ASSERT_EQ(SURF_Screen(&screen_), ERR_NONE);
  }

  void TearDown() override {
    // screen_ is set by the last step of SetUp, so a skipped test does not shut down layers it
    // never started.
    if (screen_) {
      GFX_Shutdown();
      DBG_Shutdown();
      MEM_Shutdown();
      PLAT_Shutdown();
      PLAT_InitHeadless();
    }
    // The guard matters: kill with -1 would signal every process the user may signal. waitpid then
    // reaps the server so no zombie stays behind.
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    unsetenv("DISPLAY");
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // Xvfb chooses a free display number itself and writes it to descriptor 3, here a file in the
  // test's folder. The parent polls that file for about five seconds; display_ stays empty if no
  // number arrives, which SetUp checks.
  void StartServer() {
    const fs::path displayFile = fs::path(folder_) / "display";
    server_ = fork();
    if (server_ == 0) {
      const int fd = open(displayFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 3);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
      // Reached only if exec fails; _exit keeps the forked copy from running the test program's
      // exit handlers or flushing its buffers.
      _exit(127);
    }
    for (int i = 0; i < 100 && display_.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(displayFile);
      std::string number;
      if (in >> number) display_ = ":" + number;
    }
  }

  // Lets the window's events run, then reads the window through import as
  // 0x00RRGGBB pixels.
  std::vector<uint32_t> Window(int* width, int* height) {
    // About 300 ms of event handling, giving the drawing time to reach the X server before the
    // capture.
    for (int i = 0; i < 10; ++i) {
      PLAT_EventDispatch();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    const std::string ppm = folder_ + "/window.ppm";
    const std::string command = "import -window Marrowfen -depth 8 ppm:" + ppm + " 2>/dev/null";
    for (int attempt = 0; attempt < 20 && std::system(command.c_str()) != 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ifstream in(ppm, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    std::istringstream header(std::string(file.begin(), file.begin() + std::min<size_t>(file.size(), 64)));
    std::string magic;
    int maxval = 0;
    header >> magic >> *width >> *height >> maxval;
    std::vector<uint32_t> pixels;
    // tellg stands just behind the maximum value, and one whitespace byte separates it from the
    // samples: "P6\n160 120\n255\n" gives 14, so pixels start at 15.
    for (size_t at = size_t(header.tellg()) + 1; at + 2 < file.size(); at += 3) {
      pixels.push_back((uint32_t(file[at]) << 16) | (uint32_t(file[at + 1]) << 8) | file[at + 2]);
    }
    return pixels;
  }

  // Every window pixel against the screen pixel it stands for.
  void ExpectWindowShowsTheScreen() {
    int width = 0, height = 0, pitch = 0, windowWidth = 0, windowHeight = 0;
    const uint32_t* shown = PLAT_ScreenPixels(&width, &height, &pitch);
    const std::vector<uint32_t> window = Window(&windowWidth, &windowHeight);
    const int zoom = GetParam();
    ASSERT_EQ(windowWidth, width * zoom);
    ASSERT_EQ(windowHeight, height * zoom);
    ASSERT_EQ(window.size(), size_t(windowWidth) * size_t(windowHeight));
    int wrong = 0;
    for (int y = 0; y < windowHeight; ++y) {
      for (int x = 0; x < windowWidth; ++x) {
        // Division maps a zoom-sized block to one screen pixel: at zoom 2, window pixel 5,3 is
        // compared with screen pixel 2,1. pitch counts pixels here, not bytes.
        const uint32_t want = shown[(y / zoom) * pitch + x / zoom],
                       got = window[size_t(y) * size_t(windowWidth) + size_t(x)];
        // Only the first four differences are printed, but all are counted.
        if (want != got && ++wrong < 5)
          ADD_FAILURE() << "window " << x << "," << y << std::hex << ": " << got << " not " << want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::string folder_, display_;
  pid_t server_ = -1;
  Surface* screen_ = nullptr;
};

TEST_P(GfxWindowTest, TheWindowShowsTheScreensPixels) {
  // Covers the whole 160x120 screen first, so the comparison does not depend on earlier contents.
  GFX_FillRect(screen_, nullptr, 0, 0, 160, 120, 0x336699, 0);
  GFX_FillOval(screen_, nullptr, 10, 10, 60, 40, 0xFF8040, 0);
  const GfxPoint triangle[] = {{90, 110}, {150, 20}, {158, 115}};
  GFX_FillPolygon(screen_, nullptr, triangle, 3, 0, 0, 0, 0xFFFFFF);
  ExpectWindowShowsTheScreen();
  // A small change shows, and the rest of the window keeps its pixels.
  GFX_FillRect(screen_, nullptr, 30, 60, 7, 5, 0x00FF00, 0);
  ExpectWindowShowsTheScreen();
}

// Zoom 1 checks the plain copy, zoom 2 the scaling.
INSTANTIATE_TEST_SUITE_P(Zoom, GfxWindowTest, testing::Values(1, 2));

}  // namespace
