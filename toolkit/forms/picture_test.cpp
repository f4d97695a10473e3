#include "toolkit/forms/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/heap.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/form_test_support.h"

namespace {

class PictureTest : public FormTest {
 protected:
  // Looks the field up again on each call, so it follows a new SayGet; at least one field must be
  // declared, as the result is dereferenced.
  const GetRecord& Field() { return *LastGetField(); }
  std::string Template() { return std::string(Field().Picture.view()); }
};

TEST_F(PictureTest, PictureSetsTemplateFunctionAndArea) {
  struct Case {
    const char* picture;
    std::uint8_t width;
    const char* expected_template;
    std::uint8_t function;
    int area;
    bool required;
  };
  // A template sets the area whatever width was declared: "99/99" on width 3 gives 5, "X" on width
  // 8 gives 1. A choice list leaves the width alone. "@M a;b;" gets a second closing separator and
  // so has an empty third choice.
  const Case cases[] = {
      {"@M Yes;No", 3, "Yes;No;", 'M', 3, false},
      {"@m Yes;No  ", 3, "Yes;No;", 'M', 3, false},
      {"@M a;b;", 5, "a;b;;", 'M', 5, false},
      {"@!", 6, "!!!!!!", '!', 6, false},
      {"@K", 4, "", 'K', 4, false},
      {"@K 999", 4, "999", 'K', 3, false},
      {"@Z 99999", 5, "99999", 'Z', 5, false},
      {"@z", 4, "", 'z', 4, false},
      {"@r", 4, "", 'r', 4, true},
      {"@R 99", 4, "99", 'R', 2, true},
      {"99/99", 3, "99/99", kNoPicFunction, 5, false},
      {"X", 8, "X", kNoPicFunction, 1, false},
      {"@", 4, "", kNoPicFunction, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    CountedString<10> var;
    SayGet(2, 2, "ab", var, kStringField, c.width, 0);
    PICTURE(c.picture);
    EXPECT_EQ(Template(), c.expected_template);
    EXPECT_EQ(Field().PicFunction, c.function);
    EXPECT_EQ(Field().AreaWidth(), c.area);
    EXPECT_EQ(Field().Required, c.required);
    ClearGets();
  }
}

TEST_F(PictureTest, DateTimeAndRealFieldsKeepTheirTemplates) {
  CountedString<8> time = "23:45";
  SayGet(1, 1, "", time, kTimeField, 5, 0);
  // For a time field the leading 'H' only sets Decimals to 1; the template from SayGet stays.
  PICTURE("H");
  EXPECT_EQ(Field().Decimals, 1);
  EXPECT_EQ(Template(), "99:99");
  PICTURE("@Z");  // not an "H"
  EXPECT_EQ(Field().Decimals, 1);

  double amount = 0;
  SayGet(1, 2, "", amount, kRealField, 6, 2);
  EXPECT_EQ(ScreenText(2, 1, 6), "  0.00");
  PICTURE("@z");
  EXPECT_EQ(Field().PicFunction, 'Z');
  EXPECT_EQ(Template(), "###.##");
  EXPECT_EQ(ScreenText(2, 1, 6), "      ");  // redrawn blank at once

  CountedString<8> date = "01/02/93";
  SayGet(1, 3, "", date, kDateField, 8, 0);
  // A date field ignores both the function and the template text.
  PICTURE("@Z 99");
  EXPECT_EQ(Field().PicFunction, kNoPicFunction);
  EXPECT_EQ(Template(), "99/99/99");
}

TEST_F(PictureTest, BlankWhenZeroShowsAZeroIntegerAsBlanks) {
  std::int16_t lines = 0;
  SayGet(1, 1, "Lines ", lines, kIntegerField, 5, 0);
  EXPECT_EQ(ScreenText(1, 7, 5), "    0");
  // SayGet drew the 0 before the function was known; PICTURE has to redraw the field to blank it.
  PICTURE("@Z 99999");
  EXPECT_EQ(ScreenText(1, 7, 5), "     ");
}

TEST_F(PictureTest, TypeAndTemplateDecideWhatMayBeTyped) {
  struct Case {
    std::uint8_t type;
    const char* picture;  // nullptr: none
    int index;
    char typed;
    bool accepted;
    char stored;
  };
  // The bytes above 0x7F are code page 437 letters, which the toolkit's own upper-casing must
  // convert: 0x84 to 0x8E and 0x81 to 0x9A. The cases with '.' and ',' rely on the decimal
  // character being a point.
  const Case cases[] = {
      {kStringField, "9", 0, '5', true, '5'},
      {kStringField, "9", 0, ' ', true, ' '},
      {kStringField, "9", 0, 'a', false, 0},
      {kStringField, "9", 0, '?', false, 0},
      {kStringField, "#", 0, '-', true, '-'},
      {kStringField, "#", 0, '.', true, '.'},
      {kStringField, "#", 0, 'x', false, 0},
      {kStringField, "A", 0, 'q', true, 'Q'},
      {kStringField, "A", 0, '\x84', true, '\x8E'},
      {kStringField, "A", 0, '1', false, 0},
      {kStringField, "a", 0, 'q', true, 'q'},
      {kStringField, "L", 0, 't', true, 't'},
      {kStringField, "L", 0, 'x', false, 0},
      {kStringField, "Y", 0, 'n', true, 'N'},
      {kStringField, "Y", 0, 't', false, 0},
      {kStringField, "!", 0, 'z', true, 'Z'},
      {kStringField, "x", 0, 'z', true, 'z'},
      {kStringField, "9/9", 1, '/', false, 0},  // a literal position
      {kStringField, "@!", 3, '\x81', true, '\x9A'},
      {kStringField, nullptr, 0, '%', true, '%'},
      {kIntegerField, "@Z 99999", 0, 'a', false, 0},
      {kIntegerField, "@Z 99999", 0, '-', false, 0},  // the template refuses it
      {kIntegerField, nullptr, 0, '-', true, '-'},
      {kByteField, nullptr, 0, '-', false, 0},
      {kWordField, nullptr, 0, '7', true, '7'},
      {kRealField, "", 0, ',', false, 0},
      {kLogicalField, nullptr, 0, 'y', true, 'y'},
      {kLogicalField, nullptr, 0, 'q', false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << (c.picture ? c.picture : "-") << " '" << c.typed
                                    << "'");
    CountedString<10> text;
    std::int16_t integer = 0;
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    double real = 0;
    bool logical = false;
    // Starts on the string and is moved to a variable of the matching layout for the numeric and
    // logical types.
    FieldVar var = text;
    if (c.type == kIntegerField) var = integer;
    if (c.type == kByteField) var = byte;
    if (c.type == kWordField) var = word;
    if (c.type == kRealField) var = real;
    if (c.type == kLogicalField) var = logical;
    SayGet(1, 1, "", var, c.type, 5, 1);
    // An empty picture is treated like none, so the real field is tested with the template SayGet
    // built for it.
    if (c.picture != nullptr && *c.picture != '\0') PICTURE(c.picture);
    char stored = 0;
    EXPECT_EQ(AcceptChar(Field(), c.index, c.typed, &stored), c.accepted);
    // A refused character leaves `stored` unset, so the 0 in those cases is not compared.
    if (c.accepted) {
      EXPECT_EQ(stored, c.stored);
    }
    ClearGets();
  }
}

TEST_F(PictureTest, DateFieldWithWildcardsAcceptsAQuestionMark) {
  CountedString<8> date;
  // The 64 in the decimals argument is what admits wildcards; the same field declared with 0
  // refuses them below.
  SayGet(1, 1, "", date, kDateField, 8, 64);
  char stored = 0;
  EXPECT_TRUE(AcceptChar(Field(), 0, '?', &stored));
  ClearGets();
  SayGet(1, 1, "", date, kDateField, 8, 0);
  EXPECT_FALSE(AcceptChar(Field(), 0, '?', &stored));
}

TEST_F(PictureTest, LiteralsOfTheTemplateButNotOfAChoiceList) {
  CountedString<5> text = "1234";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  PICTURE("99/99");
  // Position 1 is a '9' to be filled in, position 2 the slash.
  EXPECT_FALSE(IsLiteralAt(Field(), 1));
  EXPECT_TRUE(IsLiteralAt(Field(), 2));
  EXPECT_FALSE(IsLiteralAt(Field(), 5));  // beyond the template
  ShowGet(1, false, false);
  EXPECT_EQ(ScreenText(1, 1, 5), "12/4 ");  // shown over the value
  ClearGets();

  CountedString<3> yes = "Yes";
  SayGet(1, 1, "", yes, kStringField, 3, 0);
  PICTURE("@M Yes;No");
  // The stored list "Yes;No;" holds characters such as 'e' and 's' that would count as literals if
  // it were read as a template.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(IsLiteralAt(Field(), i)) << i;
}

TEST_F(PictureTest, SpaceCyclesThroughTheChoices) {
  struct Case {
    const char* picture;
    const char* start;
    std::vector<std::string> shown;  // after each Space
  };
  const Case cases[] = {
      {"@M Yes;No", "Yes", {"No ", "Yes", "No "}},
      {"@M Yes;No", "No ", {"Yes", "No "}},
      {"@M Yes;No", "   ", {"Yes", "No "}},
      {"@M Yes;No", "Hm ", {"Yes"}},
      {"@M Yes;No", "es ", {"Yes", "No "}},  // the end of a choice is none
      {"@M Yes;No", "o  ", {"Yes"}},
      {"@M Yes;Nope", "Yes", {"Nop", "Yes"}},
      {"@M Yes;No;", "No ", {"   ", "Yes"}},  // an empty last choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " from '" << c.start << "'");
    CountedString<3> var = c.start;
    SayGet(1, 1, "", var, kStringField, 3, 0);
    PICTURE(c.picture);
    int choice = 0;
    String255 text = c.start;
    for (const std::string& expected : c.shown) {
      NextChoice(Field(), choice, text);
      EXPECT_EQ(text.str(), expected);
    }
    ClearGets();
  }
}

TEST_F(PictureTest, OutOfMemoryForTheTemplateIsError217) {
  RecordErrors();
  CountedString<40> var;
  SayGet(3, 4, "Name ", var, kStringField, 40, 0);
  // Ten bytes are too few, as "@!" on a field of width 40 needs a template of 40 characters.
  pc::heap::SetSize(pc::heap::Used() + 10);
  PICTURE("@!");
  EXPECT_EQ(Errors.ErrorCode, 217);
  EXPECT_EQ(Errors.ErrorMessage.str(), "[PICTURE]");
  // Unlike a failed SayGet, this leaves the field declared; it only has no template.
  EXPECT_EQ(Field().PictureSize, 0);
  EXPECT_FALSE(Field().HasPicture());
  EXPECT_EQ(pc::CursorColumn() + 1, 3);
  EXPECT_EQ(pc::CursorRow() + 1, 4);
}

TEST_F(PictureTest, PictureWithoutFieldsDoesNothing) {
  // LastGetField gives nullptr here, and PICTURE must return before using it.
  PICTURE("@!");
  EXPECT_EQ(Gets.GetCount[1], 0);
}

}  // namespace
