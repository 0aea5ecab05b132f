// vantrel_secret_scan SECRETS_FILE ROOT...
//
// Reads the secrets list and every file of the roots that the module writes (see
// secret_scan.h). Exit code 0 when files were read and none holds a secret; 1 with each
// leak on standard output when one does, or, with VANTREL_SCAN_REQUIRE_FILES=1, when there
// was nothing to read at all (a scan of nothing proves nothing); 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "secret_scan.h"

int main(int argc, char** argv) {
  using namespace vantrel::secrets;
  if (argc < 3) {
    std::fprintf(stderr, "usage: vantrel_secret_scan SECRETS_FILE ROOT...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TSecret> secrets;
  try {
    secrets = ParseSecretList(list);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 2;
  }
  std::vector<std::filesystem::path> roots(argv + 2, argv + argc);
  const TScanResult result = ScanTrees(roots, secrets);
  for (const TFileLeak& leak : result.Leaks) {
    std::printf("LEAK %s\n  secret \"%s\" (%s) at offset %zu: %s\n", leak.File.string().c_str(),
                leak.Leak.Secret.c_str(), leak.Leak.Form.c_str(), leak.Leak.Offset,
                leak.Leak.Context.c_str());
  }
  std::printf("%zu files scanned for %zu secrets, %zu leaks\n", result.Files, secrets.size(),
              result.Leaks.size());
  if (result.Files == 0) {
    std::printf("no file to scan under");
    for (const auto& root : roots) std::printf(" %s", root.string().c_str());
    // A whole suite always writes files, so there finding none means the scan looked in the
    // wrong place; a run of a few tests may well write none.
    const char* require = std::getenv("VANTREL_SCAN_REQUIRE_FILES");
    const bool whole = require != nullptr && std::string_view(require) == "1";
    std::printf(whole ? ": the tests kept nothing\n" : ": nothing to check in this run\n");
    return whole ? 1 : 0;
  }
  return result.Leaks.empty() ? 0 : 1;
}
