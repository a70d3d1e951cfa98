#include "support/loader_fixtures.h"

#include <sys/mman.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vn::test {
namespace {

ServiceLog log_state;
LoaderApis real;

bool fails(Service service) {
  int call = ++log_state.calls[service];
  int fail = log_state.fail_call[service];
  return fail == kFailEveryCall || (fail != 0 && fail == call);
}

void* counted_mmap(void* address, std::size_t length, int protection, int flags, int fd,
                   off_t offset) {
  if (fails(kMmap)) return MAP_FAILED;
  void* mapping = real.mmap(address, length, protection, flags, fd, offset);
  if (mapping != MAP_FAILED) ++log_state.live_mappings;
  return mapping;
}
int counted_mprotect(void* address, std::size_t length, int protection) {
  return fails(kMprotect) ? -1 : real.mprotect(address, length, protection);
}
int counted_munmap(void* address, std::size_t length) {
  if (fails(kMunmap)) return -1;
  int result = real.munmap(address, length);
  if (result == 0) --log_state.live_mappings;
  return result;
}
void* counted_dlopen(const char* file, int mode) {
  if (fails(kDlopen)) return nullptr;
  void* handle = real.dlopen(file, mode);
  if (handle) ++log_state.open_libraries;
  return handle;
}
void* counted_dlsym(void* handle, const char* name) {
  return fails(kDlsym) ? nullptr : real.dlsym(handle, name);
}
void* counted_dlvsym(void* handle, const char* name, const char* version) {
  return fails(kDlvsym) ? nullptr : real.dlvsym(handle, name, version);
}
int counted_dlclose(void* handle) {
  if (fails(kDlclose)) return -1;
  int result = real.dlclose(handle);
  if (result == 0) --log_state.open_libraries;
  return result;
}
void* counted_malloc(std::size_t size) {
  if (fails(kMalloc)) return nullptr;
  void* block = real.malloc(size);
  if (block) ++log_state.live_blocks;
  return block;
}
void* counted_realloc(void* block, std::size_t size) {
  if (fails(kRealloc)) return nullptr;
  void* grown = real.realloc(block, size);
  if (grown && !block) ++log_state.live_blocks;
  return grown;
}
void counted_free(void* block) {
  fails(kFree);
  if (block) --log_state.live_blocks;
  real.free(block);
}

}  // namespace

ServiceLog& service_log() { return log_state; }
void reset_service_log() { log_state = ServiceLog{}; }

LoaderApis counting_apis() {
  resolve_loader_apis(real);
  LoaderApis apis = real;
  apis.mmap = counted_mmap;
  apis.mprotect = counted_mprotect;
  apis.munmap = counted_munmap;
  apis.dlopen = counted_dlopen;
  apis.dlsym = counted_dlsym;
  apis.dlvsym = counted_dlvsym;
  apis.dlclose = counted_dlclose;
  apis.malloc = counted_malloc;
  apis.realloc = counted_realloc;
  apis.free = counted_free;
  return apis;
}

std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t ElfBytes::program_header(std::uint32_t type, int index) const {
  Elf64_Ehdr h = header();
  for (std::size_t i = 0; i < h.e_phnum; ++i) {
    std::size_t offset = h.e_phoff + i * sizeof(Elf64_Phdr);
    if (get<Elf64_Phdr>(offset).p_type == type && index-- == 0) return offset;
  }
  throw std::runtime_error("no such program header");
}

std::size_t ElfBytes::file_offset(std::uint64_t address) const {
  Elf64_Ehdr h = header();
  for (std::size_t i = 0; i < h.e_phnum; ++i) {
    auto p = get<Elf64_Phdr>(h.e_phoff + i * sizeof(Elf64_Phdr));
    if (p.p_type == PT_LOAD && address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz)
      return p.p_offset + (address - p.p_vaddr);
  }
  throw std::runtime_error("address outside the file");
}

std::size_t ElfBytes::dynamic_entry(std::int64_t tag) const {
  std::size_t offset = get<Elf64_Phdr>(program_header(PT_DYNAMIC)).p_offset;
  for (;; offset += sizeof(Elf64_Dyn)) {
    auto entry = get<Elf64_Dyn>(offset);
    if (entry.d_tag == tag) return offset;
    if (entry.d_tag == DT_NULL) throw std::runtime_error("no such dynamic entry");
  }
}

std::uint64_t ElfBytes::dynamic_value(std::int64_t tag) const {
  return get<Elf64_Dyn>(dynamic_entry(tag)).d_un.d_val;
}

std::size_t ElfBytes::relocation(std::size_t index) const {
  return file_offset(dynamic_value(DT_RELA)) + index * sizeof(Elf64_Rela);
}

std::size_t ElfBytes::relocation_of_type(std::uint32_t type) const {
  std::size_t count = dynamic_value(DT_RELASZ) / sizeof(Elf64_Rela);
  for (std::size_t i = 0; i < count; ++i)
    if (ELF64_R_TYPE(get<Elf64_Rela>(relocation(i)).r_info) == type) return relocation(i);
  throw std::runtime_error("no such relocation");
}

std::size_t ElfBytes::dynamic_string(const std::string& text) const {
  std::size_t start = file_offset(dynamic_value(DT_STRTAB));
  std::size_t size = dynamic_value(DT_STRSZ);
  std::string table(reinterpret_cast<const char*>(bytes_.data() + start), size);
  std::size_t at = table.find(std::string(1, '\0') + text + std::string(1, '\0'));
  if (at == std::string::npos) throw std::runtime_error("no such string");
  return start + at + 1;
}

std::size_t ElfBytes::dynamic_symbol(const std::string& name) const {
  std::size_t strings = file_offset(dynamic_value(DT_STRTAB));
  std::size_t symbols = file_offset(dynamic_value(DT_SYMTAB));
  for (std::size_t offset = symbols; offset < strings; offset += sizeof(Elf64_Sym)) {
    auto symbol = get<Elf64_Sym>(offset);
    if (name == reinterpret_cast<const char*>(bytes_.data() + strings + symbol.st_name))
      return (offset - symbols) / sizeof(Elf64_Sym);
  }
  throw std::runtime_error("no such symbol");
}

std::size_t ElfBytes::loaded_end() const {
  Elf64_Ehdr h = header();
  std::size_t end = 0;
  for (std::size_t i = 0; i < h.e_phnum; ++i) {
    auto p = get<Elf64_Phdr>(h.e_phoff + i * sizeof(Elf64_Phdr));
    if (p.p_type == PT_LOAD) end = std::max<std::size_t>(end, p.p_offset + p.p_filesz);
  }
  return end;
}

}  // namespace vn::test
