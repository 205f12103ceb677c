// The public header's names against the library's own tables: every status
// code the library can answer and every parameter id its store holds has a
// name in the installed headers, every name there stands for a code or an
// id the library really has, and the header's list of texts is the one the
// library answers from. A code or an id added on one side only fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "api/include/quorapi.h"
#include "core/param_list.h"
#include "core/param_store.h"
#include "tests/support/pinned_text.h"

namespace {

std::string ReadHeader(const char* name) {
  std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/core/include/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Named {
  std::string name;
  long value;
  std::string quoted;   // the first text in quotes of its comment, if any
};

// Each "#define PREFIX... value" of a header, with the comment's text.
std::vector<Named> Defines(const std::string& text, const std::string& prefix) {
  std::vector<Named> out;
  const std::regex line("#define (" + prefix + "\\w+) \\(?(-?(?:0x)?[0-9A-Fa-f]+)\\)?[ \\t]*(?:/\\*[ \\t]*(?:\"([^\"]*)\")?)?");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    out.push_back({(*it)[1], std::stol((*it)[2], nullptr, 0), (*it)[3]});
  return out;
}

// The public list of texts, expanded as a program would.
struct ListedText {
  int code;
  int severity;   // 0 for a code outside the report's table
  const char* text;
};
#define TABLE_ROW(code, severity, text) {code, severity, text},
#define OTHER_ROW(code, text) {code, 0, text},
const ListedText kListed[] = {QUOR_STATUS_TEXTS(TABLE_ROW, OTHER_ROW)};
#undef TABLE_ROW
#undef OTHER_ROW

// Every failure code the header names has one row in its list of texts,
// and every row is the library's answer for its code; every code the
// library names is in the header.
TEST(PublicNames, EveryStatusNamedHasItsRowOfTheList) {
  const std::vector<Named> named = Defines(ReadHeader("quor_status.h"), "QUOR_STATUS_");
  ASSERT_GT(named.size(), 140u);
  std::map<long, std::string> byCode;
  for (const Named& n : named) {
    SCOPED_TRACE(n.name);
    EXPECT_TRUE(byCode.emplace(n.value, n.name).second) << "a second name for " << n.value;
  }
  std::map<int, const ListedText*> listed;
  for (const ListedText& row : kListed) {
    SCOPED_TRACE(row.code);
    EXPECT_TRUE(listed.emplace(row.code, &row).second) << "a second row";
    EXPECT_STREQ(QUORGetStatusText(row.code), row.text);
    EXPECT_EQ(QUORIsKnownStatus(row.code), row.severity != 0 ? 1 : 0);
    EXPECT_EQ(QUORGetStatusSeverity(row.code), row.severity != 0 ? row.severity : QUOR_SEVERITY_ERROR);
  }
  for (const auto& [code, name] : byCode) {
    if (code >= 0) continue;
    EXPECT_EQ(listed.count(static_cast<int>(code)), 1u) << name << " has no row in QUOR_STATUS_TEXTS";
  }
  for (const auto& [code, row] : listed) EXPECT_EQ(byCode.count(code), 1u) << code << " has no public name";
  for (int code = -1; code >= -1000; --code) {
    const bool known = std::string(QUORGetStatusText(code)) != "Unknown Error";
    EXPECT_TRUE(!known || byCode.count(code)) << code << " \"" << QUORGetStatusText(code) << "\" has no public name";
  }
  EXPECT_STREQ(QUORGetStatusText(QUOR_STATUS_FEEDER_EMPTY), "Please Load More Documents -- Input Feeder is Empty");
  EXPECT_EQ(QUORGetStatusSeverity(QUOR_STATUS_FEEDER_EMPTY), QUOR_SEVERITY_NOTICE);
  EXPECT_EQ(QUORGetStatusSeverity(QUOR_STATUS_MISFEED), QUOR_SEVERITY_MINOR);
  EXPECT_EQ(QUORGetStatusSeverity(QUOR_STATUS_JAM), QUOR_SEVERITY_DOCUMENT);
  EXPECT_EQ(QUORGetStatusSeverity(QUOR_STATUS_SCANNER_MISSING), QUOR_SEVERITY_ERROR);
}

// The store's rows, its aliases and the one read-only id, by number.
bool StoreKnows(int id) {
  return funcIsParam(id) || funcFindParamStringRow(id) != nullptr || id == QUOR_PARAM_DOCUMENT_STATUS;
}

// Each "#define QUOR_PARAM_... id" of the parameter header with the key its
// comment quotes first (after a section's name, if one is given), or the
// name a comment of an alias gives.
struct NamedParam {
  std::string name;
  int id;
  std::string quoted;
  std::string aliasOf;
};
std::vector<NamedParam> ParamDefines() {
  const std::string text = ReadHeader("quor_params.h");
  std::vector<NamedParam> out;
  const std::regex line(
      R"re(#define (QUOR_PARAM_\w+) (\d+)[ \t]*(?:/\*[ \t]*(?:(QUOR_PARAM_\w+) \*/|(?:[A-Z][A-Z0-9 .]*[A-Z0-9.] )?"([^"]*)")?)?)re");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    out.push_back({(*it)[1], std::stoi((*it)[2]), (*it)[4], (*it)[3]});
  return out;
}

// Every parameter the header names has its row in the parameter list, the
// store holds every row of the list, and each row is named once; an alias
// is the alias of the row its comment names; the key a name's comment
// quotes is one of its row's keys (in the device configuration file or in
// rivuzada.ini). 169, the RK200 document status, is read only and has no
// row.
TEST(PublicNames, EveryParameterNamedHasItsRowOfTheList) {
  const std::vector<NamedParam> named = ParamDefines();
  ASSERT_GT(named.size(), 170u);
  std::map<int, std::string> byId;
  for (const NamedParam& n : named) EXPECT_TRUE(byId.emplace(n.id, n.name).second) << "a second name for " << n.id;
  std::map<int, const param::Spec*> rows;
  std::map<int, int> aliasOf;
  for (const param::Spec& row : param::kList) {
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(rows.emplace(row.id, &row).second) << "a second row";
    EXPECT_EQ(byId.count(row.id), 1u) << "a row without a public name";
    EXPECT_TRUE(row.text ? funcFindParamStringRow(row.id) != nullptr : funcFindParamRow(row.id) != nullptr);
    if (row.alias != 0) {
      EXPECT_TRUE(aliasOf.emplace(row.alias, row.id).second);
    }
  }
  for (const NamedParam& n : named) {
    SCOPED_TRACE(n.name);
    if (!n.aliasOf.empty()) {
      ASSERT_EQ(aliasOf.count(n.id), 1u) << "an alias the list does not give";
      EXPECT_EQ(byId[aliasOf[n.id]], n.aliasOf);
      continue;
    }
    if (n.id == QUOR_PARAM_DOCUMENT_STATUS) continue;
    ASSERT_EQ(rows.count(n.id), 1u) << "a name without a row of the list";
    if (n.quoted.empty()) continue;
    const param::Spec& row = *rows[n.id];
    bool found = row.key != nullptr && n.quoted == row.key;
    for (const param::Key& k : row.ini) found = found || (k.key != nullptr && n.quoted == k.key);
    EXPECT_TRUE(found) << "\"" << n.quoted << "\" is none of the row's keys";
  }
  for (int id = 0; id <= 1000; ++id)
    EXPECT_TRUE(!StoreKnows(id) || byId.count(id)) << "parameter " << id << " has no public name";
}

// The names of the status and parameter headers and their values, pinned
// in tests/api/pinned/public_names.txt.
TEST(PublicNames, NamesAndValuesAsPinned) {
  std::string got;
  for (const char* header : {"quor_status.h", "quor_params.h"})
    for (const char* prefix : {"QUOR_STATUS_", "QUOR_SEVERITY_", "QUOR_PARAM_"})
      for (const Named& n : Defines(ReadHeader(header), prefix)) got += n.name + " " + std::to_string(n.value) + "\n";
  EXPECT_TRUE(testsupport::MatchesPinned(got, std::string(QUOR_SOURCE_DIR) + "/tests/api/pinned/public_names.txt"));
}

TEST(PublicNames, VersionMacrosAreThePackageVersion) {
  EXPECT_EQ(QUORGetAPIVersion(), QUOR_API_VERSION);
  char date[11];
  ASSERT_EQ(QUORGetAPIDate(date), 10);
  EXPECT_STREQ(date, QUOR_API_DATE);
  std::ostringstream version;
  version << QUOR_VERSION_MAJOR << '.' << QUOR_VERSION_MINOR << '.' << QUOR_VERSION_PATCH;
  EXPECT_EQ(version.str(), QUOR_PACKAGE_VERSION);
  EXPECT_EQ(QUORGetScannerSupportedMask(), QUOR_SUPPORTS_RK400 | QUOR_SUPPORTS_RK200 | QUOR_SUPPORTS_RK300 |
                                               QUOR_SUPPORTS_RK350EBS | QUOR_SUPPORTS_RK220 | QUOR_SUPPORTS_RK230 |
                                               QUOR_SUPPORTS_RK440 | QUOR_SUPPORTS_ZE30 | QUOR_SUPPORTS_RK240);
}

}  // namespace
