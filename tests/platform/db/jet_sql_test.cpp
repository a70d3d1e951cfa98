/*
 * Checks how Jet SQL is turned into SQL that SQLite takes, and how a declared column type is read
 * back with its Jet meaning. The tests feed short statements to translate_jet_sql and compare the
 * output text exactly, so a lost or added blank fails as well. A plain statement must leave
 * creates_table false, while a CREATE TABLE also has to report its table name and its number and
 * text columns. The last tests cover input that must be refused and the two quoting helpers.
 */
#include "platform/db/jet_sql.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

// With as_query set, a bare name becomes a SELECT of everything from that table; without it,
// sheet1 stays as written. Inside brackets ]] stands for one ], so [a]]b] is the name a]b.
TEST(JetSql, RewritesNamesAndTextsForSqlite) {
  struct Case {
    const char* jet;
    bool as_query;
    const char* sqlite;
  } const cases[] = {
      {"SELECT * FROM [a]]b] WHERE [姓名]=?", true,
       "SELECT * FROM `a]b` WHERE `姓名`=? COLLATE NOCASE"},
      {"select * from [x`y]", true, "select * from `x``y`"},
      {"UPDATE [t] SET [c]=\"it's\" WHERE ID=5", false,
       "UPDATE `t` SET `c`='it''s' COLLATE NOCASE WHERE ID=5"},
      {"SELECT '[not a name]' FROM t", true, "SELECT '[not a name]' COLLATE NOCASE FROM t"},
      {"[考勤 表]", true, "SELECT * FROM `考勤 表`"},
      {"sheet1;", true, "SELECT * FROM `sheet1`"},
      {"sheet1", false, "sheet1"},
      // Side by side, two names or two texts stay two: SQLite would read a doubled quote.
      {"SELECT [a][b] FROM t", false, "SELECT `a` `b` FROM t"},
      {"SELECT 'a'\"b\", [c]`d`", true, "SELECT 'a' COLLATE NOCASE'b' COLLATE NOCASE, `c` `d`"},
      // The collation written after a text keeps a word that followed it a word of its own.
      {"SELECT * FROM t WHERE a='x'AND b=?OR c=1", true,
       "SELECT * FROM t WHERE a='x' COLLATE NOCASE AND b=? COLLATE NOCASE OR c=1"},
  };
  for (const Case& c : cases) {
    // A fresh result for each case keeps creates_table from carrying over.
    TranslatedSql out;
    ASSERT_TRUE(translate_jet_sql(c.jet, c.as_query, out)) << c.jet;
    EXPECT_EQ(out.sql, c.sqlite) << c.jet;
    EXPECT_FALSE(out.creates_table);
  }
}

TEST(JetSql, CreateTableGetsJetColumnMeaning) {
  TranslatedSql out;
  ASSERT_TRUE(translate_jet_sql(
      "create Table [s]]1] ([ID] Counter PRIMARY KEY ,[姓名] VARCHAR(20),[正班工时] DOUBLE,"
      "[旷工天数] REAL,[年] INTEGER,[备注] TEXT)",
      false, out));
  EXPECT_TRUE(out.creates_table);
  EXPECT_EQ(out.table_name, "s]1");
  // SQLite does not enforce a declared length, so VARCHAR(20) needs the CHECK. Its length() counts
  // characters, not bytes: 20 Chinese characters still fit.
  EXPECT_EQ(out.sql,
            "CREATE TABLE `s]1` (`ID` INTEGER PRIMARY KEY AUTOINCREMENT, "
            "`姓名` VARCHAR(20) COLLATE NOCASE CHECK(length(`姓名`) <= 20), `正班工时` DOUBLE, "
            "`旷工天数` REAL, `年` INTEGER, `备注` TEXT COLLATE NOCASE)");
  // Both lists follow the order of declaration. The Counter column ID is in neither.
  EXPECT_EQ(out.number_columns, (std::vector<std::string>{"正班工时", "旷工天数", "年"}));
  EXPECT_EQ(out.text_columns, (std::vector<std::string>{"姓名", "备注"}));
}

// Declared types as SQLite keeps them for a table that another program made.
TEST(JetSql, DeclaredTypesGetTheirJetMeaning) {
  using Kind = JetColumnType::Kind;
  const struct {
    const char* declared;
    Kind kind;
    // 0 means no limit, as for VARCHAR(n), whose argument is not a number.
    int length_limit;
    // 0 leaves the range of this case unchecked, as for DECIMAL(10,2).
    double high;
  } cases[] = {
      {"VARCHAR(20)", Kind::text, 20, 0},
      {"varchar ( 14 )", Kind::text, 14, 0},
      {"TEXT", Kind::text, 0, 0},
      {"VARCHAR(n)", Kind::text, 0, 0},
      {"double", Kind::number, 0, 1.7976931348623157e308},
      {"REAL", Kind::number, 0, 3.4028234663852886e38},
      {"INTEGER", Kind::number, 0, 2147483647.0},
      {"DECIMAL(10,2)", Kind::number, 0, 0},
      {"", Kind::other, 0, 0},
      {"BLOB", Kind::other, 0, 0},
      {"COUNTER", Kind::other, 0, 0},
  };
  for (const auto& c : cases) {
    const JetColumnType type = jet_column_type(c.declared);
    EXPECT_EQ(type.kind, c.kind) << c.declared;
    EXPECT_EQ(type.length_limit, c.length_limit) << c.declared;
    if (c.high != 0) {
      EXPECT_EQ(type.range.second, c.high) << c.declared;
    }
  }
}

TEST(JetSql, CreateTableKeepsTheTokensOfATypesArguments) {
  // Written without blanks, these arguments would become one text, a comment to the line's end
  // and the start of a comment that swallows the rest.
  TranslatedSql out;
  ASSERT_TRUE(translate_jet_sql(
      "CREATE TABLE t (a VARCHAR('x' 'y'), b DECIMAL(- -1), c CHAR(/ *), d DECIMAL(10,2))", false,
      out));
  // The arguments of a and c hold no number, so these columns get the collation but no length
  // check.
  EXPECT_EQ(out.sql,
            "CREATE TABLE `t` (`a` VARCHAR('x' 'y') COLLATE NOCASE, `b` DECIMAL(- -1), "
            "`c` CHAR(/ *) COLLATE NOCASE, `d` DECIMAL(10,2))");
}

TEST(JetSql, RefusesTextItCannotRead) {
  // as_query is on, yet a blank text or a lone semicolon must not pass as a table name. The others
  // each leave a bracket, quote, parenthesis or comment open.
  for (const char* jet : {"", "  ;", "SELECT * FROM [t", "SELECT 'open",
                          "create Table [t] ([a] INTEGER", "SELECT /* open"}) {
    TranslatedSql out;
    EXPECT_FALSE(translate_jet_sql(jet, true, out)) << jet;
  }
}

TEST(JetSql, QuotesNamesAndTexts) {
  EXPECT_EQ(bracketed_identifier("a]b"), "[a]]b]");
  EXPECT_EQ(quoted_literal("O'Neil"), "'O''Neil'");
}

}  // namespace
}  // namespace vn
