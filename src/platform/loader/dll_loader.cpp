#include "platform/loader/dll_loader.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "platform/loader/dll_image.h"

namespace vn {
namespace {

using Initialiser = void (*)(int, char**, char**);
using Finaliser = void (*)();

// One load in progress: the checked image and the record being filled.
struct Loading {
  const unsigned char* image;
  const DllLayout& layout;
  LoadedModule* module;

  std::uintptr_t address(std::uint64_t image_address) const {
    return reinterpret_cast<std::uintptr_t>(module->base) + image_address;
  }
};

int protection_of(std::uint32_t flags) {
  return ((flags & PF_R) ? PROT_READ : 0) | ((flags & PF_W) ? PROT_WRITE : 0) |
         ((flags & PF_X) ? PROT_EXEC : 0);
}

void copy_segments(const Loading& load) {
  for (std::size_t i = 0; i < load.layout.program_header_count; ++i) {
    Elf64_Phdr header = dll_program_header(load.image, load.layout, i);
    if (header.p_type != PT_LOAD || header.p_memsz == 0 || header.p_filesz == 0) continue;
    std::memcpy(reinterpret_cast<void*>(load.address(header.p_vaddr)), load.image + header.p_offset,
                header.p_filesz);
  }
}

bool open_needed_libraries(const Loading& load) {
  LoadedModule& module = *load.module;
  const LoaderApis& apis = module.apis;
  for (std::size_t i = 0; i < load.layout.dynamic_count; ++i) {
    Elf64_Dyn entry = dll_dynamic_entry(load.image, load.layout, i);
    if (entry.d_tag != DT_NEEDED) continue;
    void* handle =
        apis.dlopen(dll_string(load.image, load.layout, entry.d_un.d_val), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    auto* grown = static_cast<void**>(
        apis.realloc(module.library_handles,
                     (static_cast<std::size_t>(module.library_count) + 1) * sizeof(void*)));
    if (!grown) {
      apis.dlclose(handle);
      return false;
    }
    module.library_handles = grown;
    grown[module.library_count++] = handle;
  }
  return true;
}

// A symbol of the whole process, else of the needed libraries in their order: the system loader's
// order, so that what the program interposes (a sanitizer's allocator) serves the library too.
// The default definition of the name is taken, as by a program linked now against the same
// libraries; the version asked for only counts when the name has no default definition.
void* find_import(const LoadedModule& module, const char* name, const char* version) {
  const LoaderApis& apis = module.apis;
  for (int versioned = 0; versioned <= (version ? 1 : 0); ++versioned) {
    for (std::int32_t i = -1; i < module.library_count; ++i) {
      void* handle = i < 0 ? RTLD_DEFAULT : module.library_handles[i];
      void* found = versioned ? apis.dlvsym(handle, name, version) : apis.dlsym(handle, name);
      if (found) return found;
    }
  }
  return nullptr;
}

bool symbol_value(const Loading& load, std::uint64_t index, std::uint64_t& value) {
  value = 0;
  if (index == 0) return true;
  Elf64_Sym symbol = dll_symbol(load.image, load.layout, index);
  if (symbol.st_shndx != SHN_UNDEF) {
    value = symbol.st_shndx == SHN_ABS ? symbol.st_value : load.address(symbol.st_value);
    return true;
  }
  const LoadedModule& module = *load.module;
  const char* name = dll_string(load.image, load.layout, symbol.st_name);
  const char* version = dll_symbol_version(load.image, load.layout, index);
  void* found = find_import(module, name, version);
  value = reinterpret_cast<std::uintptr_t>(found);
  return found || ELF64_ST_BIND(symbol.st_info) == STB_WEAK;
}

bool relocate(const Loading& load) {
  for (const DllTable& table : load.layout.relocations) {
    for (std::size_t i = 0; i < table.count; ++i) {
      Elf64_Rela relocation = dll_relocation(load.image, table, i);
      std::uint64_t value = 0;
      switch (ELF64_R_TYPE(relocation.r_info)) {
        case R_X86_64_RELATIVE:
          value = load.address(relocation.r_addend);
          break;
        case R_X86_64_64:
          if (!symbol_value(load, ELF64_R_SYM(relocation.r_info), value)) return false;
          value += relocation.r_addend;
          break;
        case R_X86_64_GLOB_DAT:
        case R_X86_64_JUMP_SLOT:
          if (!symbol_value(load, ELF64_R_SYM(relocation.r_info), value)) return false;
          break;
        default:
          continue;  // R_X86_64_NONE; the checks refused every other type
      }
      std::memcpy(reinterpret_cast<void*>(load.address(relocation.r_offset)), &value, sizeof value);
    }
  }
  return true;
}

// Whether address lies in the memory of an executable segment of the image.
bool in_code(const Loading& load, std::uintptr_t address) {
  for (std::size_t i = 0; i < load.layout.program_header_count; ++i) {
    Elf64_Phdr header = dll_program_header(load.image, load.layout, i);
    if (header.p_type != PT_LOAD || !(header.p_flags & PF_X)) continue;
    std::uintptr_t start = load.address(header.p_vaddr);
    if (address >= start && address - start < header.p_memsz) return true;
  }
  return false;
}

bool skipped_entry(std::uintptr_t entry) { return entry == 0 || entry == ~std::uintptr_t{0}; }

std::uintptr_t array_entry(std::uintptr_t array, std::size_t index) {
  std::uintptr_t entry;
  std::memcpy(&entry, reinterpret_cast<const void*>(array + index * sizeof entry), sizeof entry);
  return entry;
}

// After relocation: every initialiser and finaliser the arrays name must be code of the image.
bool check_code_arrays(const Loading& load) {
  const DllLayout& layout = load.layout;
  for (std::size_t i = 0; i < layout.init_array_count; ++i) {
    std::uintptr_t entry = array_entry(load.address(layout.init_array), i);
    if (!skipped_entry(entry) && !in_code(load, entry)) return false;
  }
  for (std::size_t i = 0; i < layout.fini_array_count; ++i) {
    std::uintptr_t entry = array_entry(load.address(layout.fini_array), i);
    if (!skipped_entry(entry) && !in_code(load, entry)) return false;
  }
  return true;
}

bool protect_dll_sections(const Loading& load) {
  const DllLayout& layout = load.layout;
  const LoaderApis& apis = load.module->apis;
  const std::uint64_t page = layout.page_size;
  auto protect = [&](std::uint64_t start, std::uint64_t end, int protection) {
    return end <= start || apis.mprotect(reinterpret_cast<void*>(load.address(start)), end - start,
                                         protection) == 0;
  };
  std::uint64_t previous_end = layout.span_start;
  for (std::size_t i = 0; i < layout.program_header_count; ++i) {
    Elf64_Phdr header = dll_program_header(load.image, layout, i);
    if (header.p_type != PT_LOAD || header.p_memsz == 0) continue;
    std::uint64_t first = header.p_vaddr & ~(page - 1);
    std::uint64_t end = (header.p_vaddr + header.p_memsz + page - 1) & ~(page - 1);
    if (!protect(previous_end, first, PROT_NONE) ||
        !protect(first, end, protection_of(header.p_flags)))
      return false;
    previous_end = end;
  }
  return protect(layout.relro_start, layout.relro_end, PROT_READ);
}

// The unwinder of libgcc (which every C++ library needs) finds frames of the system loader's
// libraries by itself; ours must be registered with it.
void register_unwind_tables(const Loading& load) {
  LoadedModule& module = *load.module;
  if (!load.layout.eh_frame) return;
  using Registration = void (*)(void*);
  auto enter = reinterpret_cast<Registration>(find_import(module, "__register_frame", nullptr));
  auto leave = reinterpret_cast<Registration>(find_import(module, "__deregister_frame", nullptr));
  if (!enter || !leave) return;
  module.unwind_tables = reinterpret_cast<void*>(load.address(load.layout.eh_frame));
  module.deregister_unwind_tables = leave;
  enter(module.unwind_tables);
}

void run_initialisers(const Loading& load) {
  const DllLayout& layout = load.layout;
  static char* no_arguments[] = {nullptr};
  if (layout.init)
    reinterpret_cast<Initialiser>(load.address(layout.init))(0, no_arguments, environ);
  for (std::size_t i = 0; i < layout.init_array_count; ++i) {
    std::uintptr_t entry = array_entry(load.address(layout.init_array), i);
    if (!skipped_entry(entry)) reinterpret_cast<Initialiser>(entry)(0, no_arguments, environ);
  }
  load.module->attached = 1;
}

}  // namespace

void resolve_loader_apis(LoaderApis& apis) {
  apis.mmap = ::mmap;
  apis.mprotect = ::mprotect;
  apis.munmap = ::munmap;
  apis.dlopen = ::dlopen;
  apis.dlsym = ::dlsym;
  apis.dlvsym = ::dlvsym;
  apis.dlclose = ::dlclose;
  apis.malloc = std::malloc;
  apis.realloc = std::realloc;
  apis.free = std::free;
  long page = sysconf(_SC_PAGESIZE);
  apis.page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
}

LoadedModule* load_dll_from_memory(const void* image, std::size_t size) {
  LoaderApis apis;
  resolve_loader_apis(apis);
  return map_dll_image(static_cast<const unsigned char*>(image), size, apis);
}

LoadedModule* load_dll_from_memory(const void* image, std::size_t size, const LoaderApis& apis) {
  return map_dll_image(static_cast<const unsigned char*>(image), size, apis);
}

LoadedModule* map_dll_image(const unsigned char* image, std::size_t size, const LoaderApis& apis) {
  DllLayout layout;
  if (!parse_dll_image(image, size, apis.page_size, layout)) return nullptr;
  const std::size_t span = layout.span_end - layout.span_start;
  void* mapping = apis.mmap(nullptr, span, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED || !mapping) return nullptr;
  void* record = apis.malloc(sizeof(LoadedModule));
  if (!record) {
    apis.munmap(mapping, span);
    return nullptr;
  }
  auto* module = new (record) LoadedModule;
  module->apis = apis;
  module->mapping = static_cast<unsigned char*>(mapping);
  module->mapping_size = span;
  module->base = reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(mapping) -
                                                  layout.span_start);
  Loading load{image, layout, module};
  module->library_handles = static_cast<void**>(apis.malloc(sizeof(void*)));
  if (!module->library_handles) {
    unload_dll_image(module);
    return nullptr;
  }
  module->library_handles[0] = nullptr;

