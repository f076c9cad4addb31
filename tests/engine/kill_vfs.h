// A SQLite file layer for tests that ends the process at the Nth write, sync, truncate or delete it is
// asked for, before doing it: what a kill (or a power cut) at that moment leaves on disk. Install it in
// a forked child (Install makes it the default layer) and sweep N from 0 until the child gets through.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

namespace killvfs {

inline sqlite3_vfs* gReal = nullptr;
inline int gCountdown = -1;  // steps left before the process ends; below 0: never
inline sqlite3_vfs gVfs;

inline void Step() {
  if (gCountdown >= 0 && gCountdown-- == 0) _exit(0);
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;
};

inline sqlite3_file* Real(sqlite3_file* rFile) { return reinterpret_cast<File*>(rFile)->real; }
inline const sqlite3_io_methods* Io(sqlite3_file* rFile) { return Real(rFile)->pMethods; }

inline const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* f) { return Io(f)->xClose(Real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Io(f)->xRead(Real(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      Step();
      return Io(f)->xWrite(Real(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 s) {
      Step();
      return Io(f)->xTruncate(Real(f), s);
    },
    [](sqlite3_file* f, int flags) {
      Step();
      return Io(f)->xSync(Real(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* s) { return Io(f)->xFileSize(Real(f), s); },
    [](sqlite3_file* f, int l) { return Io(f)->xLock(Real(f), l); },
    [](sqlite3_file* f, int l) { return Io(f)->xUnlock(Real(f), l); },
    [](sqlite3_file* f, int* r) { return Io(f)->xCheckReservedLock(Real(f), r); },
    [](sqlite3_file* f, int op, void* a) { return Io(f)->xFileControl(Real(f), op, a); },
    [](sqlite3_file* f) { return Io(f)->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Io(f)->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
      return Io(f)->iVersion >= 2 ? Io(f)->xShmMap(Real(f), p, s, e, m) : SQLITE_IOERR;
    },
    [](sqlite3_file* f, int o, int n, int fl) { return Io(f)->iVersion >= 2 ? Io(f)->xShmLock(Real(f), o, n, fl) : SQLITE_IOERR; },
    [](sqlite3_file* f) {
      if (Io(f)->iVersion >= 2) Io(f)->xShmBarrier(Real(f));
    },
    [](sqlite3_file* f, int d) { return Io(f)->iVersion >= 2 ? Io(f)->xShmUnmap(Real(f), d) : SQLITE_OK; },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      if (Io(f)->iVersion >= 3) return Io(f)->xFetch(Real(f), o, n, p);
      *p = nullptr;
      return SQLITE_OK;
    },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Io(f)->iVersion >= 3 ? Io(f)->xUnfetch(Real(f), o, p) : SQLITE_OK; },
};

inline int Open(sqlite3_vfs*, const char* rName, sqlite3_file* rFile, int rFlags, int* rOutFlags) {
  File* file = reinterpret_cast<File*>(rFile);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  const int code = gReal->xOpen(gReal, rName, file->real, rFlags, rOutFlags);
  file->base.pMethods = file->real->pMethods != nullptr ? &kMethods : nullptr;
  return code;
}

inline int Delete(sqlite3_vfs*, const char* rName, int rSyncDir) {
  Step();
  return gReal->xDelete(gReal, rName, rSyncDir);
}

// Makes the layer the process's default, ending it before step rSteps (0: the first step).
inline void Install(int rSteps) {
  gReal = sqlite3_vfs_find(nullptr);
  gVfs = *gReal;
  gVfs.zName = "kill-at-step";
  gVfs.szOsFile = static_cast<int>(sizeof(File)) + gReal->szOsFile;
  gVfs.xOpen = &Open;
  gVfs.xDelete = &Delete;
  gCountdown = rSteps;
  sqlite3_vfs_register(&gVfs, 1);
}

}  // namespace killvfs
