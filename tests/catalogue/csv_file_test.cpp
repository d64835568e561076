// The CSV reader: RFC 4180 quoting, comment lines, line numbers, and going on after a record
// whose quotes are broken.
#include "catalogue/csv_file.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

using Fields = std::vector<std::string>;

TEST(CsvFile, QuotingCommentsAndLineNumbers) {
  const CsvText csv = ReadCsv(
      "# before the header\r\n"
      "name,notes\r\n"
      "\"Akrotiri, 240\",\"said \"\"twice\"\"\"\r\n"
      "# between rows\r\n"
      "\r\n"
      "Two lines,\"first\r\n"
      "# not a comment, inside a quote\r\n"
      "last\"\r\n"
      "Plain,  padded  \r\n"
      "# at the end\r\n");
  ASSERT_TRUE(csv.problems.empty());
  ASSERT_EQ(csv.records.size(), 4u);
  EXPECT_EQ(csv.records[0].comments, Fields{"# before the header"});
  EXPECT_EQ(csv.records[0].line, 2);
  EXPECT_EQ(csv.records[1].fields, (Fields{"Akrotiri, 240", "said \"twice\""}));
  EXPECT_EQ(csv.records[1].line, 3);
  EXPECT_EQ(csv.records[2].comments, Fields{"# between rows"});
  EXPECT_EQ(csv.records[2].line, 6);
  EXPECT_EQ(csv.records[2].fields[1], "first\r\n# not a comment, inside a quote\r\nlast");
  EXPECT_EQ(csv.records[3].line, 9);
  EXPECT_EQ(csv.records[3].fields, (Fields{"Plain", "padded"}));
  EXPECT_EQ(csv.trailing, Fields{"# at the end"});
}

TEST(CsvFile, ByteOrderMarkAndNoLastLineEnd) {
  const CsvText csv = ReadCsv("\xEF\xBB\xBFname,period\nInskip,300");
  ASSERT_EQ(csv.records.size(), 2u);
  EXPECT_EQ(csv.records[0].fields, (Fields{"name", "period"}));
  EXPECT_EQ(csv.records[1].fields, (Fields{"Inskip", "300"}));
}

TEST(CsvFile, BrokenQuotesAreReportedAndTheRestIsRead) {
  const CsvText csv = ReadCsv(
      "name,period\n"
      "Stray\"quote,300\n"
      "Good,300\n"
      "\"Never closed,300\n"
      "Also good,600\n");
  ASSERT_EQ(csv.problems.size(), 2u);
  EXPECT_EQ(csv.problems[0].line, 2);
  EXPECT_EQ(csv.problems[1].line, 4);
  ASSERT_EQ(csv.records.size(), 3u);
  EXPECT_EQ(csv.records[1].fields[0], "Good");
  EXPECT_EQ(csv.records[2].fields[0], "Also good");
  EXPECT_EQ(csv.records[2].line, 5);
}

TEST(CsvFile, LinesQuoteOnlyWhatMustBeQuotedAndReadBack) {
  const Fields fields = {"Inskip", "a, b", "say \"hi\"", "#hash", " pad", "two\nlines", ""};
  const std::string line = CsvLine(fields);
  EXPECT_EQ(line, "Inskip,\"a, b\",\"say \"\"hi\"\"\",\"#hash\",\" pad\",\"two\nlines\",\r\n");
  const CsvText back = ReadCsv(line);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].fields, fields);
}

}  // namespace
}  // namespace zelvoran
