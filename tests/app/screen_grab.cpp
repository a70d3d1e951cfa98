// A helper for looking at the running program under a real X server (Xvfb):
//   screen_grab demo <folder>         a demo database and settings file in the program folder
//   screen_grab shot <file.png>       saves the whole screen
//   screen_grab key <Return|Escape>   presses a key on the focused window (XTest)
//   screen_grab click <x> <y>         clicks the left button at a screen position (XTest)
#include <dlfcn.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/profile/profile.h"
#include "platform/text/clock.h"
#include "support/sheet_databases.h"

namespace {

int make_demo(const std::string& folder) {
  using vn::test_support::Record;
  const int month = vn::clock_now().month;
  const int year = vn::clock_now().year;
  std::vector<Record> records;
  const char* names[] = {"张三", "李四", "王五", "赵六", "钱七"};
  for (int i = 0; i < 5; ++i) {
    Record r{names[i], year, month, i + 1};
    r.regular = std::to_string(8 - i % 2);
    r.overtime = std::to_string(i);
    r.late = std::to_string(i == 2 ? 15 : 0);
    records.push_back(r);
  }
  if (!vn::test_support::make_sheet(folder + "/lumosj.mdb", "demo", "一月", records)) return 1;
  const std::string ini = folder + "/kqbpz.ini";
  vn::ini_write(ini, "peizhi", "dangqianbiao", "一月");
  vn::ini_write(ini, "kmima", "lumosj", "demo");  // a plain value is read as it stands
  return 0;
}

// Xlib and XTest, looked up at run time so that the helper links without their headers.
struct FakeInput {
  using OpenDisplay = void* (*)(const char*);
  using StringToKeysym = unsigned long (*)(const char*);
  using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
  using FakeKey = int (*)(void*, unsigned, int, unsigned long);
  using FakeMotion = int (*)(void*, int, int, int, unsigned long);
  using FakeButton = int (*)(void*, unsigned, int, unsigned long);
  using Flush = int (*)(void*);
  StringToKeysym keysym = nullptr;
  KeysymToKeycode keycode = nullptr;
  FakeKey key = nullptr;
  FakeMotion motion = nullptr;
  FakeButton button = nullptr;
  Flush flush = nullptr;
  void* display = nullptr;

  bool open() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    auto open_display = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    keysym = reinterpret_cast<StringToKeysym>(dlsym(x11, "XStringToKeysym"));
    keycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
    flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
    key = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
    motion = reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent"));
    button = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (!open_display || !keysym || !keycode || !flush || !key || !motion || !button) return false;
    display = open_display(nullptr);
    return display != nullptr;
  }
};

int press_key(const char* name) {
  FakeInput x;
  if (!x.open()) return 1;
  const unsigned code = x.keycode(x.display, x.keysym(name));
  x.key(x.display, code, 1, 0);
  x.key(x.display, code, 0, 0);
  x.flush(x.display);
  return 0;
}

int click(int left, int top) {
  FakeInput x;
  if (!x.open()) return 1;
  x.motion(x.display, -1, left, top, 0);
  x.button(x.display, 1, 1, 0);
  x.button(x.display, 1, 0, 0);
  x.flush(x.display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (std::strcmp(argv[1], "demo") == 0) return make_demo(argv[2]);
  if (std::strcmp(argv[1], "key") == 0) return press_key(argv[2]);
  if (std::strcmp(argv[1], "click") == 0 && argc == 4)
    return click(std::atoi(argv[2]), std::atoi(argv[3]));
  QGuiApplication app(argc, argv);
  return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0
                                                                                               : 1;
}
