// The workbook writer: its XML on its own, and whole workbooks packed by the embedded zip library
// and read back with openpyxl.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/embedded_zip_library.h"
#include "platform/xlsx/xlsx_workbook.h"
#include "platform/xlsx/xlsx_xml.h"
#include "platform/xlsx/zip_library_writer.h"
#include "support/temp_folder.h"
#include "support/xlsx_read_back.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

// A fatal assertion needs a void function, and it leaves only this helper; the calling test runs
// on.
void map_zip_library() { ASSERT_NE(load_embedded_zip_library(), nullptr); }

// A writer packing with the program's zip library.
std::shared_ptr<PackageWriter> zip_writer() {
  return std::make_shared<ZipLibraryWriter>(load_embedded_zip_library());
}

// Reads in binary so that files compare byte for byte. A file that cannot be opened gives an empty
// text.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a path is the prefix, a tick count of one digit or more, and the suffix.
bool is_tick_name(const std::string& path, const std::string& prefix, const std::string& suffix) {
  // The length test comes first: it demands at least one character between prefix and suffix and
  // keeps the later offsets in range. For "a_OOXML_.xlsx" the 13 characters equal 8 + 5, so the
  // name is refused.
  if (path.size() <= prefix.size() + suffix.size() || path.rfind(prefix, 0) != 0 ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string tick = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  return tick.find_first_not_of("0123456789") == std::string::npos;
}

// Returns a copy of the named part's content. A missing part is recorded as a failure without
// stopping the test, and the empty text then fails the searches made in it.
std::string part(const XlsxWorkbook& book, const std::string& name) {
  for (const PackagePart& p : book.package_parts())
    if (p.name == name) return p.content;
  ADD_FAILURE() << "no part " << name;
  return {};
}

using test_support::TempFolder;

// A packer that refuses, as a full disk would; it leaves a partial file behind as a real one can.
class FailingWriter : public PackageWriter {
 public:
  bool write_package(const std::string& path, const std::vector<PackagePart>&) override {
    // The temporary stream closes at the end of this statement, so the partial file is on disk
    // before the failure is reported.
    std::ofstream(path, std::ios::binary) << "PK partial";
    return false;
  }
};

TEST(XlsxTextRules, ColumnNamesAndNumberTexts) {
  // Column names count in base 26 with no zero digit: 703 is 26 * 26 + 26 + 1, hence "AAA". 16384
  // is the last column of a sheet, and 0 has no name.
  const std::vector<std::pair<int, std::string>> columns = {
      {1, "A"},   {14, "N"},    {26, "Z"},      {27, "AA"},
      {52, "AZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""}};
  for (const auto& [column, name] : columns) EXPECT_EQ(xlsx_column_name(column), name) << column;

  // A number text is an optional single minus, then ASCII digits with at most one point and at
  // least one digit. Leading zeros pass, while a plus sign, an exponent, a blank, a comma and a
  // full-width digit make it plain text.
  const std::vector<std::pair<std::string, bool>> numbers = {{"8.5", true},
                                                             {"12", true},
                                                             {"0", true},
                                                             {"007", true},
                                                             {".5", true},
                                                             {"5.", true},
                                                             {"", false},
                                                             {".", false},
                                                             {"..", false},
                                                             {"1.2.3", false},
                                                             {"-3", true},
                                                             {"-1845", true},
                                                             {"-0.5", true},
                                                             {"-.5", true},
                                                             {"-", false},
                                                             {"--3", false},
                                                             {"-1.2.3", false},
                                                             {"3-", false},
                                                             {"1-2", false},
                                                             {"+3", false},
                                                             {"1e5", false},
                                                             {" 1", false},
                                                             {"1,5", false},
                                                             {"８", false},
                                                             {"12:30-13:30", false},
                                                             {"2018年11月3日", false}};
  for (const auto& [text, number] : numbers) EXPECT_EQ(xlsx_is_number_text(text), number) << text;
}

// A carriage return becomes a character reference, because an XML parser would turn a bare one
// into a newline. Control characters that XML 1.0 forbids are written as _xHHHH_. Text that
// already looks like such an escape gets its first underscore escaped as _x005F_, so the two stay
// distinct; "_x00G1_" and "_x12" do not have that shape and stay as they are. Each byte that is
// not valid UTF-8 becomes one U+FFFD, so a three-byte surrogate gives three.
TEST(XlsxTextRules, EscapingKeepsEveryPartWellFormed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<&>", "&lt;&amp;&gt;"},
      {"a\"b'c", "a&quot;b&apos;c"},
      {"姓名", "姓名"},
      {"a\tb\nc", "a\tb\nc"},
      {"a\rb", "a&#13;b"},
      {std::string("a\x01"
                   "b\x1f",
                   4),
       "a_x0001_b_x001F_"},
      {"_x0041_", "_x005F_x0041_"},
      {"_x00G1_ _x12", "_x00G1_ _x12"},
      {"bad\xff\xfe", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut\xe5\xa7", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& [text, xml] : cases) {
    std::string out;
    append_xml_text(out, text);
    EXPECT_EQ(out, xml) << text;
  }
}

TEST(XlsxTextRules, SaveNames) {
  // Only a lower-case ".xlsx" counts as the extension; after anything else it is appended.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"/d/a", "/d/a.xlsx"},
      {"/d/a.xlsx", "/d/a.xlsx"},
      {"/d/a.XLSX", "/d/a.XLSX.xlsx"},
      {"/d/a.xls", "/d/a.xls.xlsx"},
      {"/d/考勤.xlsx", "/d/考勤.xlsx"},
  };
  for (const auto& [path, name] : names) EXPECT_EQ(xlsx_file_name(path), name) << path;
  // The tick goes between the stem and the extension, so the replacement is still an .xlsx name.
  EXPECT_EQ(xlsx_replacement_name("/d/a.xlsx", 123456), "/d/a_OOXML_123456.xlsx");
}

// Checks the XML straight from package_parts(), without packing a file.
TEST(XlsxWorkbookParts, SheetAndSharedStrings) {
  XlsxWorkbook book(zip_writer());
  EXPECT_FALSE(book.set_cell(1, 1, 1, "x")) << "no workbook yet";
  ASSERT_TRUE(book.new_workbook());
  EXPECT_TRUE(book.set_cell(1, 1, 1, "姓名"));
  EXPECT_TRUE(book.set_cell(1, 1, 2, "8.5"));
  EXPECT_TRUE(book.set_cell(1, 1, 3, ""));
  EXPECT_TRUE(book.set_cell(1, 2, 1, "姓名"));  // a repeated text is shared
  EXPECT_TRUE(book.set_cell(1, 3, 2, "<&>"));
  // Leaves its mark: the cell is replaced on the next line, but "old" stays in the shared string
  // table and is counted below.
  EXPECT_TRUE(book.set_cell(1, 3, 1, "old"));
  EXPECT_TRUE(book.set_cell(1, 3, 1, "12"));  // replaced, and left of an existing cell
  // Outside the one sheet or its limits.
  EXPECT_FALSE(book.set_cell(2, 1, 1, "x"));
  EXPECT_FALSE(book.set_cell(1, 0, 1, "x"));
  EXPECT_FALSE(book.set_cell(1, 1, 0, "x"));
  EXPECT_FALSE(book.set_cell(1, kXlsxMaxRows + 1, 1, "x"));
  EXPECT_FALSE(book.set_cell(1, 1, kXlsxMaxColumns + 1, "x"));
  // The last allowed cell is accepted even when empty, and it stretches the sheet's dimension to
  // XFD1048576.
  EXPECT_TRUE(book.set_cell(1, kXlsxMaxRows, kXlsxMaxColumns, ""));

  const std::string sheet = part(book, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find(R"(<dimension ref="A1:XFD1048576"/>)"), std::string::npos) << sheet;
  // Texts are stored as an index into the shared strings with t="s", numbers are stored in place,
  // and an empty cell has no value. A3 comes before B3 although it was written later.
  EXPECT_NE(sheet.find(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>8.5</v></c>)"
                       R"(<c r="C1"/></row><row r="2"><c r="A2" t="s"><v>0</v></c></row>)"
                       R"(<row r="3"><c r="A3"><v>12</v></c><c r="B3" t="s"><v>1</v></c></row>)"),
            std::string::npos)
      << sheet;
  const std::string sst = part(book, "xl/sharedStrings.xml");
  // count is the number of cells holding a text: A1, A2 and B3. uniqueCount is the size of the
  // table: the name, "<&>" and the replaced "old".
  EXPECT_NE(sst.find(R"(count="3" uniqueCount="3">)"), std::string::npos) << sst;
  EXPECT_NE(sst.find(R"(<si><t xml:space="preserve">&lt;&amp;&gt;</t></si>)"), std::string::npos)
      << sst;

  // Dropping the workbook makes a save return an empty name, and the next new_workbook() starts
  // with no cells left over.
  book.destroy_object();
  EXPECT_FALSE(book.has_workbook());
  EXPECT_EQ(book.save_workbook("/tmp/never-written"), "");
  ASSERT_TRUE(book.new_workbook());
  EXPECT_NE(part(book, "xl/worksheets/sheet1.xml")
                .find(R"(<dimension ref="A1"/><sheetData></sheetData>)"),
            std::string::npos);
}

TEST(XlsxWorkbookSave, ReadBackByARealReader) {
  map_zip_library();
  TempFolder dir;
  XlsxWorkbook book(zip_writer());
  ASSERT_TRUE(book.new_workbook());
  // The length given with "ctl\x02" keeps the control byte as the fourth and last character.
  const std::vector<std::string> texts = {
      "姓名",  "8.5",   "12",      "2018年11月3日",           "12:30-13:30", "<&>", "",
      "1.2.3", " lead", "a\tb\nc", std::string("ctl\x02", 4), "bad\xff"};
  // Fills three rows downwards, column by column: index 7, "1.2.3", goes to row 1 + 7 % 3 = 2 and
  // column 1 + 7 / 3 = 3, which is C2. The twelve texts cover A1 to D3.
  for (std::size_t i = 0; i < texts.size(); ++i)
    ASSERT_TRUE(
        book.set_cell(1, 1 + static_cast<int>(i % 3), 1 + static_cast<int>(i / 3), texts[i]));
  ASSERT_TRUE(book.set_cell(1, 6, 2, ""));  // an empty row still counts

  // The name is given without an extension, so the returned path is the one that was really
  // written.
  const std::string written = book.save_workbook(dir.file("book"));
  ASSERT_EQ(written, dir.file("book.xlsx"));
  const test::ReadBook read = test::read_workbook(written);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sheets, 1);
  EXPECT_EQ(read.max_row, 6);
  EXPECT_EQ(read.max_column, 4);
  // Each entry is the cell type and value as the reader reports them. Empty cells come back as "n"
  // with "None", the tab and newline of D1 appear as backslash escapes, and the _x0002_ escape of
  // D2 is left undecoded.
  const std::map<std::string, test::ReadCell> expected = {
      {"A1", {"s", "姓名"}},        {"A2", {"n", "8.5"}},
      {"A3", {"n", "12"}},          {"B1", {"s", "2018年11月3日"}},
      {"B2", {"s", "12:30-13:30"}}, {"B3", {"s", "<&>"}},
      {"C1", {"n", "None"}},        {"C2", {"s", "1.2.3"}},
      {"C3", {"s", " lead"}},       {"D1", {"s", "a\\tb\\nc"}},
      {"D2", {"s", "ctl_x0002_"}},  {"D3", {"s", "bad\xEF\xBF\xBD"}},
      {"B6", {"n", "None"}},
  };
  for (const auto& [reference, cell] : expected)
    EXPECT_EQ(read.at(reference), cell) << reference << ": " << read.at(reference).value;
  // After the exit routine a save looks the library's exports up again.
  xlsx_writer_exit();
  // The workbook is still there after the first save, so it can be saved again under another name.
  EXPECT_EQ(book.save_workbook(dir.file("again.xlsx")), dir.file("again.xlsx"));
  EXPECT_EQ(test::read_workbook(dir.file("again.xlsx")).at("A1").value, "姓名");
}

