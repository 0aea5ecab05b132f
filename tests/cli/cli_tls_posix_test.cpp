// The built vantrel over TLS to the built vantrel-middleware serving TLS with a
// certificate made here and pinned by the pin the openssl pipeline of the deployer's
// guide computes: a session logs in and moves money; with a wrong pin the login names
// the pin and the simulator serves no request.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process_support.h"

namespace vantrel {
namespace {

using nettest::RunProgram;

// The fixture adds a throwaway certificate to the CLI process tests. MakeCertificate must run
// before TlsOptions or pin_ is used, since it writes the PEM files and fills the pin.
class CliTlsTest : public CliProcessTest {
 protected:
  // A self-signed certificate for localhost and 127.0.0.1, and its pin.
  void MakeCertificate() {
    // With -nodes the key is written unencrypted, so openssl asks for no passphrase and the test
    // can run unattended.
    ASSERT_EQ(
        RunProgram({nettest::FindProgram("openssl"), "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-days", "30", "-subj", "/CN=localhost", "-addext",
                    "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", Key(), "-out", Cert()},
                   work_.Path() + "openssl.log"),
        0);
    // The pin is the base64 of the SHA-256 over the DER public key, not over the whole
    // certificate, so a new certificate for the same key would keep its pin.
    const std::string pipeline = "openssl x509 -in '" + Cert() +
                                 "' -pubkey -noout | openssl pkey -pubin -outform der | "
                                 "openssl dgst -sha256 -binary | openssl enc -base64";
    // The shell reports only the last command's exit status, so the length is checked as well.
    ASSERT_EQ(RunProgram({"/bin/sh", "-c", pipeline}, work_.Path() + "pin.txt"), 0);
    pin_ = "sha256//" + std::string(Trim(ReadWholeFile(work_.Path() + "pin.txt").value_or("")));
    // "sha256//" is 8 characters and a 32-byte digest is 44 in base64, giving 52; empty output
    // would leave 8.
    ASSERT_EQ(pin_.size(), 52u) << pin_;
  }
  std::string Cert() const { return work_.Path() + "cert.pem"; }
  std::string Key() const { return work_.Path() + "key.pem"; }
  std::vector<std::string> TlsOptions() const { return {"--tls-cert", Cert(), "--tls-key", Key()}; }

  std::string pin_;
};

TEST_F(CliTlsTest, ASessionOverTlsMovesMoneyAndAWrongPinIsNamedWithNothingServed) {
  VANTREL_REQUIRE_PROGRAMS("openssl");
  // A fatal assertion in a helper only returns from that helper, so this wrapper is what stops the
  // test.
  ASSERT_NO_FATAL_FAILURE(MakeCertificate());
  StartSimulator(TlsOptions(), "0", {{"UseTls", "1"}, {"TlsPin", pin_}});
  ASSERT_NE(port_, 0) << simulator_->Log();

  const auto shown = RunWithInput(
      {VANTREL_CLI_EXE, "--home", home_.Path(), "--format", "csv", "config", "show"}, "", work_.Path());
  EXPECT_NE(shown.Out.find("system,UseTls,1,"), std::string::npos) << shown.Out;
  EXPECT_NE(shown.Out.find(pin_), std::string::npos) << shown.Out;

  // Two commands go in, so two JSON lines are expected back, in the same order.
  const auto run = Session(
      "login A001 123456\n"
      "request TVantrel CustTradeID=A001 CustMoneyPwd=123456 CustBankAcctNo=6222020012345678 BankID=002 "
      "Direction=1 ChangeMoney=10000\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Err << run.Out;
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 2u) << run.Out;
  EXPECT_TRUE(results[0]["ok"].Bool) << run.Out;
  EXPECT_TRUE(results[1]["ok"].Bool) << run.Out;
  EXPECT_EQ(results[1]["lastMsg"].String, "入金成功!");
  EXPECT_TRUE(WaitForSimulatorLog("90004 A001 -> 00000")) << simulator_->Log();
  EXPECT_NE(simulator_->Log().find("TLS 会话：TLSv1."), std::string::npos) << simulator_->Log();

  // 43 letters and one "=" make 44 characters, the same shape as a real pin, so the refusal comes
  // from a mismatch and not from the length.
  const std::string wrongPin = "sha256//" + std::string(43, 'A') + "=";
  StartSimulator(TlsOptions(), "0", {{"UseTls", "1"}, {"TlsPin", wrongPin}});
  const auto refused = Session("login A001 123456\n");
  EXPECT_EQ(refused.ExitCode, 1) << refused.Err << refused.Out;
  const auto answers = JsonLines(refused.Out);
  ASSERT_EQ(answers.size(), 1u) << refused.Out;
  EXPECT_FALSE(answers[0]["ok"].Bool);
  // The message must carry the server's actual pin, not the configured wrong one.
  EXPECT_NE(answers[0]["lastMsg"].String.find("证书公钥与 TlsPin 不符（服务器的公钥指纹为 " + pin_ + "）"),
            std::string::npos)
      << refused.Out;
  // Waiting for the TLS line first shows that the connection reached the simulator; otherwise the
  // absence check below could pass on a log that is still empty.
  EXPECT_TRUE(WaitForSimulatorLog("TLS 会话")) << simulator_->Log();
  // Served requests are logged with an arrow, as in "90004 A001 -> 00000" above, so finding none
  // means that not even the login was answered.
  EXPECT_EQ(simulator_->Log().find(" -> "), std::string::npos) << simulator_->Log();
}

}  // namespace
}  // namespace vantrel
