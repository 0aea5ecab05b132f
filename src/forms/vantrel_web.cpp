// Page 0 of the funds form, the banks' own pages: the online-bank button opens the page
// the middleware names in the form's web window or the default browser, the UnionPay
// button posts the parameters of its address to the page in the default browser.

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "common/web_address.h"
#include "forms/vantrel_form.h"
#include "forms/web_post.h"
#include "ui/application.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
constexpr std::string_view NoAddress = "网银地址配置错误!";
// The address itself is not shown: it may carry the trader's parameters.
constexpr std::string_view NoWebAddress = "网银地址无效：只能打开以 http:// 或 https:// 开头的网银页面地址。";
constexpr std::string_view OnlineBankSign = "0";
constexpr std::string_view UnionPaySign = "1";

}  // namespace

void TfrmVantrel::WireWebEvents() {
  btnHttp.OnClick = [this](TComponent& sender) { btnHttpClick(sender); };
  btn_UnionPayIn.OnClick = [this](TComponent& sender) { btn_UnionPayInClick(sender); };
}

std::string TfrmVantrel::GetWebUrl(std::string_view sign) {
  TQueryWebUrl& query = *QueryWebUrl;
  // Page 0's own account, whatever was chosen last on another page.
  PrepareQuery(query, txtBankID1.Text());
  query.CustTradeID = tradeNo_;
  // Not checked here: the middleware judges the amount; no amount is 0.
  query.ChangeMoney = std::to_string(txtMoney1.Fen().value_or(0));
  query.Sign = std::string(sign);
  // A bank with only one online direction has it; otherwise the chosen one ("-1": none).
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  if (transferBankType_ == 1) {
    query.TradeType = "1";
  } else if (transferBankType_ == 2) {
    query.TradeType = "0";
  } else {
    query.TradeType = std::to_string(txtIO1.ItemIndex());
  }
  VANTREL_STRING_COPY_END

  // Its notifications are off: the outcome is told here.
  if (!query.Execute()) {
    const std::string_view reason = Trim(query.LastMsg);
    if (!reason.empty()) ShowMessageBox(reason, 0, Title);
    return {};
  }
  std::string url;
  TRecordSet& reply = query.DataSet;
  if (reply.Active() && !reply.IsEmpty()) {
    const int field = reply.FieldIndex("URL");
    if (field >= 0) {
      reply.First();
      url = std::string(Trim(reply.GetText(field)));
    }
  }
  if (url.empty()) ShowMessageBox(NoAddress, 0, Title);
  return url;
}

void TfrmVantrel::btnHttpClick(TComponent& /*Sender*/) {
  try {
    if (!State.Forms.HostVerify.CheckHostVerify(Handle())) return;
    std::string url = GetWebUrl(OnlineBankSign);
    if (!url.empty() && !IsWebAddress(url)) {
      ShowMessageBox(NoWebAddress, 0, Title);
      url.clear();
    }
    if (url.empty()) {
      PanTips.SetCaption("");
      return;
    }
    if (State.Forms.Settings.WindowOpenURL) {
      OpenWebWindow(url);
    } else {
      Application().Services().OpenUrl(this, url);
    }
  } catch (...) {
    ShowHandlerError("uVantrel ->  btnHttpClick");
  }
}

void TfrmVantrel::btn_UnionPayInClick(TComponent& /*Sender*/) {
  try {
    if (!State.Forms.HostVerify.CheckHostVerify(Handle())) return;
    const std::string url = GetWebUrl(UnionPaySign);
    if (url.empty()) {
      PanTips.SetCaption("");
      return;
    }
    // The body goes as the middleware wrote it; PostWebPage puts it in the post encoding
    // and refuses a target that is no web address.
    const TPostAddress split = SplitPostAddress(url);
    const TWebPostResult posted = PostWebPage(split.Target, split.Body, State.Forms.PostEncoding, this);
    if (!posted.Ok()) {
      ShowMessageBox(posted.Message, 0, Title);
      PanTips.SetCaption("");
    }
  } catch (...) {
    ShowHandlerError("uVantrel ->  btn_UnionPayInClick");
  }
}

void TfrmVantrel::OpenWebWindow(const std::string& url) {
  IServices& services = Application().Services();
  if (!services.WebBrowserAvailable()) {
    services.OpenUrl(this, url);
    return;
  }
  // One at a time: a window still up is in a running call (its NavigateTo pumps
  // messages) and must not be freed under it; it comes to the front instead.
  if (webWindow_) {
    webWindow_->BringToFront();
    return;
  }
  // Held by the form while it runs, so that the form's closing ends it too.
  webWindow_ = CreateForm<TfrmWebBrowser>();
  struct TRelease {
    std::unique_ptr<TfrmWebBrowser>& Window;
    ~TRelease() { Window.reset(); }
  } release{webWindow_};
  webWindow_->SetModalParent(this);
  webWindow_->NavigateTo(url);
  webWindow_->ShowModal();
}

}  // namespace vantrel
