// Library images from arbitrary bytes: every one must be refused cleanly. The load runs with
// services that fail before any code of the image could run (no library opens, no import is
// found, no protection can be set), so an input that passes the checks is mapped, copied and
// relocated, then undone.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/loader/dll_image.h"
#include "platform/loader/dll_loader.h"

namespace {

long live_mappings = 0;

void* counted_mmap(void* address, std::size_t length, int protection, int flags, int fd,
                   off_t offset) {
  void* mapping = mmap(address, length, protection, flags, fd, offset);
  if (mapping != MAP_FAILED) ++live_mappings;
  return mapping;
}
int counted_munmap(void* address, std::size_t length) {
  int result = munmap(address, length);
  if (result == 0) --live_mappings;
  return result;
}
int no_mprotect(void*, std::size_t, int) { return -1; }
void* no_dlopen(const char*, int) { return nullptr; }
void* no_dlsym(void*, const char*) { return nullptr; }
void* no_dlvsym(void*, const char*, const char*) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vn::DllLayout layout;
  vn::parse_dll_image(data, size, 4096, layout);

  vn::LoaderApis apis;
  vn::resolve_loader_apis(apis);
  apis.mmap = counted_mmap;
  apis.munmap = counted_munmap;
  apis.mprotect = no_mprotect;
  apis.dlopen = no_dlopen;
  apis.dlsym = no_dlsym;
  apis.dlvsym = no_dlvsym;
  if (vn::load_dll_from_memory(data, size, apis) != nullptr || live_mappings != 0) std::abort();
  return 0;
}
