// The online-bank and UnionPay buttons of the funds form's page 0 driven headless against
// the simulator in-process: what the address query sends (trade type, amount, sign), the
// failures it tells, the addresses it refuses to open, the UnionPay post in either post
// encoding, and the web window with and without a browser control.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/text.h"
#include "forms/vantrel_form.h"
#include "forms/web_browser_form.h"
#include "forms/web_post.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

// Bank 021 with every online operation allowed, and one trader per bank type.
struct TWebBank {
  // The middleware's answer adds its own parameters to this address, so the tests compare the
  // start of what opens, up to "?TradeNo=W3" for trader W3.
  std::string WebUrl = "http://127.0.0.1:8080/ebank/021/pay.do";
  // Holds a second "?" and Chinese text on purpose: the first shows where the address is split,
  // the second shows the encoding of the page.
  std::string UnionPayUrl = "http://127.0.0.1:8080/unionpay/pay.do?Memo=银联入金&Note=a?b";
  bool NoRecord = false;
};

// Starts with a line break, so that the section header stands on its own line whatever the text
// before it ends with.
std::string WebScenario(const TWebBank& bank) {
  std::string text = "\n[bank 021]\nName=网银测试银行\nWebUrl=" + bank.WebUrl +
                     "\nUnionPayUrl=" + bank.UnionPayUrl + "\nUrlNoRecord=" + (bank.NoRecord ? "1" : "0") +
                     "\n[params 021]\n50005=0\n50006=0\nPASSWORD=\nUNIONPAYIN=0\nUNIONPAYOUT=0\n";
  // The digit ties a trader to its bank type: "2" gives trader W2 with an account number ending in
  // 2 and BankType=2. The tests pick a bank type by the trader's name alone.
  for (const char* type : {"1", "2", "3"}) {
    const std::string trader = std::string("W") + type;
    text += "[trader " + trader + "]\nFundsPassword=123456\nMarketFunds=100.00\n[account]\nTrader=" + trader +
            "\nBankID=021\nCustBankAcctNo=62100000000000" + type + "\nMoneyType=0\nBankType=" + type + "\n";
  }
  return text;
}

class VantrelWeb : public VantrelForm {
 protected:
  VantrelWeb() {
    // NetBank on: the accounts carry their bank type.
    WriteIni({});
    ui.SetWebBrowserAvailable(true);
  }
  // The mutex and the counter go before the base class and its simulator do, so leaving the stop
  // to the base would let a late log line touch destroyed members.
  ~VantrelWeb() override {
    // Its threads log into this object.
    if (sim_) sim_->Stop();
  }

  // The sample with NetBank on and these further replacements.
  void WriteIni(std::vector<std::pair<std::string, std::string>> replacements) {
    // Taken by value so that this pair can be added: a test that rewrites the file for its own
    // switch keeps NetBank on without naming it.
    replacements.emplace_back("NetBank=0", "NetBank=1");
    WriteSampleIni([&](std::string t) {
      // The pairs are applied in order, each to the result of the one before. They name the text
      // as the sample has it, such as "WindowOpenURL=0", even when an earlier call has already
      // switched it.
      for (const auto& [from, to] : replacements) t = Replaced(std::move(t), from, to);
      return t;
    });
  }

