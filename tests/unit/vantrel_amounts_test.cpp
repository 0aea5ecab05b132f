// The three amount inputs of the funds form (page 0 transfer, page 5 exchange, page 7
// deposit application) as a trader fills them: a click into the input, the amount typed
// or pasted, the page's button clicked (so the focus leaves the input first), against the
// simulator in-process. What the simulator booked is the amount as typed, to the fen;
// a pasted text that is no exact amount of at most two decimals is refused and books
// nothing.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/money.h"
#include "forms/bank_list.h"
#include "forms/vantrel_form.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

constexpr int IdYes = 6;
constexpr char FormatRefusal[] = "金额格式不正确，最多两位小数!";
constexpr char ZeroRefusal[] = "划转金额不能小于或等于零!";

struct TAmountCase {
  const char* Text;
  bool Pasted;                      // else typed key by key
  std::optional<std::int64_t> Fen;  // booked; nothing: refused
  const char* Refusal = nullptr;    // the refusal's message
};

const TAmountCase AmountCases[] = {
    {"100", false, 10000},
    {"2.5", false, 250},
    {"0.01", false, 1},
    {"1e3", false, 1300},       // the key filter drops the letter
    {"100.005", false, 10000},  // and a third decimal
    {"12.30", true, 1230},
    {" 7 ", true, 700},
    {"1,00", true, std::nullopt, FormatRefusal},
    {"1,000.00", true, std::nullopt, FormatRefusal},
    {"1e3", true, std::nullopt, FormatRefusal},
    {"0x10", true, std::nullopt, FormatRefusal},
    {"100.005", true, std::nullopt, FormatRefusal},
    {"2.675", true, std::nullopt, FormatRefusal},
    {"0.004", true, std::nullopt, FormatRefusal},
    {"0.00", true, std::nullopt, ZeroRefusal},
};

// One amount page: the trader, how the rest of the page is filled before each press, its
// amount input and button, the confirmation's amount line (none: the page asks nothing),
// whether the market funds move (page 0, whose money panel shows the amount), and the
// amounts the simulator booked on this page.
struct TAmountPage {
  const char* Name;
  const char* Trader;
  std::function<void(TfrmVantrel&)> Prepare;  // once, after the form opened
  std::function<void(TfrmVantrel&)> Fill;
  std::function<TEdit&(TfrmVantrel&)> Input;
  std::function<TButton&(TfrmVantrel&)> Button;
  const char* ConfirmLine;
  bool MovesMarketFunds;
  std::function<std::vector<std::int64_t>(const middleware::TSimTrader&)> Booked;
};

class VantrelAmounts : public VantrelForm {
 protected:
  VantrelAmounts() {
    ui.SetMessageBoxResponder([](const THeadlessBackend::TMessageBoxCall& call) {
      return (call.Flags & 0x0F) == 4 ? IdYes : IdOk;
    });
  }
  ~VantrelAmounts() override {
    if (sim_) sim_->Stop();
  }

  middleware::TSimTrader Trader(const std::string& id) const { return sim_->Market().Trader(id).value(); }

  void TypePassword(TfrmVantrel& f, TEdit& input) {
    ui.SetText(input, "");
    ASSERT_TRUE(ui.Focus(input));
    ui.TypeText(f, "123456");
  }

