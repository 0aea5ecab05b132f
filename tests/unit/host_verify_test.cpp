/*
 * Checks when THostVerify lets a form go ahead and when it refuses. A test registers a host window
 * with a refusal text, and CheckHostVerify then puts the question through a channel of callbacks:
 * one asks the host, one shows the text, and an optional third looks up the owner of a window. The
 * fakes record each call and return a prepared answer, so the tests see both the verdict and
 * whether anybody was asked. The channel is set before the window is registered, because the owner
 * is noted at registration and compared at the check.
 */
#include "forms/host_verify.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Records what the check asks and shows, and answers as told.
class HostVerifyTest : public ::testing::Test {
 protected:
  // Only two callbacks are given here. Without an owner lookup no owners are compared, and the
  // host's answer alone decides.
  void SetUp() override {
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
  // An answer of 1 would refuse, so the permission below shows that the host was not asked at all.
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
  // Only 0 allows; a negative or large value refuses just as 1 does. The spaces around one text
  // show that it is passed on untrimmed.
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
  buffer = "已改写";
  EXPECT_EQ(verify.HostRefusalText(), "第一次");
  EXPECT_EQ(verify.HostVerifyWnd(), 0x10u);
}

TEST_F(HostVerifyTest, OnlyTheRegisteredWindowWithItsOwnerIsAskedAndAnyFailureRefuses) {
  const THostWindowOwner host{100, 7};
  struct Case {
    const char* Name;
    std::optional<THostWindowOwner> AtRegistration;
    std::optional<THostWindowOwner> AtCheck;
    std::optional<std::intptr_t> Answer;  // none: the question could not be delivered
    bool Asked;
    bool Allowed;
  };
  const Case cases[] = {
      {"the same window answers 0", host, host, 0, true, true},
      {"the same window answers 1", host, host, 1, true, false},
      {"the window went", host, std::nullopt, 0, false, false},
      {"the handle now names another program's window", host, THostWindowOwner{200, 7}, 0, false, false},
      {"the handle now names another thread's window", host, THostWindowOwner{100, 8}, 0, false, false},
      {"no such window at registration", std::nullopt, host, 0, false, false},
      {"not delivered (a hung host)", host, host, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Captured by reference, so changing it between registration and check plays a window that
    // vanished or whose handle was reused.
    std::optional<THostWindowOwner> owner = c.AtRegistration;
    int asks = 0;
    shown.clear();
    verify.SetChannel({[&](THostWnd, THostWnd) {
                         ++asks;
                         // An empty optional stands for an undelivered question and counts as a
                         // refusal.
                         return c.Answer;
                       },
                       [&](THostWnd form, const std::string& text) {
                         shown.push_back({form, text});
                       },
                       [&](THostWnd wnd) {
                         EXPECT_EQ(wnd, 0x5150u);
                         return owner;
                       }});
    verify.SetHostVerify(0x5150, "主机拒绝");
    EXPECT_EQ(verify.HostVerifyOwner(), c.AtRegistration);
    owner = c.AtCheck;
    EXPECT_EQ(verify.CheckHostVerify(0x77), c.Allowed);
    // If the owner is missing or differs, the refusal comes without a question, so a stranger's
    // window gets no message.
    EXPECT_EQ(asks, c.Asked ? 1 : 0);
    if (c.Allowed) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].Text, "主机拒绝");
    }
  }
}

TEST_F(HostVerifyTest, ARegisteredWindowWithNobodyToAskRefuses) {
  // No channel is set, so a registered window cannot be asked and the check refuses. Handle 0
  // still allows, since nothing needs asking then.
  THostVerify bare;
  bare.SetHostVerify(0x5150, "主机拒绝");
  EXPECT_FALSE(bare.CheckHostVerify(0x77));
  bare.SetHostVerify(0, "主机拒绝");
  EXPECT_TRUE(bare.CheckHostVerify(0x77));
}

}  // namespace
}  // namespace vantrel
