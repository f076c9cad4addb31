#include "engine/prefs/prefs_file_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/terminal_text.h"

namespace eng::prefs {
namespace {

// A damaged database reports itself through these codes; everything else (busy, I/O, permissions,
// memory) says nothing about the bytes in the file, so the file must not be moved for it.
bool IsDamage(int rCode) {
  const int primary = rCode & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

FileCheck Fail(sqlite3* rDb, int rCode) {
  return {IsDamage(rCode) ? EFileVerdict::Unreadable : EFileVerdict::Unavailable, DescribeError(rDb, rCode)};
}

FileCheck Unreadable(std::string rReason) { return {EFileVerdict::Unreadable, std::move(rReason)}; }

std::string ColumnText(sqlite3_stmt* rStatement, int rColumn) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rStatement, rColumn));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(rStatement, rColumn)));
}

// Runs rSql and hands each row to rRow, which returns false to stop early. Returns the SQLite code.
template <typename RowFn>
int ForEachRow(sqlite3* rDb, const char* rSql, RowFn&& rRow) {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(rDb, rSql, -1, &raw, nullptr);
  Statement statement(raw);
  if (prepared != SQLITE_OK) return prepared;
  int code = SQLITE_OK;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
    if (!rRow(statement.get())) return SQLITE_OK;
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

struct SchemaObject {
  std::string type;
  std::string name;
  // Written out rather than a defaulted <=>, which the browser build's standard library (libc++ 13)
  // cannot make for std::string members.
  bool operator==(const SchemaObject& rOther) const { return type == rOther.type && name == rOther.name; }
  bool operator<(const SchemaObject& rOther) const { return std::tie(type, name) < std::tie(rOther.type, rOther.name); }
};

// Exactly what our CREATE TABLE makes: the table and the index behind its primary key. Anything more
// (a trigger, a view, another table) means some other program wrote or changed the file.
const std::set<SchemaObject>& ExpectedSchema() {
  static const std::set<SchemaObject> expected = {{"table", "prefs"}, {"index", "sqlite_autoindex_prefs_1"}};
  return expected;
}

struct ColumnShape {
  std::string name;
  std::string type;
  bool notNull;
  int primaryKey;
};

bool SameTypeName(std::string_view rA, std::string_view rB) {
  if (rA.size() != rB.size()) return false;
  for (size_t i = 0; i < rA.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(rA[i]) != lower(rB[i])) return false;
  }
  return true;
}

FileCheck CheckTableShape(sqlite3* rDb) {
  static const ColumnShape expected[] = {{"key", "TEXT", false, 1}, {"value", "INTEGER", true, 0}};
  size_t column = 0;
  std::string problem;
  const int code = ForEachRow(rDb, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* rRow) {
    if (column >= std::size(expected)) {
      problem = "table 'prefs' has an extra column " + QuoteForLog(ColumnText(rRow, 1));
      return false;
    }
    const ColumnShape& want = expected[column];
    const std::string name = ColumnText(rRow, 1);
    const std::string type = ColumnText(rRow, 2);
    const bool notNull = sqlite3_column_int(rRow, 3) != 0;
    const int primaryKey = sqlite3_column_int(rRow, 5);
    if (name != want.name || !SameTypeName(type, want.type) || notNull != want.notNull ||
        primaryKey != want.primaryKey) {
      problem = "table 'prefs' column " + std::to_string(column + 1) + " is " + QuoteForLog(name) + " " +
                QuoteForLog(type) + (notNull ? " not null" : "") + (primaryKey != 0 ? " primary key" : "") +
                ", expected " + QuoteForLog(want.name) + " " + QuoteForLog(want.type);
      return false;
    }
    ++column;
    return true;
  });
  if (code != SQLITE_OK) return Fail(rDb, code);
  if (problem.empty() && column != std::size(expected)) {
    problem = "table 'prefs' has " + std::to_string(column) + " columns, expected 2";
  }
  if (!problem.empty()) return Unreadable(problem);
  return {EFileVerdict::Ready, {}};
}

