#include "app/program.h"
#include "platform/ui/chinese_ui.h"

int main(int argc, char** argv) {
  vn::use_chinese_locale();
  vn::Application app(argc, argv);
  vn::install_chinese_ui(app);
  return vn::program_start();
}
