#include "platform/loader/dll_image.h"

#include <algorithm>

namespace vn {
namespace {

// Above this an address or size in a header is refused, so sums of two never overflow.
constexpr std::uint64_t kMaxAddress = std::uint64_t{1} << 46;
// Real libraries have four or five loadable segments.
constexpr std::size_t kMaxLoads = 32;

struct DynamicValues {
  std::uint64_t strtab = 0, strsz = 0, symtab = 0, hash = 0, gnu_hash = 0;
  std::uint64_t rela = 0, relasz = 0, jmprel = 0, pltrelsz = 0;
  std::uint64_t versym = 0, verneed = 0, verneednum = 0;
  std::uint64_t init = 0, fini = 0, init_array = 0, init_arraysz = 0, fini_array = 0,
                fini_arraysz = 0;
};

class ImageCheck {
 public:
  ImageCheck(const unsigned char* image, std::size_t size, DllLayout& layout)
      : image_(image), size_(size), layout_(layout) {}

  bool run() {
    DynamicValues values;
    return check_header() && check_segments() && check_dynamic(values) && check_tables(values) &&
           check_relocations() && check_code(values);
  }

 private:
  template <class T>
  bool read(std::uint64_t offset, T& value) const {
    if (offset > size_ || sizeof value > size_ - offset) return false;
    value = dll_read<T>(image_, offset);
    return true;
  }

  // Offset in the image of [address, address + length) when it lies in the file part of one
  // loadable segment that has the flags asked for.
  bool file_offset(std::uint64_t address, std::uint64_t length, std::uint64_t& offset,
                   std::uint32_t flags = 0) const {
    for (std::size_t i = 0; i < load_count_; ++i) {
      const Elf64_Phdr& load = loads_[i];
      if (address < load.p_vaddr || (load.p_flags & flags) != flags) continue;
      std::uint64_t inside = address - load.p_vaddr;
      if (inside <= load.p_filesz && length <= load.p_filesz - inside) {
        offset = load.p_offset + inside;
        return true;
      }
    }
    return false;
  }

  // Whether [address, address + length) lies in the memory of one loadable segment with flags.
  bool in_memory(std::uint64_t address, std::uint64_t length, std::uint32_t flags = 0) const {
    for (std::size_t i = 0; i < load_count_; ++i) {
      const Elf64_Phdr& load = loads_[i];
      if (address < load.p_vaddr || (load.p_flags & flags) != flags) continue;
      std::uint64_t inside = address - load.p_vaddr;
      if (inside <= load.p_memsz && length <= load.p_memsz - inside) return true;
    }
    return false;
  }

  bool valid_string(std::uint64_t offset) const {
    if (offset >= layout_.strings_size) return false;
    const void* end =
        std::memchr(image_ + layout_.strings + offset, 0, layout_.strings_size - offset);
    return end != nullptr;
  }

  bool check_header() {
    Elf64_Ehdr header;
    if (!read(0, header)) return false;
    const unsigned char* ident = header.e_ident;
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_CLASS] != ELFCLASS64 ||
        ident[EI_DATA] != ELFDATA2LSB || ident[EI_VERSION] != EV_CURRENT ||
        (ident[EI_OSABI] != ELFOSABI_SYSV && ident[EI_OSABI] != ELFOSABI_GNU))
      return false;
    if (header.e_type != ET_DYN || header.e_machine != EM_X86_64 ||
        header.e_version != EV_CURRENT || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum == 0 || header.e_phnum == PN_XNUM)
      return false;
    std::uint64_t table_size = std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
    if (header.e_phoff > size_ || table_size > size_ - header.e_phoff) return false;
    layout_.program_headers = header.e_phoff;
    layout_.program_header_count = header.e_phnum;
    return true;
  }

