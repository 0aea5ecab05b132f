// What TLS takes from its settings and from the simulator's command line, in every build:
// the pin list of TlsPin, and the certificate options that make the simulator serve TLS.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_error.h"
#include "net/tls_pin.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"
#include "vantrel-middleware/sim_options.h"

namespace vantrel {
namespace {

// A pin list that holds something else than pins is refused before any byte is sent,
// naming the entry.
TEST(TlsPins, EntriesThatAreNoPinsAreNamed) {
  const std::string good = "sha256//" + std::string(43, 'A') + "=";
  EXPECT_EQ(ParseTlsPins(good + "; " + good + ";").size(), 2u);
  EXPECT_EQ(ParseTlsPins(good).front(), std::string(32, '\0'));
  EXPECT_EQ(TlsPinOf(std::string(32, '\0')), good);
  EXPECT_TRUE(ParseTlsPins("").empty());
  const std::vector<std::string> bad = {"sha1//AAAA", "sha256//not base64!", "sha256//QUJD", good.substr(8)};
  for (const std::string& entry : bad) {
    SCOPED_TRACE(entry);
    try {
      ParseTlsPins(good + ";" + entry);
      ADD_FAILURE() << "accepted";
    } catch (const TNetError& e) {
      EXPECT_EQ(e.Kind(), TNetError::TKind::Tls);
      EXPECT_NE(std::string(e.what()).find("TlsPin 中的“" + entry + "”不是公钥指纹"), std::string::npos)
          << e.what();
    }
  }
}

TEST(TlsSimOptions, CertificateAndKeyComeTogether) {
  const std::vector<std::string> both = {"--tls-cert", "c.pem", "--tls-key=k.pem"};
  const auto line = middleware::ParseCommandLine(both);
  EXPECT_EQ(line.Server.TlsCertFile, "c.pem");
  EXPECT_EQ(line.Server.TlsKeyFile, "k.pem");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--tls-cert", "c.pem"}, {"--tls-key", "k.pem"}, {"--tls-cert="}, {"--tls-key"}}) {
    SCOPED_TRACE(args.front());
    EXPECT_THROW(middleware::ParseCommandLine(args), middleware::TUsageError);
  }
}

// Files that cannot be read stop the start before anyone connects; the Windows build
// serves no TLS at all and says so.
TEST(TlsSimOptions, AServerWhoseCertificateCannotBeLoadedDoesNotStart) {
  middleware::TServerOptions options;
  options.Port = 0;
  options.TlsCertFile = "no-such-cert.pem";
  options.TlsKeyFile = "no-such-key.pem";
  middleware::TMiddlewareServer server(middleware::ShippedScenario(), options);
  try {
    server.Start();
    ADD_FAILURE() << "started";
  } catch (const TNetError& e) {
    EXPECT_EQ(e.Kind(), TNetError::TKind::Tls);
#ifdef _WIN32
    EXPECT_NE(std::string(e.what()).find("这一版本不能以 TLS 服务"), std::string::npos) << e.what();
#else
    EXPECT_NE(std::string(e.what()).find("无法读入证书 no-such-cert.pem"), std::string::npos) << e.what();
#endif
  }
  EXPECT_EQ(server.Port(), 0);
}

}  // namespace
}  // namespace vantrel
