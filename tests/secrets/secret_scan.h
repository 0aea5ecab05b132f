#pragma once

// The secret scan: looks through the files the module wrote while the tests ran (logs,
// transfer logs, exports, saved logs, posted pages, Bank.ini) and the message box texts
// the end-to-end runs recorded, for any password or key the tests gave it.
//
// How a secret is found (a leak is the secret as a reader would take it from the file):
// - In each form the module could write it: the UTF-8 bytes, the GBK bytes (files and the
//   wire are GBK), UTF-16LE (wide text, binary exports; at either byte alignment), and
//   the decoded text of rich text (\uN and \'hh escapes) and of HTML (&#N; and &#xH;).
// - As a whole token: a secret that starts (ends) with a letter or digit must not have a
//   letter or digit right before (after) it, so "123456" inside the account number
//   6222020012345678 or the serial "S1234567" is no leak; nor is a digit secret that is
//   the whole or fractional part of a decimal number ("123456.00", "0.123456"). Every
//   other neighbour counts: "=" and ": " of key=value and "name: value" lines, blanks and
//   tabs of a log's field lines, quotes, field separators, a line's ends.
// - A "pattern:" entry of the list is a regular expression matched the same way, for keys
//   the middleware makes up (they differ in every run).
// - In Bank.ini, [system] DefaultKey is the one key kept there by design: its value is not
//   read. A "planted:" entry is a password the tests themselves write in clear text into
//   the Bank.ini they hand the module (clear text must still be accepted): Bank.ini files
//   are not searched for it, every other file is.

#include <cstddef>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::secrets {

struct TSecret {
  std::string Text;  // UTF-8, or the expression of a pattern
  bool IsPattern = false;
  bool Planted = false;            // written into Bank.ini by the tests themselves
  bool InputFile = false;          // not a secret: the name of a file that is no output (Text)
  std::regex Expression;           // when IsPattern
  std::vector<std::string> Forms;  // the byte forms searched for a literal: UTF-8, GBK
};

// One secret a line, blanks around it dropped; "#" starts a comment line, blank lines are
// skipped, "pattern: EXPR" is a regular expression (ECMAScript), "planted: TEXT" a planted
// password, "input: NAME" the name of a file the tests give the programs or that ships
// with them (a script, the deployer's guide with the demo password), which is not read.
// Throws on a bad pattern.
std::vector<TSecret> ParseSecretList(std::string_view text);

struct TLeak {
  std::string Secret;   // as the list gives it
  std::string Form;     // how it was read: "bytes, in GBK", "UTF-16LE, in UTF-8", "rich text, ..."
  std::size_t Offset;   // in the decoded view of the file
  std::string Context;  // the bytes around it, escaped to printable ASCII
};

// The leaks in one file's bytes; `bankIni` when the file is a Bank.ini.
std::vector<TLeak> ScanBytes(std::string_view bytes, const std::vector<TSecret>& secrets,
                             bool bankIni = false);

// Whether the scan reads a file of this path that begins with `head`: what the module
// writes (logs/*.log, *.mlog, Bank.ini and its scratch copies, grid exports *.xls, *.htm,
// *.txt, *.csv, posted pages *.html, the log page saved as rich text, *.rtf or *.log), what
// the programs print (stdout.txt, stderr.txt) and the end-to-end runs' message box
// records; but no file named by an "input:" entry of `list`. The proxy servers' and the
// browser's own files are left out too.
bool IsScannedFile(const std::filesystem::path& path, std::string_view head,
                   const std::vector<TSecret>& list);

struct TFileLeak {
  std::filesystem::path File;
  TLeak Leak;
};

struct TScanResult {
  std::size_t Files = 0;  // files read
  std::vector<TFileLeak> Leaks;
};

// Every scanned file under the roots (a missing root holds nothing).
TScanResult ScanTrees(const std::vector<std::filesystem::path>& roots, const std::vector<TSecret>& secrets);

}  // namespace vantrel::secrets
