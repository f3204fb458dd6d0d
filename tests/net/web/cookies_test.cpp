// Merging a caller's cookie text with the cookies an answer set.
#include "net/web/cookies.h"

#include "gtest/gtest.h"

namespace yj {
namespace {

struct MergeCase {
  const char* name;
  const char* cookies;
  const char* returned;
  const char* merged;
  const char* returnedAfter;
};

class MergeCookiesTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCookiesTest, MergesAndRewritesBothVariables) {
  const MergeCase& c = GetParam();
  std::string cookies = c.cookies;
  std::string returned = c.returned;
  const std::string result = MergeCookies(cookies, returned);
  EXPECT_EQ(result, c.merged);
  EXPECT_EQ(cookies, c.merged);
  EXPECT_EQ(returned, c.returnedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookiesTest,
    testing::Values(
        MergeCase{"WorkedExample", "a=1; b=2; c=3", "b=9; c=deleted; d=4", "b=9; d=4; a=1",
                  "b=9;c=deleted;d=4"},
        MergeCase{"BothEmpty", "", "", "", ""},
        MergeCase{"NoOldCookies", "", "a=1; b=deleted; a=1", "a=1", "a=1;b=deleted;a=1"},
        MergeCase{"OnlyExactDuplicatesGo", "", "x=1; x=1; x=2", "x=1; x=2", "x=1;x=1;x=2"},
        MergeCase{"NamesAreCaseSensitive", "A=1", "a=2", "a=2; A=1", "a=2"},
        MergeCase{"DeletedByTheAnswer", "s=1; t=2", "s=deleted", "t=2", "s=deleted"},
        MergeCase{"DeletedInTheOldText", "u=deleted; v=1", "", "v=1", ""},
        MergeCase{"DeletedEndingALongerValue", "w=a=deleted; y=undeleted", "", "y=undeleted", ""},
        MergeCase{"FirstOfSeveralOldItemsSurvives", "k=1; k=2", "", "k=1", ""},
        MergeCase{"AnswerBeatsSeveralOldItems", "k=1; k=2", "k=3", "k=3", "k=3"},
        // One empty item survives and shows as two separators in a row; the
        // second empty item is an exact duplicate.
        MergeCase{"EmptyItemsInTheAnswer", "", "a=1;;b=2;;c=3", "a=1; ; b=2; c=3", "a=1;;b=2;;c=3"},
        MergeCase{"SpacesInsideValuesAreLost", "n=a b", "m=\xE3\x80\x80x y", "m=xy; n=ab", "m=xy"},
        MergeCase{"ItemWithoutEqualsKeepsItsName", "flag; a=1", "flag", "flag; a=1", "flag"}),
    [](const testing::TestParamInfo<MergeCase>& case_) { return std::string(case_.param.name); });

TEST(CookieNameTest, IsTheTrimmedTextBeforeTheFirstEquals) {
  const std::pair<const char*, const char*> cases[] = {{" a =1", "a"}, {"flag", "flag"},
                                                       {"=v", ""},     {"\xE3\x80\x80n=v", "n"},
                                                       {"a=b=c", "a"}, {"", ""}};
  for (const auto& [item, name] : cases) EXPECT_EQ(CookieName(item), name) << item;
}

TEST(CookieNameTest, HasCookieNameComparesNamesExactly) {
  const std::vector<std::string> items = {"a=1", " b =2", "c"};
  EXPECT_TRUE(HasCookieName(items, "b"));
  EXPECT_TRUE(HasCookieName(items, "c"));
  EXPECT_FALSE(HasCookieName(items, "A"));
  EXPECT_FALSE(HasCookieName(items, "1"));
  EXPECT_FALSE(HasCookieName({}, ""));
}

TEST(UniqueJoinTest, DropsRepeatedItemsAndTheFinalSeparator) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"a,b,a,,c,,", ",", "a,b,,c"}, {"a; b; a", "; ", "a; b"}, {"", "; ", ""}, {"x", "; ", "x"},
      {"A;a", ";", "A;a"},
  };
  for (const auto& [text, separator, joined] : cases) {
    EXPECT_EQ(UniqueJoin(text, separator), joined) << text;
  }
}

TEST(IndexOfTextTest, GivesTheFirstEqualElementFromOne) {
  const std::vector<std::string> list = {"a", "b", "a", ""};
  EXPECT_EQ(IndexOfText(list, "a"), 1);
  EXPECT_EQ(IndexOfText(list, "b"), 2);
  EXPECT_EQ(IndexOfText(list, ""), 4);
  EXPECT_EQ(IndexOfText(list, "A"), -1);
  EXPECT_EQ(IndexOfText({}, "a"), -1);
}

}  // namespace
}  // namespace yj