  std::vector<TAmountPage> Pages() {
    return {
        {"page 0", "A001", [this](TfrmVantrel& f) { ui.SelectPage(f.PageControl, 0); },
         [this](TfrmVantrel& f) { TypePassword(f, f.txtMoneyPass1); },
         [](TfrmVantrel& f) -> TEdit& { return f.txtMoney1; },
         [](TfrmVantrel& f) -> TButton& { return f.btnOk1; }, "划转金额 : ", true,
         [](const middleware::TSimTrader& t) {
           std::vector<std::int64_t> fen;
           for (const auto& transfer : t.Transfers) fen.push_back(transfer.ChangeMoney);
           return fen;
         }},
        // A002's exchange account 999, chosen through the picker; a purchase asks no
        // bank password and no confirmation.
        {"page 5", "A002",
         [this](TfrmVantrel& f) {
           ui.SelectPage(f.PageControl, 5);
           PickAccount(f.txtBankNo6, 0);
           ASSERT_EQ(f.txtBankID6.Text(), "999");
         },
         [this](TfrmVantrel& f) {
           ui.SelectItem(f.txtRate6, 0);
           TypePassword(f, f.txtMoneyPass6);
         },
         [](TfrmVantrel& f) -> TEdit& { return f.txtMoney6; },
         [](TfrmVantrel& f) -> TButton& { return f.btnOk6; }, nullptr, false,
         [](const middleware::TSimTrader& t) {
           std::vector<std::int64_t> fen;
           for (const auto& exchange : t.Exchanges) fen.push_back(exchange.ChangeMoney);
           return fen;
         }},
        {"page 7", "A001", [this](TfrmVantrel& f) { ui.SelectPage(f.PageControl, 7); },
         [this](TfrmVantrel& f) {
           TypePassword(f, f.txtMoneyPass8);
           ui.SetText(f.edtRelAccount, "6228480000000001");
           ui.SetText(f.edtRelBank, "农业银行");
           ui.SetText(f.edtRelName, "李四");
         },
         [](TfrmVantrel& f) -> TEdit& { return f.txtMoney8; },
         [](TfrmVantrel& f) -> TButton& { return f.btnOk8; }, "申请金额 : ", false,
         [](const middleware::TSimTrader& t) {
           std::vector<std::int64_t> fen;
           for (const auto& application : t.Applications) fen.push_back(application.ChangeMoney);
           return fen;
         }},
    };
  }
};

TEST_F(VantrelAmounts, EveryAmountPageBooksTheAmountAsTypedOrRefusesIt) {
  StartSimulator();
  for (const TAmountPage& page : Pages()) {
    SCOPED_TRACE(page.Name);
    Open(page.Trader, [&](TfrmVantrel& f) {
      page.Prepare(f);
      for (const TAmountCase& c : AmountCases) {
        SCOPED_TRACE(std::string(c.Pasted ? "pasted \"" : "typed \"") + c.Text + "\"");
        page.Fill(f);
        TEdit& input = page.Input(f);
        const std::vector<std::int64_t> before = page.Booked(Trader(page.Trader));
        const std::int64_t marketBefore = Trader(page.Trader).MarketFunds;

        // Entering the input selects a text left from a refusal, so both replace it.
        ASSERT_TRUE(ui.Focus(input));
        if (c.Pasted) {
          ui.SetText(input, c.Text);
        } else {
          ui.TypeText(f, c.Text);
        }
        if (page.MovesMarketFunds) {
          // The panel shows the amount that would be sent: none for a text that is none.
          EXPECT_EQ(f.QxMoneyPanel.Money(), TCurrency::FromFen(c.Fen.value_or(0)));
        }
        ui.ClearMessageBoxes();
        ASSERT_TRUE(ui.Click(page.Button(f)));

        const std::vector<std::int64_t> after = page.Booked(Trader(page.Trader));
        ASSERT_FALSE(ui.MessageBoxes().empty());
        const auto& first = ui.MessageBoxes()[0];
        if (!c.Fen) {
          ExpectOneRefusal(f, c.Refusal, input.Name());
          // Left as pasted, not rewritten (a zero amount empties itself on the focus).
          if (c.Refusal == FormatRefusal) {
            EXPECT_EQ(input.Text(), c.Text);
          }
          EXPECT_EQ(after, before);
          EXPECT_EQ(Trader(page.Trader).MarketFunds, marketBefore);
          continue;
        }
        ASSERT_EQ(after.size(), before.size() + 1) << first.Text;
        EXPECT_EQ(after.back(), *c.Fen);
        if (page.ConfirmLine != nullptr) {
          ASSERT_EQ(first.Flags & 0x0F, 4u) << first.Text;
          EXPECT_NE(first.Text.find(std::string("\r\n\r") + page.ConfirmLine + FenToYuan(*c.Fen)),
                    std::string::npos)
              << first.Text;
        } else {
          for (const auto& box : ui.MessageBoxes()) EXPECT_NE(box.Flags & 0x0F, 4u) << box.Text;
        }
        if (page.MovesMarketFunds) {
          EXPECT_EQ(Trader(page.Trader).MarketFunds, marketBefore + *c.Fen);
        }
        EXPECT_EQ(input.Text(), "");  // the page was cleared
      }
    });
  }
}

}  // namespace
}  // namespace vantrel
