// Helpers of the loader tests: a services table that counts what a load holds and fails chosen
// calls, and an editable copy of a library image.
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/loader/dll_loader.h"

namespace vn::test {

enum Service {
  kMmap,
  kMprotect,
  kMunmap,
  kDlopen,
  kDlsym,
  kDlvsym,
  kDlclose,
  kMalloc,
  kRealloc,
  kFree,
  kServiceCount
};

inline constexpr int kFailEveryCall = -1;

struct ServiceLog {
  int calls[kServiceCount] = {};
  // Per service: the call (1-based) that fails, kFailEveryCall, or 0 for none.
  int fail_call[kServiceCount] = {};
  long live_mappings = 0;
  long open_libraries = 0;
  long live_blocks = 0;
};

// The log of the counting services; reset before each use.
ServiceLog& service_log();
void reset_service_log();
// The process's services, wrapped to count and fail as service_log() asks.
LoaderApis counting_apis();

std::vector<unsigned char> read_file(const std::string& path);

// A library image to damage: reads and writes its headers and tables in place.
class ElfBytes {
 public:
  explicit ElfBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  std::vector<unsigned char>& bytes() { return bytes_; }

  template <class T>
  T get(std::size_t offset) const {
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }
  template <class T>
  void set(std::size_t offset, const T& value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
  }

  Elf64_Ehdr header() const { return get<Elf64_Ehdr>(0); }
  // Offset of the index-th program header of the type, or of its dynamic entry with the tag.
  std::size_t program_header(std::uint32_t type, int index = 0) const;
  std::size_t dynamic_entry(std::int64_t tag) const;
  std::uint64_t dynamic_value(std::int64_t tag) const;
  std::size_t file_offset(std::uint64_t address) const;
  // Offset of the index-th entry of DT_RELA, of the first one of a type, of a dynamic string.
  std::size_t relocation(std::size_t index) const;
  std::size_t relocation_of_type(std::uint32_t type) const;
  std::size_t dynamic_string(const std::string& text) const;
  std::size_t dynamic_symbol(const std::string& name) const;
  // End of the file part of the last loadable segment.
  std::size_t loaded_end() const;

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace vn::test
