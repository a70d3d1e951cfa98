// Packs a workbook with the zip library the program maps at start-up, through its exports.
#pragma once

#include "platform/xlsx/xlsx_workbook.h"

namespace vn {

struct LoadedModule;

class ZipLibraryWriter : public PackageWriter {
 public:
  // The module whose exports pack the archive; with none, nothing is packed.
  explicit ZipLibraryWriter(const LoadedModule* module) : module_(module) {}
  // False when no library is mapped or it lacks an export the writer needs.
  bool write_package(const std::string& path, const std::vector<PackagePart>& parts) override;

 private:
  const LoadedModule* module_;
};

}  // namespace vn