TEST(XlsxWorkbookSave, ExistingFilesAreNeverTouched) {
  map_zip_library();
  TempFolder dir;
  XlsxWorkbook book(zip_writer());
  ASSERT_TRUE(book.new_workbook());
  ASSERT_TRUE(book.set_cell(1, 1, 1, "first"));
  const std::string first = book.save_workbook(dir.file("a.xlsx"));
  ASSERT_EQ(first, dir.file("a.xlsx"));
  // Kept to show later that neither of the next two saves changed the first file.
  const std::string first_bytes = file_text(first);

  // The real tick count names the second file.
  ASSERT_TRUE(book.set_cell(1, 1, 1, "second"));
  const std::string second = book.save_workbook(dir.file("a.xlsx"));
  EXPECT_TRUE(is_tick_name(second, dir.file("a_OOXML_"), ".xlsx")) << second;
  EXPECT_EQ(file_text(first), first_bytes);
  EXPECT_EQ(test::read_workbook(second).at("A1").value, "second");

  // A replacement name already taken moves on to the next tick rather than overwrite it.
  book.set_tick_source([] { return 777; });
  // With the tick fixed at 777 both a.xlsx and a_OOXML_777.xlsx are taken, so the save has to
  // count up to 778.
  std::ofstream(dir.file("a_OOXML_777.xlsx")) << "keep";
  const std::string third = book.save_workbook(dir.file("a"));
  EXPECT_EQ(third, dir.file("a_OOXML_778.xlsx"));
  EXPECT_EQ(file_text(dir.file("a_OOXML_777.xlsx")), "keep");
  EXPECT_EQ(file_text(first), first_bytes);

  // Capitals are not the extension: the name gets ".xlsx" after them.
  EXPECT_EQ(book.save_workbook(dir.file("b.XLSX")), dir.file("b.XLSX.xlsx"));
  EXPECT_TRUE(test::read_workbook(dir.file("b.XLSX.xlsx")).ok);
}

