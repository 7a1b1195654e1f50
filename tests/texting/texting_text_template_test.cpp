/*
 * Tests how the code text is built and checked. ExpandTextTemplate puts the BBS name, code and
 * minutes into the template. GsmLength counts GSM 7-bit places, or returns npos for a character
 * outside that alphabet. CheckTextTemplate returns an empty string for a usable template, and
 * otherwise the reason it is not usable. The expansion replaces the name's out-of-alphabet
 * characters with "?" and shortens the name, so the whole text stays within one 160-place text.
 */
#include "texting/text_template.h"

#include <gtest/gtest.h>

#include <string>

namespace zvk::texting {
namespace {

TEST(ExpandTextTemplate, FillsInTheDefaultTemplate) {
  TextSettings settings;
  EXPECT_EQ(ExpandTextTemplate(settings, "Night Owl BBS", "042917"),
            "Night Owl BBS code: 042917 (valid 10 minutes)");
  // An empty template falls back to the default, which still picks up the changed minutes.
  settings.code_minutes = 5;
  settings.text_template = "";
  EXPECT_EQ(ExpandTextTemplate(settings, "X", "000001"), "X code: 000001 (valid 5 minutes)");
}

TEST(ExpandTextTemplate, ValuesAreNotExpandedAgain) {
  TextSettings settings;
  // The %CODE% inside the BBS name stays literal because values are put in once and never scanned
  // again; the lone trailing % also stays.
  settings.text_template = "%CODE% for %BBS% %CODE% %MINUTES%%";
  EXPECT_EQ(ExpandTextTemplate(settings, "%CODE% BBS", "123456"),
            "123456 for %CODE% BBS 123456 10%");
}

TEST(ExpandTextTemplate, BbsNameIsKeptInTheAlphabetAndWithinOneText) {
  TextSettings settings;
  settings.text_template = "%BBS%: %CODE%";
  // A CP437 letter and a backquote are not in the alphabet.
  EXPECT_EQ(ExpandTextTemplate(settings, "Caf\x82 `Net`", "111111"), "Caf? ?Net?: 111111");
  // Extension characters count two: 80 of them fill 160 places alone.
  settings.text_template = "%CODE% %BBS%";
  // Each bracket costs two places: 160 minus 7 for "222222 " leaves 153, so 76 brackets (152
  // places) fit, giving 159 in all.
  const std::string text = ExpandTextTemplate(settings, std::string(120, '['), "222222");
  EXPECT_EQ(text, "222222 " + std::string(76, '['));
  EXPECT_EQ(GsmLength(text), 159u);
}

TEST(GsmLength, CountsPlacesOrRefuses) {
  EXPECT_EQ(GsmLength(""), 0u);
  EXPECT_EQ(GsmLength("Abc 123 @$_!"), 12u);
  // { and } cost two places each, so "{x}" is 5; each of ^~\|[] also costs two, giving 12.
  EXPECT_EQ(GsmLength("{x}"), 5u);
  EXPECT_EQ(GsmLength("^~\\|[]"), 12u);
  EXPECT_EQ(GsmLength("a`b"), std::string::npos);
  EXPECT_EQ(GsmLength("a\nb"), std::string::npos);
  EXPECT_EQ(GsmLength("\x82"), std::string::npos);
}

TEST(CheckTextTemplate, AcceptsWhatFitsAndSaysWhyNot) {
  // The worst case counts %BBS% as 50, %CODE% as 6 and %MINUTES% as 2: four names, four spaces and
  // a code come to 200+4+6=210. Placeholders are case-sensitive, a lone % is literal, and an
  // unknown one such as %MINUTE% is named in the reason.
  const struct {
    std::string text_template;
    std::string why;
  } cases[] = {
      {"", ""},
      {"%BBS% code: %CODE% (valid %MINUTES% minutes)", ""},
      {"%CODE%", ""},
      // 50 + 6 + 2 + 102 fixed characters: exactly 160.
      {"%BBS%%CODE%%MINUTES%" + std::string(102, 'a'), ""},
      {"%BBS%%CODE%%MINUTES%" + std::string(103, 'a'),
       "the text can reach 161 characters with a 50-character BBS name; one text holds 160"},
      {"%BBS% %BBS% %BBS% %CODE%", ""},
      {"%BBS% %BBS% %BBS% %BBS% %CODE%",
       "the text can reach 210 characters with a 50-character BBS name; one text holds 160"},
      {"Your code", "the template has no %CODE%, so the text would not carry the code"},
      {"%BBS% code %CODE%, %MINUTE% minutes",
       "the template holds %MINUTE%, which is none of %BBS%, %CODE% and %MINUTES%"},
      {"%BBS%X%CODE% at 100% %MINUTES%", ""},
      {"%code%", "the template has no %CODE%, so the text would not carry the code"},
      {"`%CODE%`",
       "the template holds a character outside the GSM 7-bit alphabet (printable ASCII without `)"},
      {"Code \x9c %CODE%",
       "the template holds a character outside the GSM 7-bit alphabet (printable ASCII without `)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckTextTemplate(c.text_template), c.why) << c.text_template;
  }
}

}  // namespace
}  // namespace zvk::texting