  // Stops the running simulator first, because its log callback shares the counter with the new
  // one. The count itself is not reset, so a test has to compare it before and after.
  void StartWebSim(const TWebBank& bank = {}) {
    if (sim_) sim_->Stop();
    TServerOptions options;
    options.Port = 0;
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      // The spaces on both sides match the trade code as a whole word, not as digits inside a
      // longer number. The lock is needed because the line comes from a simulator thread while the
      // test reads the count.
      if (line.find(" 90012 ") != std::string::npos) ++addressQueries_;
    };
    // The options are moved into the server, so the port and the log callback have to be set
    // before this.
    sim_ = std::make_unique<TMiddlewareServer>(
        middleware::ParseScenario(
            std::string(middleware::ShippedScenarioText()) + ExtraScenario + WebScenario(bank), "test"),
        std::move(options));
    sim_->Start();
  }

  int AddressQueries() {
    std::lock_guard lock(mutex_);
    return addressQueries_;
  }

  // Opens the form as `trader` (the simulator of `bank`), with a tip shown, and runs `drive`.
  std::unique_ptr<TfrmVantrel> OpenAs(const std::string& trader,
                                      const std::function<void(TfrmVantrel&)>& drive,
                                      const TWebBank& bank = {}) {
    // A fresh simulator for each opening, so a table of cases can give each one its own bank.
    // Settings for the form are written before this call.
    StartWebSim(bank);
    return Open(trader, [&](TfrmVantrel& f) {
      // A known tip lets the tests tell the outcomes apart: it stays when a page opened or the
      // host refused, and is empty after a failed query.
      f.PanTips.SetCaption("提示");
      drive(f);
    });
  }

  std::mutex mutex_;
  int addressQueries_ = 0;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(VantrelWeb, TheAddressQueryTakesTradeTypeFromBankTypeOrDirectionAndTheAmountInFen) {
  struct TCase {
    const char* Trader;
    int Direction;  // chosen in txtIO1 (-1: the item taken away)
    const char* Amount;
    const char* TradeType;
    const char* ChangeMoney;
  };
  // The amount goes out in fen as text: "2.5" becomes "250", "0.01" becomes "1", and an empty
  // input becomes "0" instead of an error.
  const TCase cases[] = {
      {"W3", 1, "2.5", "1", "250"},     // both directions online: the chosen one
      {"W3", 0, "", "0", "0"},          // no amount: 0
      {"W1", -1, "100", "1", "10000"},  // online in only, whatever the direction
      {"W2", -1, "0.01", "0", "1"},     // online out only
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Trader + std::string(" ") + std::to_string(c.Direction));
    ui.ClearMessageBoxes();
    // The opened addresses add up over the cases, unlike the boxes cleared above, so the check is
    // on the growth by one.
    const std::size_t opened = ui.OpenedUrls().size();
    OpenAs(c.Trader, [&](TfrmVantrel& f) {
      // Page 0 as the account leaves it: btnHttp can be used in this direction.
      ui.SelectItem(f.txtIO1, c.Direction < 0 ? (std::string(c.Trader) == "W1" ? 1 : 0) : c.Direction);
      // Taken away after the selection has set up the page. The click still has to work with no
      // item chosen, which shows that the trade type of W1 and W2 comes from the bank type: "1"
      // for W1, "0" for W2.
      if (c.Direction < 0) f.txtIO1.SetItemIndex(-1);
      ui.SetText(f.txtMoney1, c.Amount);
      ASSERT_TRUE(ui.Click(f.btnHttp));
      EXPECT_EQ(f.QueryWebUrl->TradeType, c.TradeType);
      EXPECT_EQ(f.QueryWebUrl->ChangeMoney, c.ChangeMoney);
      // "0" marks the query of the online-bank button; the UnionPay button sends "1".
      EXPECT_EQ(f.QueryWebUrl->Sign, "0");
      EXPECT_EQ(f.QueryWebUrl->CustTradeID, c.Trader);
      EXPECT_EQ(f.QueryWebUrl->BankID, "021");
      EXPECT_EQ(f.QueryWebUrl->Memo, "");
      EXPECT_EQ(f.PanTips.Caption(), "提示");  // a page opened: the tip stays
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // WindowOpenURL off: the middleware's address in the default browser, as it was given.
    ASSERT_EQ(ui.OpenedUrls().size(), opened + 1);
    const std::string& url = ui.OpenedUrls().back();
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:8080/ebank/021/pay.do?TradeNo=" + std::string(c.Trader)));
    // The closing "&" makes the amount match in full: without it "Amount=1" would also be found in
    // "Amount=10000".
    EXPECT_TRUE(Has(url, std::string("&TradeType=") + c.TradeType + "&Amount=" + c.ChangeMoney + "&"));
  }
}

TEST_F(VantrelWeb, EveryFailedQueryEmptiesTheTipAndOpensNothing) {
  struct TCase {
    const char* Name;
    TWebBank Bank;
    std::function<void(TfrmVantrel&)> Arrange;
    std::vector<std::string> Boxes;  // a part of each box, in order
  };
  const std::vector<TCase> cases = {
      {"no record", {.NoRecord = true}, nullptr, {"网银地址配置错误!"}},
      {"empty address", {.WebUrl = ""}, nullptr, {"网银地址配置错误!"}},
      {"refused by the middleware", {}, [](TfrmVantrel& f) { f.txtIO1.SetItemIndex(-1); }, {"TradeType"}},
      // Without a configured text the connect error's own tells the trader.
      {"no connection, no text", {}, [this](TfrmVantrel&) { sim_->Stop(); }, {"无法连接到 127.0.0.1:"}},
  };
  WriteIni({{"hn0001=连接资金中间件失败：", "hn0001="}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.ClearMessageBoxes();
    const std::size_t opened = ui.OpenedUrls().size();
    OpenAs(
        "W3",
        [&](TfrmVantrel& f) {
          if (c.Arrange) c.Arrange(f);
          ASSERT_TRUE(ui.Click(f.btnHttp));
          EXPECT_EQ(f.PanTips.Caption(), "");
        },
        c.Bank);
    ASSERT_EQ(ui.MessageBoxes().size(), c.Boxes.size());
    for (std::size_t i = 0; i < c.Boxes.size(); ++i) {
      EXPECT_TRUE(Has(ui.MessageBoxes()[i].Text, c.Boxes[i])) << ui.MessageBoxes()[i].Text;
      EXPECT_EQ(ui.MessageBoxes()[i].Title, "系统提示");
    }
    EXPECT_EQ(ui.OpenedUrls().size(), opened);
  }
}

TEST_F(VantrelWeb, OnlyWebAddressesOpen) {
  struct TCase {
    std::string WebUrl;
    bool Opens;
  };
  const TCase cases[] = {
      {"javascript:alert(1)", false},     {"JavaScript:alert(document.cookie)//", false},
      {"file:///etc/passwd", false},      {"data:text/html,<b>x</b>", false},
      {"//127.0.0.1/ebank", false},       {"ebank/pay.do", false},
      {"http:///etc/passwd", false},      {"https://@/pay", false},
      {"HTTPS://127.0.0.1/pay.do", true}, {"http://user@127.0.0.1:8080/pay.do", true},
  };
  // The same addresses go through both ways of opening, the default browser and the web window, so
  // neither can skip the check.
  for (const bool window : {false, true}) {
    WriteIni({{"WindowOpenURL=0", window ? "WindowOpenURL=1" : "WindowOpenURL=0"}});
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.WebUrl + (window ? " (window)" : ""));
      ui.ClearMessageBoxes();
      const std::size_t opened = ui.OpenedUrls().size();
      const std::size_t navigated = ui.Navigations().size();
      OpenAs("W3", [&](TfrmVantrel& f) { ASSERT_TRUE(ui.Click(f.btnHttp)); }, {.WebUrl = c.WebUrl});
      // Sums both ways of opening. The web window loads an empty page before the bank's, so one
      // success can count as two; hence "greater than zero" below. A refused address must give
      // exactly zero, so not even the empty page may load.
      const std::size_t opens = (ui.OpenedUrls().size() - opened) + (ui.Navigations().size() - navigated);
      if (c.Opens) {
        EXPECT_GT(opens, 0u);
        EXPECT_TRUE(ui.MessageBoxes().empty());
        continue;
      }
      EXPECT_EQ(opens, 0u);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_TRUE(Has(ui.MessageBoxes()[0].Text, "http")) << ui.MessageBoxes()[0].Text;
      EXPECT_FALSE(Has(ui.MessageBoxes()[0].Text, "TradeNo"));  // the address is not shown
      EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
    }
  }
}