TEST(XlsxWorkbookSave, FailuresReturnEmptyAndLeaveNoFile) {
  map_zip_library();
  TempFolder dir;
  fs::create_directory(dir.file("locked"));
  // Without write permission no file can be created inside, while read and execute still let the
  // test look into the folder at the end.
  fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = geteuid() == 0;  // root writes into a read-only folder anyway

  XlsxWorkbook book(zip_writer());
  ASSERT_TRUE(book.new_workbook());
  ASSERT_TRUE(book.set_cell(1, 1, 1, "x"));
  // Skipping the save itself, not just its check, keeps the folder empty for the last expectation
  // when run as root.
  if (!root) {
    EXPECT_EQ(book.save_workbook(dir.file("locked/a.xlsx")), "");
  }
  // The folder of the target does not exist, and the check of the entries below shows that saving
  // does not create it.
  EXPECT_EQ(book.save_workbook(dir.file("missing/a.xlsx")), "");
  EXPECT_EQ(book.save_workbook(""), "");

  XlsxWorkbook failing(std::make_shared<FailingWriter>());
  ASSERT_TRUE(failing.new_workbook());
  // FailingWriter has written a partial full.xlsx by now, so the save must delete it before
  // returning the empty name.
  EXPECT_EQ(failing.save_workbook(dir.file("full.xlsx")), "");

  // A writer without a mapped library packs nothing.
  XlsxWorkbook no_library(std::make_shared<ZipLibraryWriter>(nullptr));
  ASSERT_TRUE(no_library.new_workbook());
  EXPECT_EQ(no_library.save_workbook(dir.file("nolib.xlsx")), "");

  // The locked folder made above may be the only thing left after all the failed saves.
  const std::vector<std::string> left = dir.entries();
  EXPECT_EQ(left, std::vector<std::string>{"locked"});
  EXPECT_TRUE(fs::is_empty(dir.file("locked")));
}

}  // namespace
}  // namespace vn
