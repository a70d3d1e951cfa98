#include "platform/loader/dll_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/loader/dll_image.h"
#include "support/loader_fixtures.h"

// Counters the test library's initialiser and finaliser find in the process.
extern "C" {
__attribute__((visibility("default"))) int loader_test_host_init_calls = 0;
__attribute__((visibility("default"))) int loader_test_host_fini_calls = 0;
__attribute__((visibility("default"))) int loader_test_host_destroyed = 0;
}

namespace vn {
namespace {

using test::ElfBytes;
using test::service_log;

std::vector<unsigned char> module_bytes() { return test::read_file(VN_LOADER_TEST_MODULE); }

template <class Function>
Function export_of(const LoadedModule* module, const char* name) {
  return reinterpret_cast<Function>(find_dll_export(module, name));
}

void expect_nothing_held() {
  EXPECT_EQ(service_log().live_mappings, 0);
  EXPECT_EQ(service_log().open_libraries, 0);
  EXPECT_EQ(service_log().live_blocks, 0);
}

// The protection of each page of [start, start + size) from /proc/self/maps, as "r-x" and the like.
std::vector<std::string> page_protections(const unsigned char* start, std::size_t size,
                                          std::size_t page) {
  std::vector<std::string> pages(size / page, "?");
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const auto first = reinterpret_cast<std::uintptr_t>(start);
  while (std::getline(maps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::string permissions;
    std::istringstream in(line);
    in >> std::hex >> from >> dash >> to >> permissions;
    for (std::uintptr_t at = std::max(from, first); at < to && at < first + size; at += page)
      pages[(at - first) / page] = permissions.substr(0, 3);
  }
  return pages;
}

TEST(DllLoader, LoadsBindsAndRunsTheTestLibrary) {
  const std::vector<unsigned char> bytes = module_bytes();
  ASSERT_FALSE(bytes.empty());
  test::reset_service_log();
  const int init_calls = loader_test_host_init_calls;
  LoadedModule* module = load_dll_from_memory(bytes.data(), bytes.size(), test::counting_apis());
  ASSERT_NE(module, nullptr);

  EXPECT_EQ(module->attached, 1);
  EXPECT_EQ(loader_test_host_init_calls, init_calls + 1);  // a weak import found in the process
  EXPECT_EQ(std::memcmp(module->headers, ELFMAG, SELFMAG), 0);
  EXPECT_EQ(module->library_count, 1);  // libc
  EXPECT_EQ(service_log().live_mappings, 1);

  using Call0 = std::intptr_t (*)();
  EXPECT_EQ(export_of<Call0>(module, "loader_test_constructed")(), 1);
  // R_X86_64_RELATIVE: the string pointer now points into the mapping.
  EXPECT_STREQ(export_of<const char* (*)()>(module, "loader_test_greeting")(),
               "hello from the mapped library");
  // R_X86_64_64 against a versioned import, and GLOB_DAT against the same one.
  EXPECT_EQ(export_of<std::intptr_t (*)(const char*)>(module, "loader_test_length")("abcd"), 4);
  auto bound_strlen = reinterpret_cast<std::size_t (*)(const char*)>(
      export_of<Call0>(module, "loader_test_strlen_address")());
  EXPECT_EQ(bound_strlen("abcdef"), 6u);
  // GLOB_DAT against the library's own export: the code reads the mapped variable.
  auto* value = static_cast<std::intptr_t*>(find_dll_export(module, "loader_test_value"));
  ASSERT_NE(value, nullptr);
  *value = 7;
  EXPECT_EQ(export_of<Call0>(module, "loader_test_read_value")(), 7);
  EXPECT_EQ(export_of<Call0>(module, "loader_test_weak_address")(), 0);  // weak, found nowhere
  // JUMP_SLOT.
  auto compare =
      export_of<std::intptr_t (*)(const char*, const char*)>(module, "loader_test_compare");
  EXPECT_EQ(compare("same", "same"), 0);
  EXPECT_LT(compare("a", "b"), 0);

  const int fini_calls = loader_test_host_fini_calls;
  unload_dll_image(module);
  EXPECT_EQ(loader_test_host_fini_calls, fini_calls + 1);
  expect_nothing_held();
}

TEST(DllLoader, CxxLibrariesGetTheirRuntime) {
  const std::vector<unsigned char> bytes = test::read_file(VN_LOADER_TEST_MODULE_CXX);
  test::reset_service_log();
  LoadedModule* module = load_dll_from_memory(bytes.data(), bytes.size(), test::counting_apis());
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(export_of<const char* (*)()>(module, "loader_test_tracker_name")(),
               "constructed at load");
  auto catcher = export_of<std::intptr_t (*)(std::intptr_t)>(module, "loader_test_catch");
  EXPECT_EQ(catcher(0), 1);
  EXPECT_EQ(catcher(1), -7);  // thrown and caught inside the mapped code
  auto count = export_of<std::intptr_t (*)()>(module, "loader_test_count_calls");
  EXPECT_EQ(count(), 41);
  EXPECT_EQ(count(), 42);

  const int destroyed = loader_test_host_destroyed;
  unload_dll_image(module);
  EXPECT_EQ(loader_test_host_destroyed, destroyed + 1);  // static objects die with the module
  expect_nothing_held();
}

TEST(DllLoader, SegmentsGetTheirProtections) {
  ElfBytes elf(module_bytes());
  LoaderApis apis;
  resolve_loader_apis(apis);
  LoadedModule* module = load_dll_from_memory(elf.bytes().data(), elf.bytes().size(), apis);
  ASSERT_NE(module, nullptr);
  const std::size_t page = apis.page_size;
  std::vector<std::string> pages = page_protections(module->mapping, module->mapping_size, page);

  auto page_of = [&](std::uint64_t address) {
    return pages[(reinterpret_cast<std::uintptr_t>(module->base) + address -
                  reinterpret_cast<std::uintptr_t>(module->mapping)) /
                 page];
  };
  auto text = elf.get<Elf64_Phdr>(elf.program_header(PT_LOAD, 1));
  auto data = elf.get<Elf64_Phdr>(elf.program_header(PT_LOAD, 3));
  auto relro = elf.get<Elf64_Phdr>(elf.program_header(PT_GNU_RELRO));
  ASSERT_EQ(text.p_flags, PF_R | PF_X);
  EXPECT_EQ(page_of(0), "r--");  // headers and dynamic tables
  EXPECT_EQ(page_of(text.p_vaddr), "r-x");
  EXPECT_EQ(page_of(relro.p_vaddr), "r--");  // the global offset table, bound for good
  EXPECT_EQ(page_of(data.p_vaddr + data.p_memsz - 1), "rw-");
  auto headers = elf.get<Elf64_Phdr>(elf.program_header(PT_LOAD, 0));
  EXPECT_EQ(page_of((headers.p_memsz + page - 1) / page * page), "---");  // between segments
  // Nothing of the image is both writable and executable.
  for (const std::string& protection : pages) EXPECT_NE(protection.substr(1), "wx");
  unload_dll_image(module);
}

TEST(DllLoader, ExportsAreFoundByExactNameOnly) {
  std::vector<unsigned char> bytes = module_bytes();
  LoadedModule* module = load_dll_from_memory(bytes.data(), bytes.size());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(find_dll_export(module, "loader_test_value"), nullptr);
  for (const char* name : {"loader_test_valu", "loader_test_value2", "LOADER_TEST_VALUE", "",
                           "strlen", "on_load", "loader_test_nowhere"})
    EXPECT_EQ(find_dll_export(module, name), nullptr) << name;
  EXPECT_EQ(find_dll_export(nullptr, "loader_test_value"), nullptr);
  EXPECT_EQ(find_dll_export(module, nullptr), nullptr);
  unload_dll_image(module);
}

std::intptr_t weigh(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4) {
  return a1 * 1000 + a2 * 100 + a3 * 10 + a4;
}

TEST(DllLoader, CallsPassTheGivenArgumentsInOrder) {
  std::intptr_t result = -1;
  // An argument that is not given is not passed: 1, 2 and 4 arrive as the first three.
  EXPECT_TRUE(
      call_dll_function(reinterpret_cast<const void*>(&weigh), &result, {1, 2, std::nullopt, 4}));
  EXPECT_EQ(result, 1240);
  EXPECT_TRUE(call_dll_function(reinterpret_cast<const void*>(&weigh), nullptr, {9}));

  std::vector<unsigned char> bytes = module_bytes();
  LoadedModule* module = load_dll_from_memory(bytes.data(), bytes.size());
  ASSERT_NE(module, nullptr);
  const void* fifteen = find_dll_export(module, "loader_test_weigh");
  EXPECT_TRUE(
      call_dll_function(fifteen, &result, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(result, 0x123456789ABCDEF);

  result = 5;
  EXPECT_FALSE(call_dll_function(nullptr, &result, {1}));
  EXPECT_FALSE(
      call_dll_function(fifteen, &result, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(result, 5);
  unload_dll_image(module);
}

struct Damage {
  const char* name;
  std::function<void(ElfBytes&)> apply;
};

void truncate_to(ElfBytes& elf, std::size_t size) { elf.bytes().resize(size); }

template <class T, class Edit>
void edit(ElfBytes& elf, std::size_t offset, Edit change) {
  T value = elf.get<T>(offset);
  change(value);
  elf.set(offset, value);
}

void set_relocation_type(ElfBytes& elf, std::size_t offset, std::uint32_t type) {
  edit<Elf64_Rela>(elf, offset,
                   [&](Elf64_Rela& r) { r.r_info = ELF64_R_INFO(ELF64_R_SYM(r.r_info), type); });
}

void set_dynamic(ElfBytes& elf, std::int64_t tag, std::uint64_t value) {
  edit<Elf64_Dyn>(elf, elf.dynamic_entry(tag), [&](Elf64_Dyn& d) { d.d_un.d_val = value; });
}

const std::vector<Damage>& damages() {
  static const std::vector<Damage> all = {
      {"empty", [](ElfBytes& e) { truncate_to(e, 0); }},
      {"cut in the ELF header", [](ElfBytes& e) { truncate_to(e, 40); }},
      {"cut in the program headers",
       [](ElfBytes& e) { truncate_to(e, e.header().e_phoff + 2 * sizeof(Elf64_Phdr) + 9); }},
      {"cut in the dynamic section",
       [](ElfBytes& e) {
         truncate_to(e, e.get<Elf64_Phdr>(e.program_header(PT_DYNAMIC)).p_offset + 24);
       }},
      {"cut before the end of the last segment",
       [](ElfBytes& e) { truncate_to(e, e.loaded_end() - 1); }},
      {"wrong magic", [](ElfBytes& e) { e.bytes()[1] = 'X'; }},
      {"32-bit class", [](ElfBytes& e) { e.bytes()[EI_CLASS] = ELFCLASS32; }},
      {"big-endian", [](ElfBytes& e) { e.bytes()[EI_DATA] = ELFDATA2MSB; }},
      {"another machine",
       [](ElfBytes& e) {
         edit<Elf64_Ehdr>(e, 0, [](Elf64_Ehdr& h) { h.e_machine = EM_AARCH64; });
       }},
      {"an executable",
       [](ElfBytes& e) { edit<Elf64_Ehdr>(e, 0, [](Elf64_Ehdr& h) { h.e_type = ET_EXEC; }); }},
      {"program headers past the end",
       [](ElfBytes& e) {
         std::size_t size = e.bytes().size();
         edit<Elf64_Ehdr>(e, 0, [&](Elf64_Ehdr& h) { h.e_phoff = size - 8; });
       }},
      {"program header count past the end",
       [](ElfBytes& e) { edit<Elf64_Ehdr>(e, 0, [](Elf64_Ehdr& h) { h.e_phnum = 0x7fff; }); }},
      {"segment bytes past the end",
       [](ElfBytes& e) {
         std::size_t size = e.bytes().size();
         edit<Elf64_Phdr>(e, e.program_header(PT_LOAD, 3),
                          [&](Elf64_Phdr& p) { p.p_offset = size - 16; });
       }},
      {"segment file part above its memory size",
       [](ElfBytes& e) {
         edit<Elf64_Phdr>(e, e.program_header(PT_LOAD, 2),
                          [](Elf64_Phdr& p) { p.p_memsz = p.p_filesz - 1; });
       }},
      {"overlapping segments",
       [](ElfBytes& e) {
         edit<Elf64_Phdr>(e, e.program_header(PT_LOAD, 1), [](Elf64_Phdr& p) { p.p_vaddr = 0; });
       }},
      {"huge segment",
       [](ElfBytes& e) {
         edit<Elf64_Phdr>(e, e.program_header(PT_LOAD, 3),
                          [](Elf64_Phdr& p) { p.p_memsz = std::uint64_t{1} << 40; });
       }},
      {"no dynamic section",
       [](ElfBytes& e) {
         edit<Elf64_Phdr>(e, e.program_header(PT_DYNAMIC),
                          [](Elf64_Phdr& p) { p.p_type = PT_NULL; });
       }},
      {"dynamic section outside the segments",
       [](ElfBytes& e) {
         edit<Elf64_Phdr>(e, e.program_header(PT_DYNAMIC),
                          [](Elf64_Phdr& p) { p.p_vaddr = 0x100000; });
       }},
      {"dynamic section without an end",
       [](ElfBytes& e) {
         auto dynamic = e.get<Elf64_Phdr>(e.program_header(PT_DYNAMIC));
         for (std::size_t at = dynamic.p_offset; at < dynamic.p_offset + dynamic.p_filesz;
              at += sizeof(Elf64_Dyn))
           if (e.get<Elf64_Dyn>(at).d_tag == DT_NULL) e.set(at, Elf64_Dyn{DT_DEBUG, {0}});
       }},
      {"string table past the end", [](ElfBytes& e) { set_dynamic(e, DT_STRSZ, 1 << 20); }},
      {"symbol table outside the image", [](ElfBytes& e) { set_dynamic(e, DT_SYMTAB, 0x100000); }},
      {"needed name outside the strings",
       [](ElfBytes& e) { set_dynamic(e, DT_NEEDED, e.dynamic_value(DT_STRSZ) + 5); }},
      {"relocations not whole entries",
       [](ElfBytes& e) { set_dynamic(e, DT_RELASZ, e.dynamic_value(DT_RELASZ) - 1); }},
      {"relocations past the end", [](ElfBytes& e) { set_dynamic(e, DT_RELASZ, 1 << 20); }},
      {"implicit-addend relocations",
       [](ElfBytes& e) {
         edit<Elf64_Dyn>(e, e.dynamic_entry(DT_PLTGOT), [](Elf64_Dyn& d) { d.d_tag = DT_REL; });
       }},
      {"relocation outside the image",
       [](ElfBytes& e) {
         edit<Elf64_Rela>(e, e.relocation(0), [](Elf64_Rela& r) { r.r_offset = 0x100000; });
       }},
      {"relocation in the gap before a segment",
       [](ElfBytes& e) {
         auto data = e.get<Elf64_Phdr>(e.program_header(PT_LOAD, 3));
         edit<Elf64_Rela>(e, e.relocation(0),
                          [&](Elf64_Rela& r) { r.r_offset = data.p_vaddr - 8; });
       }},
      {"thread-local relocation",
       [](ElfBytes& e) { set_relocation_type(e, e.relocation(0), R_X86_64_TPOFF64); }},
      {"indirect-function relocation",
       [](ElfBytes& e) { set_relocation_type(e, e.relocation(0), R_X86_64_IRELATIVE); }},
      {"copy relocation",
       [](ElfBytes& e) { set_relocation_type(e, e.relocation(0), R_X86_64_COPY); }},
      {"32-bit relocation",
       [](ElfBytes& e) { set_relocation_type(e, e.relocation(0), R_X86_64_32); }},
      {"relocation symbol past the table",
       [](ElfBytes& e) {
         edit<Elf64_Rela>(e, e.relocation_of_type(R_X86_64_GLOB_DAT), [](Elf64_Rela& r) {
           r.r_info = ELF64_R_INFO(100000, R_X86_64_GLOB_DAT);
         });
       }},
      {"thread-local segment",
       [](ElfBytes& e) {
         edit<Elf64_Phdr>(e, e.program_header(PT_GNU_STACK),
                          [](Elf64_Phdr& p) { p.p_type = PT_TLS; });
       }},
      {"initialiser outside the code",
       [](ElfBytes& e) {
         set_dynamic(e, DT_INIT, e.get<Elf64_Phdr>(e.program_header(PT_LOAD, 2)).p_vaddr);
       }},
      {"initialiser array entry outside the code",
       [](ElfBytes& e) {
         std::uint64_t array = e.dynamic_value(DT_INIT_ARRAY);
         std::size_t count = e.dynamic_value(DT_RELASZ) / sizeof(Elf64_Rela);
         for (std::size_t i = 0; i < count; ++i)
           edit<Elf64_Rela>(e, e.relocation(i), [&](Elf64_Rela& r) {
             if (r.r_offset == array) r.r_addend = 0;  // the ELF header: not code
           });
       }},
      {"import version without a name",
       [](ElfBytes& e) {
         std::size_t versions = e.file_offset(e.dynamic_value(DT_VERSYM));
         e.set<Elf64_Half>(versions + 2 * e.dynamic_symbol("strlen"), 9);
       }},
      {"needed library missing",
       [](ElfBytes& e) { e.bytes()[e.dynamic_string("libc.so.6") + 7] = '9'; }},
      {"import missing", [](ElfBytes& e) { e.bytes()[e.dynamic_string("strcmp") + 5] = 'q'; }},
  };
  return all;
}

TEST(DllLoader, DamagedImagesAreRefusedLeavingNothing) {
  for (const Damage& damage : damages()) {
    SCOPED_TRACE(damage.name);
    ElfBytes elf(module_bytes());
    ASSERT_NO_THROW(damage.apply(elf));
    test::reset_service_log();
    const int init_calls = loader_test_host_init_calls;
    LoaderApis apis = test::counting_apis();
    EXPECT_EQ(load_dll_from_memory(elf.bytes().data(), elf.bytes().size(), apis), nullptr);
    expect_nothing_held();
    EXPECT_EQ(loader_test_host_init_calls, init_calls);
  }
}

TEST(DllLoader, RefusalsBeforeMappingTouchNoService) {
  for (const Damage& damage : damages()) {
    ElfBytes elf(module_bytes());
    damage.apply(elf);
    DllLayout layout;
    if (parse_dll_image(elf.bytes().data(), elf.bytes().size(), 4096, layout)) continue;
    SCOPED_TRACE(damage.name);
    test::reset_service_log();
    EXPECT_EQ(load_dll_from_memory(elf.bytes().data(), elf.bytes().size(), test::counting_apis()),
              nullptr);
    for (int calls : service_log().calls) EXPECT_EQ(calls, 0);
  }
}

// Each call of each service that a load makes fails in turn: every failure undoes the load.
TEST(DllLoader, AFailedServiceUndoesTheLoad) {
  const std::vector<unsigned char> bytes = module_bytes();
  test::reset_service_log();
  LoadedModule* module = load_dll_from_memory(bytes.data(), bytes.size(), test::counting_apis());
  ASSERT_NE(module, nullptr);
  test::ServiceLog baseline = service_log();
  unload_dll_image(module);

  for (test::Service service :
       {test::kMmap, test::kMprotect, test::kDlopen, test::kMalloc, test::kRealloc}) {
    ASSERT_GT(baseline.calls[service], 0) << service;
    for (int call = 1; call <= baseline.calls[service]; ++call) {
      SCOPED_TRACE(testing::Message() << "service " << service << " call " << call);
      test::reset_service_log();
      service_log().fail_call[service] = call;
      const int init_calls = loader_test_host_init_calls;
      EXPECT_EQ(load_dll_from_memory(bytes.data(), bytes.size(), test::counting_apis()), nullptr);
      expect_nothing_held();
      EXPECT_EQ(loader_test_host_init_calls, init_calls);
    }
  }
  // Imports that cannot be found anywhere.
  test::reset_service_log();
  service_log().fail_call[test::kDlsym] = test::kFailEveryCall;
  service_log().fail_call[test::kDlvsym] = test::kFailEveryCall;
  EXPECT_EQ(load_dll_from_memory(bytes.data(), bytes.size(), test::counting_apis()), nullptr);
  expect_nothing_held();
}

TEST(DllLoader, UnloadOfNothingIsHarmless) {
  unload_dll_image(nullptr);
  EXPECT_EQ(load_dll_from_memory(nullptr, 0), nullptr);
}

}  // namespace
}  // namespace vn
