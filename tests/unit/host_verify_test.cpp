/*
 * Tests a check that asks a host window for permission and shows a refusal text when the answer is
 * no. Two callbacks replace the real channel: one records the question and returns a preset
 * answer, the other records the text shown. Each test registers a host window, runs the check and
 * compares the result with both records.
 */
#include "forms/host_verify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// Records what the check asks and shows, and answers as told.
class HostVerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callbacks read and write the fixture's members at the time of the call, so a test can
    // change answer after SetUp.
    verify.SetChannel({[this](THostWnd host, THostWnd form) {
                         asked.push_back({host, form});
                         return answer;
                       },
                       [this](THostWnd form, const std::string& text) {
                         shown.push_back({form, text});
                       }});
  }

  struct Question {
    THostWnd Host;
    THostWnd Form;
  };
  struct Box {
    THostWnd Form;
    std::string Text;
  };
  THostVerify verify;
  std::intptr_t answer = 0;
  std::vector<Question> asked;
  std::vector<Box> shown;
};

TEST_F(HostVerifyTest, WithoutHostWindowNothingIsAsked) {
  EXPECT_TRUE(verify.CheckHostVerify(0x1234));
  verify.SetHostVerify(0x42, "拒绝");
  verify.SetHostVerify(0, "拒绝");  // a handle of 0 switches the check off again
  // This answer would refuse, so a true result shows that the host was not asked.
  answer = 1;
  EXPECT_TRUE(verify.CheckHostVerify(0x1234));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(HostVerifyTest, AnswerDecidesAndRefusalShowsTheTextExactly) {
  struct Case {
    std::intptr_t Answer;
    std::string Text;
    bool Allowed;
  };
  // An answer of 0 allows; the others, negative ones included, refuse.
  const Case cases[] = {
      {0, "不会显示", true},
      {1, "主机拒绝：请先确认风险提示", false},
      {-1, "  前后空格保留  ", false},
      {1911, "", false},  // an empty text still shows the (empty) box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    asked.clear();
    shown.clear();
    answer = c.Answer;
    verify.SetHostVerify(0x5150, c.Text);
    EXPECT_EQ(verify.CheckHostVerify(0x77), c.Allowed);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Host, 0x5150u);
    EXPECT_EQ(asked[0].Form, 0x77u);
    if (c.Allowed) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].Form, 0x77u);
      EXPECT_EQ(shown[0].Text, c.Text);
    }
  }
}

TEST_F(HostVerifyTest, RegisteredTextIsACopy) {
  std::string buffer = "第一次";
  verify.SetHostVerify(0x10, buffer);
  // Changing the caller's string afterwards must not reach the registered text.
  buffer = "已改写";
  EXPECT_EQ(verify.HostRefusalText(), "第一次");
  EXPECT_EQ(verify.HostVerifyWnd(), 0x10u);
}

}  // namespace
}  // namespace vantrel