  copy_segments(load);
  if (layout.headers_loaded)
    module->headers = reinterpret_cast<const void*>(load.address(layout.headers_address));
  module->symbols = reinterpret_cast<const unsigned char*>(load.address(layout.symbols_address));
  module->symbol_count = layout.symbol_count;
  module->strings = reinterpret_cast<const char*>(load.address(layout.strings_address));
  module->strings_size = layout.strings_size;
  if (layout.fini) module->fini = load.address(layout.fini);
  if (layout.fini_array_count) {
    module->fini_array = load.address(layout.fini_array);
    module->fini_array_count = layout.fini_array_count;
  }
  if (!open_needed_libraries(load) || !relocate(load) || !check_code_arrays(load) ||
      !protect_dll_sections(load)) {
    unload_dll_image(module);
    return nullptr;
  }
  register_unwind_tables(load);
  run_initialisers(load);
  return module;
}

void unload_dll_image(LoadedModule* module) {
  if (!module) return;
  const LoaderApis apis = module->apis;
  if (module->attached) {
    for (std::size_t i = module->fini_array_count; i-- > 0;) {
      std::uintptr_t entry = array_entry(module->fini_array, i);
      if (!skipped_entry(entry)) reinterpret_cast<Finaliser>(entry)();
    }
    if (module->fini) reinterpret_cast<Finaliser>(module->fini)();
    module->attached = 0;
  }
  if (module->deregister_unwind_tables) module->deregister_unwind_tables(module->unwind_tables);
  if (module->library_handles) {
    for (std::int32_t i = 0; i < module->library_count; ++i)
      apis.dlclose(module->library_handles[i]);
    apis.free(module->library_handles);
  }
  if (module->mapping) apis.munmap(module->mapping, module->mapping_size);
  apis.free(module);
}

void* find_dll_export(const LoadedModule* module, const char* name) {
  return scan_export_names(module, name);
}

void* scan_export_names(const LoadedModule* module, const char* name) {
  if (!module || !name) return nullptr;
  const std::size_t length = std::strlen(name);
  const auto mapping = reinterpret_cast<std::uintptr_t>(module->mapping);
  for (std::size_t i = 1; i < module->symbol_count; ++i) {
    Elf64_Sym symbol;
    std::memcpy(&symbol, module->symbols + i * sizeof symbol, sizeof symbol);
    int type = ELF64_ST_TYPE(symbol.st_info);
    int binding = ELF64_ST_BIND(symbol.st_info);
    int visibility = ELF64_ST_VISIBILITY(symbol.st_other);
    if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx == SHN_ABS ||
        (type != STT_FUNC && type != STT_OBJECT && type != STT_NOTYPE) ||
        (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) ||
        (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
      continue;
    // The tables may be anything in a damaged module: read them within their bounds only.
    if (symbol.st_name >= module->strings_size ||
        module->strings_size - symbol.st_name < length + 1 ||
        std::memcmp(module->strings + symbol.st_name, name, length + 1) != 0)
      continue;
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(module->base) + symbol.st_value;
    if (address < mapping || address - mapping >= module->mapping_size) return nullptr;
    return reinterpret_cast<void*>(address);
  }
  return nullptr;
}

bool call_dll_function(const void* function, std::intptr_t* result,
                       std::initializer_list<std::optional<std::intptr_t>> arguments) {
  constexpr std::size_t kMaxArguments = 15;
  if (!function || arguments.size() > kMaxArguments) return false;
  std::intptr_t a[kMaxArguments] = {};
  std::size_t count = 0;
  for (const auto& argument : arguments)
    if (argument) a[count++] = *argument;
  // Under the System V convention the caller removes what it pushed, so passing all fifteen
  // (the absent ones as 0) suits a function that takes any number of them.
  using Function =
      std::intptr_t (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
  auto target = reinterpret_cast<Function>(const_cast<void*>(function));
  std::intptr_t value = target(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                               a[11], a[12], a[13], a[14]);
  if (result) *result = value;
  return true;
}

}  // namespace vn