TEST_F(VantrelWeb, TheHostsRefusalEndsBothButtonsBeforeTheQuery) {
  std::vector<std::string> refusals;
  state_.Forms.HostVerify.SetHostVerify(0x4242, "主机不允许出入金");
  // The answer 1 is the host's refusal. The second function then receives the text set in the line
  // above, which is why no message box is expected.
  state_.Forms.HostVerify.SetChannel({[](THostWnd, THostWnd) { return std::intptr_t{1}; },
                                      [&](THostWnd, const std::string& text) { refusals.push_back(text); }});
  OpenAs("W3", [&](TfrmVantrel& f) {
    // Counted inside the open form, so that queries made while opening do not matter.
    const int before = AddressQueries();
    ASSERT_TRUE(ui.Click(f.btnHttp));
    ASSERT_TRUE(ui.Click(f.btn_UnionPayIn));
    EXPECT_EQ(AddressQueries(), before);
    EXPECT_EQ(f.PanTips.Caption(), "提示");
  });
  // One refusal for each click: the second button asks the host again.
  EXPECT_EQ(refusals, (std::vector<std::string>{"主机不允许出入金", "主机不允许出入金"}));
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_TRUE(ui.OpenedUrls().empty());
  EXPECT_TRUE(PostedPages().empty());
}

