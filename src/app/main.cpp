#include "app/program.h"

int main(int argc, char** argv) {
  vn::Application app(argc, argv);
  return vn::program_start();
}