FileCheck LoadRows(sqlite3* rDb, PrefsValues& rValues) {
  std::string problem;
  const int code = ForEachRow(rDb, "SELECT key, value FROM prefs", [&](sqlite3_stmt* rRow) {
    if (sqlite3_column_type(rRow, 0) != SQLITE_TEXT) {
      problem = "a row of table 'prefs' has a key that is not text";
      return false;
    }
    std::string key = ColumnText(rRow, 0);
    if (sqlite3_column_type(rRow, 1) != SQLITE_INTEGER) {
      problem = "key " + QuoteForLog(key) + " holds " + QuoteForLog(ColumnText(rRow, 1)) +
                ", which is not a whole number";
      return false;
    }
    const sqlite3_int64 value = sqlite3_column_int64(rRow, 1);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
      problem = "key " + QuoteForLog(key) + " holds " + std::to_string(value) + ", outside the 32-bit range";
      return false;
    }
    rValues.insert_or_assign(std::move(key), static_cast<int>(value));
    return true;
  });
  if (code != SQLITE_OK) return Fail(rDb, code);
  if (!problem.empty()) {
    rValues.clear();
    return Unreadable(problem);
  }
  return {EFileVerdict::Ready, {}};
}

}  // namespace

FileCheck CheckPrefsFile(sqlite3* rDb, PrefsValues& rValues) {
  rValues.clear();

  // The first read of the file: a file that is not a database at all is caught here.
  sqlite3_int64 version = 0;
  int code = ForEachRow(rDb, "PRAGMA user_version", [&](sqlite3_stmt* rRow) {
    version = sqlite3_column_int64(rRow, 0);
    return false;
  });
  if (code != SQLITE_OK) return Fail(rDb, code);
  if (version > kFormatVersion) {
    return Unreadable("written in a newer format (version " + std::to_string(version) + "; this game reads " +
                      std::to_string(kFormatVersion) + ")");
  }

  std::set<SchemaObject> schema;
  code = ForEachRow(rDb, "SELECT type, name FROM sqlite_schema", [&](sqlite3_stmt* rRow) {
    schema.insert({ColumnText(rRow, 0), ColumnText(rRow, 1)});
    return true;
  });
  if (code != SQLITE_OK) return Fail(rDb, code);
  // Reads every page, so damage the first reads missed (a bad page deep in the tree, an index that
  // disagrees with its table, a truncated tail) is found before the game trusts any value. A blank
  // file is checked too: its table would be made on top of the damage, and the next start would
  // move the file aside with everything this session saved in it.
  std::string integrity;
  code = ForEachRow(rDb, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* rRow) {
    integrity = ColumnText(rRow, 0);
    return false;
  });
  if (code != SQLITE_OK) return Fail(rDb, code);
  if (integrity != "ok") {
    // SQLite splits its report over lines ("*** in database main ***\nPage 2: ..."); a log line is one
    // line. The report can quote the file's own names, so the rest is escaped.
    std::replace(integrity.begin(), integrity.end(), '\n', ' ');
    return Unreadable("failed its integrity check: " + EscapeForTerminal(integrity));
  }

  if (schema.empty() && version == 0) return {EFileVerdict::Blank, {}};
  if (version != kFormatVersion) {
    return Unreadable("not a preferences file (format version " + std::to_string(version) + ")");
  }

  if (schema.count({"table", "prefs"}) == 0) return Unreadable("has no table 'prefs'");
  for (const SchemaObject& object : schema) {
    if (ExpectedSchema().count(object) == 0) {
      return Unreadable("has an unexpected " + object.type + " " + QuoteForLog(object.name));
    }
  }
  if (schema != ExpectedSchema()) return Unreadable("table 'prefs' has no primary key on 'key'");
  if (FileCheck shape = CheckTableShape(rDb); shape.verdict != EFileVerdict::Ready) return shape;

  // A row our writer could never have made (text in the value column, a number past 32 bits) passes
  // the integrity check but proves the file was changed behind our back; its other rows are no more
  // trustworthy than that one, so the whole file goes aside rather than being half-used.
  return LoadRows(rDb, rValues);
}

}  // namespace eng::prefs