  bool check_segments() {
    const std::uint64_t page = layout_.page_size;
    bool have_dynamic = false;
    Elf64_Phdr dynamic{};
    Elf64_Phdr relro{};
    Elf64_Phdr unwind{};
    for (std::size_t i = 0; i < layout_.program_header_count; ++i) {
      Elf64_Phdr header = dll_program_header(image_, layout_, i);
      if (header.p_type == PT_TLS) return false;  // no thread-local data outside the system loader
      if (header.p_type == PT_DYNAMIC) {
        dynamic = header;
        have_dynamic = true;
      }
      if (header.p_type == PT_GNU_RELRO) relro = header;
      if (header.p_type == PT_GNU_EH_FRAME) unwind = header;
      if (header.p_type != PT_LOAD || header.p_memsz == 0) continue;
      if (header.p_filesz > header.p_memsz || header.p_offset > size_ ||
          header.p_filesz > size_ - header.p_offset || header.p_vaddr > kMaxAddress ||
          header.p_memsz > kMaxDllSpan || load_count_ == kMaxLoads)
        return false;
      std::uint64_t first_page = header.p_vaddr & ~(page - 1);
      std::uint64_t end_page = (header.p_vaddr + header.p_memsz + page - 1) & ~(page - 1);
      // Ascending and never sharing a page, so each page gets one segment's protection.
      if (load_count_ == 0) {
        layout_.span_start = first_page;
        layout_.headers_loaded = header.p_offset == 0 && header.p_filesz >= sizeof(Elf64_Ehdr);
        layout_.headers_address = header.p_vaddr;
      } else if (first_page < layout_.span_end) {
        return false;
      }
      layout_.span_end = end_page;
      loads_[load_count_++] = header;
    }
    if (load_count_ == 0 || !have_dynamic || layout_.span_end - layout_.span_start > kMaxDllSpan)
      return false;
    if (!file_offset(dynamic.p_vaddr, dynamic.p_filesz, layout_.dynamic)) return false;
    dynamic_size_ = dynamic.p_filesz;
    if (relro.p_memsz != 0) {
      if (!in_memory(relro.p_vaddr, relro.p_memsz)) return false;
      layout_.relro_start = relro.p_vaddr & ~(page - 1);
      layout_.relro_end = (relro.p_vaddr + relro.p_memsz) & ~(page - 1);
      if (layout_.relro_end < layout_.relro_start) layout_.relro_end = layout_.relro_start;
    }
    find_unwind_tables(unwind);
    return true;
  }

  // The unwind tables are optional: an image whose header table is not in the one form linkers
  // write (version 1, a 32-bit offset from the field) simply has none registered.
  void find_unwind_tables(const Elf64_Phdr& header) {
    constexpr unsigned char kRelativeSigned32 = 0x1b;  // DW_EH_PE_pcrel | DW_EH_PE_sdata4
    std::uint64_t offset;
    if (header.p_memsz < 8 || !file_offset(header.p_vaddr, 8, offset, PF_R)) return;
    if (image_[offset] != 1 || image_[offset + 1] != kRelativeSigned32) return;
    auto distance = dll_read<std::int32_t>(image_, offset + 4);
    std::uint64_t address = header.p_vaddr + 4 + static_cast<std::uint64_t>(std::int64_t{distance});
    if (in_memory(address, 4, PF_R)) layout_.eh_frame = address;
  }

  bool check_dynamic(DynamicValues& values) {
    const std::uint64_t capacity = dynamic_size_ / sizeof(Elf64_Dyn);
    std::uint64_t count = 0;
    for (;; ++count) {
      if (count == capacity) return false;  // no DT_NULL
      Elf64_Dyn entry = dll_dynamic_entry(image_, layout_, count);
      std::uint64_t value = entry.d_un.d_val;
      switch (entry.d_tag) {
        case DT_NULL:
          layout_.dynamic_count = count;
          return true;
        case DT_NEEDED:
          ++layout_.needed_count;
          break;
        case DT_STRTAB:
          values.strtab = value;
          break;
        case DT_STRSZ:
          values.strsz = value;
          break;
        case DT_SYMTAB:
          values.symtab = value;
          break;
        case DT_HASH:
          values.hash = value;
          break;
        case DT_GNU_HASH:
          values.gnu_hash = value;
          break;
        case DT_RELA:
          values.rela = value;
          break;
        case DT_RELASZ:
          values.relasz = value;
          break;
        case DT_JMPREL:
          values.jmprel = value;
          break;
        case DT_PLTRELSZ:
          values.pltrelsz = value;
          break;
        case DT_VERSYM:
          values.versym = value;
          break;
        case DT_VERNEED:
          values.verneed = value;
          break;
        case DT_VERNEEDNUM:
          values.verneednum = value;
          break;
        case DT_INIT:
          values.init = value;
          break;
        case DT_FINI:
          values.fini = value;
          break;
        case DT_INIT_ARRAY:
          values.init_array = value;
          break;
        case DT_INIT_ARRAYSZ:
          values.init_arraysz = value;
          break;
        case DT_FINI_ARRAY:
          values.fini_array = value;
          break;
        case DT_FINI_ARRAYSZ:
          values.fini_arraysz = value;
          break;
        case DT_RELAENT:
        case DT_SYMENT:
          if (value != 24) return false;
          break;
        case DT_PLTREL:
          if (value != DT_RELA) return false;
          break;
        case DT_FLAGS:
          if (value & DF_STATIC_TLS) return false;
          break;
        // Implicit-addend and packed relocations, and pre-initialisers, are not supported.
        case DT_REL:
        case DT_RELSZ:
        case DT_RELENT:
        case DT_RELR:
        case DT_RELRSZ:
        case DT_RELRENT:
        case DT_PREINIT_ARRAY:
        case DT_PREINIT_ARRAYSZ:
          return false;
        default:
          break;
      }
    }
  }

