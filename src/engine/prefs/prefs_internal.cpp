/*
 * Looks up and edits the map of preference values, and turns SQLite failures and arbitrary text
 * into single log lines. The map helpers search by string_view, so a std::string key is built only
 * when a new entry goes in. Erasing an absent key does nothing.
 */
#include "engine/prefs/prefs_internal.h"

#include <cstdio>
#include <system_error>

#include "engine/terminal_text.h"

namespace eng::prefs {

std::optional<int> FindValue(const PrefsValues& rValues, std::string_view rKey) {
  const auto found = rValues.find(rKey);
  if (found == rValues.end()) return std::nullopt;
  return found->second;
}

void PutValue(PrefsValues& rValues, std::string_view rKey, int rValue) {
  const auto found = rValues.find(rKey);
  if (found != rValues.end()) {
    found->second = rValue;
  } else {
    rValues.emplace(std::string(rKey), rValue);
  }
}

void EraseValue(PrefsValues& rValues, std::string_view rKey) {
  const auto found = rValues.find(rKey);
  if (found != rValues.end()) rValues.erase(found);
}

std::string DescribeError(sqlite3* rDb, int rCode) {
  // Without a connection there is no stored message to read, so the text comes from the code
  // alone.
  std::string text = rDb != nullptr ? sqlite3_errmsg(rDb) : sqlite3_errstr(rCode);
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff gives 10, SQLITE_IOERR.
  const int primary = rCode & 0xff;
  const bool fromFileSystem = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL ||
                              primary == SQLITE_READONLY || primary == SQLITE_PERM;
  const int systemError = rDb != nullptr ? sqlite3_system_errno(rDb) : 0;
  if (fromFileSystem && systemError != 0) {
    text += " (" + std::generic_category().message(systemError) + ")";
  } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    text += " (another running program holds it)";
  }
  // SQLite quotes the damaged file's own schema in its messages ("malformed database schema (name)"),
  // and a name there may hold any byte: the message goes to the log as one printable line.
  return EscapeForTerminal(text);
}

std::string QuoteForLog(std::string_view rText) {
  std::string quoted = "'";
  for (const char c : rText) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control bytes
    // below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace eng::prefs
