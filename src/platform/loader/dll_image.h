// Checks of a library image (an ELF64 x86-64 shared object) before it is mapped. The loader trusts
// nothing in an image that these checks did not look at: after parse_dll_image succeeded, every
// header, table, string and relocation the loader reads lies inside the image bytes, and every
// address it writes or calls lies inside the image's own mapping.
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vn {

// Version indexes an image may use for the symbols it imports (glibc libraries need a handful).
inline constexpr std::size_t kMaxDllVersions = 64;
// The largest address range an image may ask for.
inline constexpr std::uint64_t kMaxDllSpan = std::uint64_t{1} << 30;

// A relocation table of the image: DT_RELA or DT_JMPREL.
struct DllTable {
  std::uint64_t offset = 0;  // in the image bytes
  std::uint64_t count = 0;
};

// What the checks established about an image. Offsets count from the image's first byte,
// addresses are the image's own virtual addresses (0 for a table the image lacks).
struct DllLayout {
  std::uint64_t page_size = 0;
  std::uint64_t span_start = 0;  // first page of the lowest loadable segment
  std::uint64_t span_end = 0;    // end of the last page of the highest one
  std::uint64_t program_headers = 0;
  std::uint16_t program_header_count = 0;
  bool headers_loaded = false;        // the first loadable segment carries the ELF header...
  std::uint64_t headers_address = 0;  // ...at this address

  std::uint64_t dynamic = 0;        // offset of the dynamic section
  std::uint64_t dynamic_count = 0;  // entries before DT_NULL

  std::uint64_t strings = 0;  // offset of the dynamic string table
  std::uint64_t strings_address = 0;
  std::uint64_t strings_size = 0;
  std::uint64_t symbols = 0;  // offset of the dynamic symbol table
  std::uint64_t symbols_address = 0;
  std::uint64_t symbol_count = 0;
  std::uint64_t symbol_versions = 0;  // offset of DT_VERSYM, 0 without
  // String offsets of the version names imports ask for, by version index; 0 for none.
  std::uint32_t version_names[kMaxDllVersions] = {};

  DllTable relocations[2];
  std::uint64_t needed_count = 0;

  std::uint64_t init = 0;
  std::uint64_t init_array = 0;
  std::uint64_t init_array_count = 0;
  std::uint64_t fini = 0;
  std::uint64_t fini_array = 0;
  std::uint64_t fini_array_count = 0;

  std::uint64_t relro_start = 0;  // pages made read-only after relocation; start == end for none
  std::uint64_t relro_end = 0;

  std::uint64_t eh_frame = 0;  // the unwind tables named by PT_GNU_EH_FRAME, 0 for none
};

// Checks the size bytes at image as a library image for this machine and fills layout.
// page_size must be a power of two. Reads nothing outside the bytes and allocates nothing.
bool parse_dll_image(const unsigned char* image, std::size_t size, std::size_t page_size,
                     DllLayout& layout);

// Readers of a checked image: what parse_dll_image accepted lies inside the bytes.
template <class T>
T dll_read(const unsigned char* image, std::uint64_t offset) {
  T value;
  std::memcpy(&value, image + offset, sizeof value);
  return value;
}

inline Elf64_Phdr dll_program_header(const unsigned char* image, const DllLayout& layout,
                                     std::size_t index) {
  return dll_read<Elf64_Phdr>(image, layout.program_headers + index * sizeof(Elf64_Phdr));
}

inline Elf64_Dyn dll_dynamic_entry(const unsigned char* image, const DllLayout& layout,
                                   std::size_t index) {
  return dll_read<Elf64_Dyn>(image, layout.dynamic + index * sizeof(Elf64_Dyn));
}

inline Elf64_Sym dll_symbol(const unsigned char* image, const DllLayout& layout,
                            std::size_t index) {
  return dll_read<Elf64_Sym>(image, layout.symbols + index * sizeof(Elf64_Sym));
}

inline Elf64_Rela dll_relocation(const unsigned char* image, const DllTable& table,
                                 std::size_t index) {
  return dll_read<Elf64_Rela>(image, table.offset + index * sizeof(Elf64_Rela));
}

inline const char* dll_string(const unsigned char* image, const DllLayout& layout,
                              std::uint64_t offset) {
  return reinterpret_cast<const char*>(image + layout.strings + offset);
}

// Version name asked for by the import at symbol index, or null when it names none.
const char* dll_symbol_version(const unsigned char* image, const DllLayout& layout,
                               std::size_t index);

}  // namespace vn