  bool gnu_hash_count(std::uint64_t address, std::uint64_t& count) const {
    std::uint64_t offset;
    std::uint32_t header[4];  // buckets, first hashed symbol, bloom words, bloom shift
    if (!file_offset(address, sizeof header, offset)) return false;
    std::memcpy(header, image_ + offset, sizeof header);
    std::uint64_t buckets_address = address + sizeof header + std::uint64_t{header[2]} * 8;
    std::uint64_t buckets_size = std::uint64_t{header[0]} * 4;
    if (!file_offset(buckets_address, buckets_size, offset)) return false;
    std::uint32_t last = 0;
    for (std::uint64_t i = 0; i < header[0]; ++i)
      last = std::max(last, dll_read<std::uint32_t>(image_, offset + i * 4));
    if (last < header[1]) {
      count = header[1];
      return true;
    }
    std::uint64_t chains_address = buckets_address + buckets_size;
    for (std::uint64_t i = last;; ++i) {  // ends where the chain ends or the table leaves the image
      if (!file_offset(chains_address + (i - header[1]) * 4, 4, offset)) return false;
      if (dll_read<std::uint32_t>(image_, offset) & 1) {
        count = i + 1;
        return true;
      }
    }
  }

  bool symbol_count(const DynamicValues& values, std::uint64_t& count) const {
    std::uint64_t offset;
    if (values.hash) {
      if (!file_offset(values.hash, 8, offset)) return false;
      count = dll_read<std::uint32_t>(image_, offset + 4);
      return true;
    }
    if (values.gnu_hash) return gnu_hash_count(values.gnu_hash, count);
    // Without a hash table the symbols end where the strings begin, as linkers lay them out.
    if (values.strtab <= values.symtab) return false;
    count = (values.strtab - values.symtab) / sizeof(Elf64_Sym);
    return true;
  }

  bool check_versions(std::uint64_t address, std::uint64_t count) {
    std::uint64_t steps = 0;
    const std::uint64_t step_limit = size_ / sizeof(Elf64_Vernaux) + 1;
    for (std::uint64_t n = 0; n < count; ++n) {
      std::uint64_t offset;
      if (!file_offset(address, sizeof(Elf64_Verneed), offset)) return false;
      auto need = dll_read<Elf64_Verneed>(image_, offset);
      if (!valid_string(need.vn_file)) return false;
      std::uint64_t aux_address = address + need.vn_aux;
      for (std::uint32_t a = 0; a < need.vn_cnt; ++a) {
        if (++steps > step_limit || !file_offset(aux_address, sizeof(Elf64_Vernaux), offset))
          return false;
        auto aux = dll_read<Elf64_Vernaux>(image_, offset);
        std::uint32_t index = aux.vna_other & 0x7fff;
        if (index >= kMaxDllVersions || !valid_string(aux.vna_name) ||
            *dll_string(image_, layout_, aux.vna_name) == 0)
          return false;
        if (index >= 2) layout_.version_names[index] = aux.vna_name;
        aux_address += aux.vna_next;
      }
      if (need.vn_next == 0) break;
      if (++steps > step_limit) return false;
      address += need.vn_next;
    }
    return true;
  }

  bool relocation_table(std::uint64_t address, std::uint64_t size, DllTable& table) const {
    if (size == 0) return true;
    if (size % sizeof(Elf64_Rela) != 0 || !file_offset(address, size, table.offset)) return false;
    table.count = size / sizeof(Elf64_Rela);
    return true;
  }

  bool check_tables(const DynamicValues& values) {
    if (!values.strtab || !values.symtab || values.strsz == 0) return false;
    if (!file_offset(values.strtab, values.strsz, layout_.strings, PF_R)) return false;
    layout_.strings_address = values.strtab;
    layout_.strings_size = values.strsz;
    std::uint64_t count = 0;
    if (!symbol_count(values, count) || count > size_ / sizeof(Elf64_Sym) ||
        !file_offset(values.symtab, count * sizeof(Elf64_Sym), layout_.symbols, PF_R))
      return false;
    layout_.symbols_address = values.symtab;
    layout_.symbol_count = count;
    if (values.versym &&
        !file_offset(values.versym, count * sizeof(Elf64_Half), layout_.symbol_versions))
      return false;
    if (values.verneed && !check_versions(values.verneed, values.verneednum)) return false;
    for (std::uint64_t i = 0; i < layout_.dynamic_count; ++i) {
      Elf64_Dyn entry = dll_dynamic_entry(image_, layout_, i);
      if (entry.d_tag == DT_NEEDED &&
          (!valid_string(entry.d_un.d_val) || *dll_string(image_, layout_, entry.d_un.d_val) == 0))
        return false;
    }
    return relocation_table(values.rela, values.relasz, layout_.relocations[0]) &&
           relocation_table(values.jmprel, values.pltrelsz, layout_.relocations[1]);
  }