TEST_F(VantrelWeb, UnionPayPostsTheTextAfterTheFirstQuestionMarkInThePostEncoding) {
  struct TCase {
    const char* PostCode;
    const char* Charset;
    std::string Memo;  // as the page holds it
  };
  // The same memo is looked for in the bytes of each encoding; the UTF-8 literal would not be
  // found in a GBK page.
  const TCase cases[] = {{"UTF8", "utf-8", "银联入金"}, {"gbk", "gbk", Utf8ToGbk("银联入金")}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.PostCode);
    // Pages of the round before would break the count of exactly one below.
    RemovePostedPages();
    ui.ClearMessageBoxes();
    WriteIni({{"Post_Code=UTF8", std::string("Post_Code=") + c.PostCode}});
    const std::size_t opened = ui.OpenedUrls().size();
    OpenAs("W3", [&](TfrmVantrel& f) {
      ui.SelectItem(f.txtIO1, 1);
      EXPECT_EQ(f.btn_UnionPayIn.Caption(), "银联入金");
      ui.SetText(f.txtMoney1, "12.34");
      ASSERT_TRUE(ui.Click(f.btn_UnionPayIn));
      EXPECT_EQ(f.QueryWebUrl->Sign, "1");
      EXPECT_EQ(f.QueryWebUrl->TradeType, "1");
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
    const auto pages = PostedPages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(ui.OpenedUrls().size(), opened + 1);
    // The browser gets a local page that holds the form to post, not the bank's address.
    EXPECT_TRUE(ui.OpenedUrls().back().starts_with("file:"));
    // An unreadable page becomes empty text, so the checks below fail one by one instead of the
    // test ending in an exception.
    const std::string page = ReadWholeFile(pages[0]).value_or("");
    EXPECT_TRUE(Has(page, std::string("charset=\"") + c.Charset + "\""));
    // The address is cut before the first "?"; what follows becomes the fields of the form.
    // "Note=a?b" keeps its own question mark, and 12.34 arrives as Amount 1234.
    EXPECT_TRUE(Has(page, "action=\"http://127.0.0.1:8080/unionpay/pay.do\""));
    EXPECT_TRUE(Has(page, "name=\"Memo\" value=\"" + c.Memo + "\""));
    EXPECT_TRUE(Has(page, "name=\"Note\" value=\"a?b\""));  // only the first "?" splits
    EXPECT_TRUE(Has(page, "name=\"TradeNo\" value=\"W3\""));
    EXPECT_TRUE(Has(page, "name=\"Amount\" value=\"1234\""));
  }
}

TEST_F(VantrelWeb, UnionPayTellsARefusedPostAsTheLoginDoes) {
  // One target for each reason to refuse: a script, a local file, and an address with no scheme.
  const std::string targets[] = {"javascript:void(0)?a=1", "file:///c:/pay.html?a=1", "pay.do?a=1"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    RemovePostedPages();
    ui.ClearMessageBoxes();
    const std::size_t opened = ui.OpenedUrls().size();
    OpenAs("W3",
           [&](TfrmVantrel& f) {
             ASSERT_TRUE(ui.Click(f.btn_UnionPayIn));
             EXPECT_EQ(f.PanTips.Caption(), "");
           },
           {.UnionPayUrl = target});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    // The expected text is taken from the page builder itself, so the form has to show that
    // message unchanged and the test does not repeat its wording.
    EXPECT_EQ(ui.MessageBoxes()[0].Text, BuildPostPage(target, "a=1", true).Message);
    EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
    EXPECT_EQ(ui.OpenedUrls().size(), opened);
    EXPECT_TRUE(PostedPages().empty());
  }
}

TEST_F(VantrelWeb, WithWindowOpenUrlTheWebWindowShowsThePageModallyAndEscapeClosesIt) {
  WriteIni({{"WindowOpenURL=0", "WindowOpenURL=1"}});
  bool shown = false;
  std::string address;
  // Registered before the click, because the click does not return until the modal window has
  // closed. The checks on the open window therefore have to run in here.
  ui.OnModal("frmWebBrowser", [&](TForm& form) {
    shown = true;
    auto& web = dynamic_cast<TfrmWebBrowser&>(form);
    EXPECT_EQ(web.Caption(), "浏览");
    EXPECT_EQ(web.Width(), 807);
    EXPECT_EQ(web.Height(), 515);
    // Centred on a screen of 1280 by 1024, with whole-number division: 473 / 2 gives 236 for the
    // left edge and 509 / 2 gives 254 for the top.
    EXPECT_EQ(web.Left(), (1280 - 807) / 2);
    EXPECT_EQ(web.Top(), (1024 - 515) / 2);
    EXPECT_TRUE(web.KeyPreview());
    EXPECT_EQ(web.WebBrowser.Align(), TAlign::Client);
    EXPECT_EQ(web.WebBrowser.Width(), web.ClientWidth());
    EXPECT_EQ(web.WebBrowser.Height(), web.ClientHeight());
    // An empty page first, then the bank's.
    const auto& navigations = ui.Navigations();
    // Guards the index below: with fewer than two entries, size() - 2 would wrap around to a huge
    // unsigned number.
    ASSERT_GE(navigations.size(), 2u);
    EXPECT_EQ(navigations[navigations.size() - 2].Url, "about:blank");
    address = navigations.back().Url;
    EXPECT_EQ(web.WebBrowser.LastNavigation().Url, address);
    // The key goes to the form, not to the browser control. A modal result other than mrNone is
    // what ends the modal showing.
    ui.PressKey(web, vk::Escape);
    EXPECT_TRUE(web.ModalResult() != mrNone);
  });
  OpenAs("W3", [&](TfrmVantrel& f) {
    ASSERT_TRUE(ui.Click(f.btnHttp));
    EXPECT_EQ(f.WebWindow(), nullptr);  // released when closed
  });
  // Without this flag the test could pass with the window never shown, since the checks in the
  // handler would simply not run.
  EXPECT_TRUE(shown);
  EXPECT_TRUE(address.starts_with("http://127.0.0.1:8080/ebank/021/pay.do?TradeNo=W3&"));
  EXPECT_TRUE(ui.OpenedUrls().empty());
  EXPECT_TRUE(std::find(ui.ModalsLeftOpen().begin(), ui.ModalsLeftOpen().end(), "frmWebBrowser") ==
              ui.ModalsLeftOpen().end());
}

TEST_F(VantrelWeb, ADoubleClickWhileTheWebWindowLoadsOpensOneWindow) {
  WriteIni({{"WindowOpenURL=0", "WindowOpenURL=1"}});
  std::vector<std::string> urls;  // of each web window shown
  ui.OnModal("frmWebBrowser", [&](TForm& form) {
    auto& web = dynamic_cast<TfrmWebBrowser&>(form);
    urls.push_back(web.WebBrowser.LastNavigation().Url);
    ui.PressKey(web, vk::Escape);
  });
  OpenAs("W3", [&](TfrmVantrel& f) {
    const std::size_t navigated = ui.Navigations().size();
    // The second click of the double click waits in the queue; the web window's loading
    // lets it in.
    ui.QueueInput([&] { ui.Click(f.btnHttp); });
    ASSERT_TRUE(ui.Click(f.btnHttp));
    EXPECT_EQ(ui.QueuedInputCount(), 0u);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_TRUE(urls[0].starts_with("http://127.0.0.1:8080/ebank/021/pay.do?TradeNo=W3&"));
    ASSERT_EQ(ui.Navigations().size(), navigated + 2);  // one empty page, one bank page
    EXPECT_EQ(ui.Navigations()[navigated].Url, "about:blank");
    EXPECT_EQ(f.WebWindow(), nullptr);
    // Once the first has ended, the button opens the page again.
    ASSERT_TRUE(ui.Click(f.btnHttp));
    EXPECT_EQ(urls.size(), 2u);
  });
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(VantrelWeb, WithoutABrowserControlTheDefaultBrowserOpensThePage) {
  // The setting still asks for the web window; the missing control alone sends the page to the
  // default browser.
  WriteIni({{"WindowOpenURL=0", "WindowOpenURL=1"}});
  ui.SetWebBrowserAvailable(false);
  OpenAs("W3", [&](TfrmVantrel& f) { ASSERT_TRUE(ui.Click(f.btnHttp)); });
  ASSERT_EQ(ui.OpenedUrls().size(), 1u);
  EXPECT_TRUE(ui.OpenedUrls()[0].starts_with("http://127.0.0.1:8080/ebank/021/pay.do?TradeNo=W3&"));
  const auto& showings = ui.ModalShowings();
  EXPECT_TRUE(std::find(showings.begin(), showings.end(), "frmWebBrowser") == showings.end());
  EXPECT_TRUE(ui.Navigations().empty());
}

TEST_F(VantrelWeb, TheFundsFormClosingUnderTheWebWindowClosesIt) {
  WriteIni({{"WindowOpenURL=0", "WindowOpenURL=1"}});
  // Filled in before the click, because the handler below runs inside that click and needs the
  // form.
  TfrmVantrel* funds = nullptr;
  bool shown = false;
  ui.OnModal("frmWebBrowser", [&](TForm& web) {
    shown = true;
    ASSERT_NE(funds, nullptr);
    EXPECT_EQ(funds->WebWindow(), &web);
    // The host closes the funds form while the web window runs.
    ui.CloseByUser(*funds);
  });
  // The returned pointer keeps the form alive after it has closed, so the checks through `funds`
  // at the end still read a living object.
  const auto form = OpenAs("W3", [&](TfrmVantrel& f) {
    funds = &f;
    ASSERT_TRUE(ui.Click(f.btnHttp));
    // The click returns into a form that was closed meanwhile; by then the form must already have
    // let go of the window.
    EXPECT_EQ(f.WebWindow(), nullptr);
  });
  EXPECT_TRUE(shown);
  // Both showings ended by themselves: the web window with the funds form, which closed.
  EXPECT_TRUE(ui.ModalsLeftOpen().empty()) << ui.ModalsLeftOpen().front();
  EXPECT_EQ(funds->ModalResult(), mrCancel);
  EXPECT_EQ(funds->QueryWebUrl, nullptr);  // its closing ran
}

}  // namespace
}  // namespace vantrel
