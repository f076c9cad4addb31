#include "engine/prefs/prefs_read_only.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/prefs/prefs_file_check.h"

namespace eng::prefs {
namespace {

namespace fs = std::filesystem;

// Writable by this process's effective user (a game started through a set-user program, or a test
// that drops its rights, is judged as it really runs).
// Only a refusal counts: a path that is missing or not a folder is some other failure, told elsewhere.
int WriteAccessError(const fs::path& rPath) {
  if (faccessat(AT_FDCWD, rPath.c_str(), W_OK, AT_EACCESS) == 0) return 0;
  return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
}

// A path as a file: URI; everything but the unreserved characters is percent-encoded, so '?', '#'
// and '%' in a folder name stay part of the path.
std::string FileUri(const fs::path& rFile, const char* rQuery) {
  std::error_code error;
  fs::path absolute = fs::absolute(rFile, error);
  if (error) absolute = rFile;
  std::string uri = "file:";
  for (const char c : absolute.string()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri + "?" + rQuery;
}

struct Reading {
  FileCheck check;
  PrefsValues values;
};

Reading ReadThrough(const std::string& rUri) {
  Reading reading;
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(rUri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (opened != SQLITE_OK) {
    reading.check = {EFileVerdict::Unavailable, DescribeError(db, opened)};
  } else {
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    reading.check = CheckPrefsFile(db, reading.values);
  }
  sqlite3_close(db);
  return reading;
}

}  // namespace

std::string WhyNotWritable(const fs::path& rFile) {
  std::error_code error;
  const bool exists = fs::exists(fs::symlink_status(rFile, error));
  const int fileError = exists ? WriteAccessError(rFile) : 0;
  const fs::path folder = rFile.has_parent_path() ? rFile.parent_path() : fs::path(".");
  const int folderError = WriteAccessError(folder);
  if (fileError == EROFS || folderError == EROFS) return "the file system is read-only";
  if (fileError != 0) return "the file is read-only";
  // The journals live beside the file, so a folder that cannot be written stops every save.
  if (folderError != 0) return "its folder is read-only";
  return "";
}

ReadOnlyRead ReadWithoutWriting(const fs::path& rFile) {
  ReadOnlyRead result;
  std::error_code error;
  if (!fs::is_regular_file(rFile, error) || fs::file_size(rFile, error) == 0) return result;
  Reading reading = ReadThrough(FileUri(rFile, "mode=ro"));
  const bool folderWritable = WriteAccessError(rFile.has_parent_path() ? rFile.parent_path() : fs::path(".")) == 0;
  if (reading.check.verdict == EFileVerdict::Unavailable && !folderWritable) {
    // SQLite cannot make the log's shared-memory index in a read-only folder. Nothing can write there
    // either, so the file is read as it stands ("immutable"), and a log it cannot fold in is named.
    reading = ReadThrough(FileUri(rFile, "immutable=1"));
    const fs::path log = rFile.string() + "-wal";
    if (fs::is_regular_file(log, error) && fs::file_size(log, error) > 0) {
      result.note = "the latest changes, in '" + log.string() + "', could not be read";
    }
  }
  if (reading.check.verdict == EFileVerdict::Ready) {
    result.read = true;
    result.values = std::move(reading.values);
  } else if (reading.check.verdict == EFileVerdict::Unreadable) {
    result.note = "it is unreadable (" + reading.check.reason + ") and cannot be moved aside";
  }
  return result;
}

}  // namespace eng::prefs