  bool check_symbol(std::uint64_t index) const {
    if (index >= layout_.symbol_count) return false;
    if (index == 0) return true;  // stands for the value 0
    Elf64_Sym symbol = dll_symbol(image_, layout_, index);
    int type = ELF64_ST_TYPE(symbol.st_info);
    if (!valid_string(symbol.st_name) || type == STT_TLS || type == STT_GNU_IFUNC) return false;
    if (symbol.st_shndx == SHN_UNDEF) {
      if (*dll_string(image_, layout_, symbol.st_name) == 0) return false;
      if (!layout_.symbol_versions) return true;
      std::uint32_t version =
          dll_read<Elf64_Half>(image_, layout_.symbol_versions + index * sizeof(Elf64_Half)) &
          0x7fff;
      return version < 2 || (version < kMaxDllVersions && layout_.version_names[version] != 0);
    }
    if (symbol.st_shndx == SHN_ABS) return true;
    return symbol.st_value >= layout_.span_start && symbol.st_value <= layout_.span_end;
  }

  bool check_relocations() const {
    for (const DllTable& table : layout_.relocations) {
      for (std::uint64_t i = 0; i < table.count; ++i) {
        Elf64_Rela relocation = dll_relocation(image_, table, i);
        std::uint32_t type = ELF64_R_TYPE(relocation.r_info);
        if (type == R_X86_64_NONE) continue;
        if (!in_memory(relocation.r_offset, sizeof(std::uint64_t))) return false;
        switch (type) {
          case R_X86_64_RELATIVE:
            break;
          case R_X86_64_64:
          case R_X86_64_GLOB_DAT:
          case R_X86_64_JUMP_SLOT:
            if (!check_symbol(ELF64_R_SYM(relocation.r_info))) return false;
            break;
          default:
            return false;  // thread-local, indirect, copy and 32-bit forms
        }
      }
    }
    return true;
  }

  bool check_code(const DynamicValues& values) {
    if (values.init && !in_memory(values.init, 1, PF_X)) return false;
    if (values.fini && !in_memory(values.fini, 1, PF_X)) return false;
    if (values.init_arraysz % 8 != 0 || values.fini_arraysz % 8 != 0) return false;
    // Read again once the segments have their protections.
    if (values.init_arraysz && !in_memory(values.init_array, values.init_arraysz, PF_R))
      return false;
    if (values.fini_arraysz && !in_memory(values.fini_array, values.fini_arraysz, PF_R))
      return false;
    layout_.init = values.init;
    layout_.fini = values.fini;
    layout_.init_array = values.init_array;
    layout_.init_array_count = values.init_arraysz / 8;
    layout_.fini_array = values.fini_array;
    layout_.fini_array_count = values.fini_arraysz / 8;
    return true;
  }

  const unsigned char* image_;
  std::size_t size_;
  DllLayout& layout_;
  Elf64_Phdr loads_[kMaxLoads] = {};
  std::size_t load_count_ = 0;
  std::uint64_t dynamic_size_ = 0;
};

}  // namespace

bool parse_dll_image(const unsigned char* image, std::size_t size, std::size_t page_size,
                     DllLayout& layout) {
  layout = DllLayout{};
  if (!image || page_size == 0 || (page_size & (page_size - 1)) != 0) return false;
  layout.page_size = page_size;
  if (ImageCheck(image, size, layout).run()) return true;
  layout = DllLayout{};
  return false;
}

const char* dll_symbol_version(const unsigned char* image, const DllLayout& layout,
                               std::size_t index) {
  if (!layout.symbol_versions) return nullptr;
  std::uint32_t version =
      dll_read<Elf64_Half>(image, layout.symbol_versions + index * sizeof(Elf64_Half)) & 0x7fff;
  if (version < 2 || version >= kMaxDllVersions || layout.version_names[version] == 0)
    return nullptr;
  return dll_string(image, layout, layout.version_names[version]);
}

}  // namespace vn
