// The page side of the browser build, run inside the module before main (emcc --pre-js):
//   saves    the data folder /save lives in the page's IndexedDB (emscripten's IDBFS). It is loaded
//            before main, so the preferences store opens the player's file as on the desktop, and
//            every change to it (SQLite's writes, renames, deletions; the analytics lines) is copied
//            back at the end of the browser task that made it, one copy at a time, again when more
//            changed meanwhile. A page that is being hidden or closed copies what is still pending.
//            One page at a time keeps the folder (a Web Lock): a second tab of the game loads the
//            progress but keeps nothing, and says so, as a second copy on the desktop runs from memory.
//   trace    /dev/trace is a device whose lines (the game's trace, `--trace /dev/trace`) go to
//            Module.tailorPage.trace (the latest kTraceKept) and, with ?trace in the address, to the console.
//   frames   the web driver reports each frame (Module.tailorPage.frameDone) for the loading screen,
//            the frame-time figures and the tests; frameCosts keeps the latest frames' World and
//            drawing milliseconds ({frame, time, worldMs, drawMs}), measured as the desktop window does.
//   sound    the web audio backend shows what plays in Module.tailorPage.audio (web_audio.h).
// What the page (index.html) shows comes through Module.tailorPage.notify(kind, text).
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */

(function () {
  const kSaveFolder = '/save';
  const kTraceKept = 5000;
  const kLockName = 'tailor-shop-save';
  const page = Module.tailorPage = Module.tailorPage || {};
  page.trace = [];
  page.frames = 0;
  page.firstFrameMs = null;
  page.frameCpuMs = [];  // the latest frames' CPU milliseconds
  page.frameCosts = [];  // the latest frames' parts: {frame, time, worldMs, drawMs}
  page.drawCalls = 0;
  page.ended = false;
  page.save = { mode: 'starting', copies: 0, failures: 0, pending: false, lastCopyMs: 0, lastError: '' };
  const notify = (kind, text) => { if (page.notify) page.notify(kind, text); };
  const traceToConsole = /[?&]trace(=|&|$)/.test(location.search);

  page.frameDone = function (frame, cpuMs, drawCalls, time, worldMs, drawMs) {
    page.frames = frame;
    page.drawCalls = drawCalls;
    if (page.firstFrameMs === null) {
      page.firstFrameMs = performance.now();
      notify('first-frame', '');
    }
    page.frameCpuMs.push(cpuMs);
    if (page.frameCpuMs.length > 600) page.frameCpuMs.splice(0, page.frameCpuMs.length - 600);
    page.frameCosts.push({ frame: frame, time: time, worldMs: worldMs, drawMs: drawMs });
    if (page.frameCosts.length > 3600) page.frameCosts.splice(0, page.frameCosts.length - 3600);
  };
  page.runEnded = function () {
    page.ended = true;
    notify('ended', 'The game has ended. Reload the page to play again.');
  };

  // --- the trace device ---
  function TraceLines() {
    let bytes = [];
    const decoder = new TextDecoder();
    return function (byte) {
      if (byte === null || byte === undefined) return;
      if (byte !== 10) {
        bytes.push(byte);
        return;
      }
      const line = decoder.decode(new Uint8Array(bytes));
      bytes = [];
      page.trace.push({ ms: performance.now(), line: line });
      if (page.trace.length > kTraceKept) page.trace.splice(0, page.trace.length - kTraceKept);
      if (traceToConsole) console.debug('trace ' + line);
    };
  }

  // --- saves ---
  let keeping = false;  // this page keeps the folder in IndexedDB
  let copying = false;
  let again = false;
  let scheduled = false;
  let changedAt = null;  // when the oldest change not yet being copied was made
  const lags = [];       // per copy: milliseconds from its oldest change to IndexedDB's commit

  function CopyOut() {
    scheduled = false;
    if (!keeping) return;
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    again = false;
    page.save.pending = true;
    const started = performance.now();
    const oldestChange = changedAt === null ? started : changedAt;
    changedAt = null;
    FS.syncfs(false, function (error) {
      copying = false;
      const done = performance.now();
      page.save.lastCopyMs = done - started;
      lags.push(done - oldestChange);
      if (lags.length > 100) lags.splice(0, lags.length - 100);
      if (error) {
        page.save.failures += 1;
        page.save.lastError = String(error && error.message || error);
        console.error('save: copying the save folder to the browser\'s storage failed: ' + page.save.lastError);
        notify('save-failed', 'Progress could not be stored in this browser (' + page.save.lastError + ').');
      } else {
        page.save.copies += 1;
      }
      if (again) {
        CopyOut();
      } else {
        page.save.pending = false;
      }
    });
  }

  // A change is copied once the browser task that made it is over: a commit is several writes, and
  // by then they are all done (the game writes only from inside its own frame or start-up).
  function Changed(path) {
    if (!keeping || typeof path !== 'string') return;
    if (!path.startsWith('/')) path = FS.cwd().replace(/\/$/, '') + '/' + path;
    if (!(path === kSaveFolder || path.startsWith(kSaveFolder + '/'))) return;
    page.save.pending = true;
    if (changedAt === null) changedAt = performance.now();
    if (scheduled) return;
    scheduled = true;
    queueMicrotask(CopyOut);
  }

  // How long a change the game counts as saved waits until IndexedDB has committed it: the copy
  // starts at the end of the task that wrote (IndexedDB has no synchronous write), and its
  // transaction's commit ends it.
  page.save.lagFigures = function () {
    const sorted = lags.slice().sort(function (a, b) { return a - b; });
    return {
      saveCopies: sorted.length,
      saveLagMinMs: sorted.length ? sorted[0] : 0,
      saveLagMedianMs: sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0,
      saveLagMaxMs: sorted.length ? sorted[sorted.length - 1] : 0,
      saveLagLatestMs: lags.length ? lags[lags.length - 1] : 0
    };
  };

  // Every change to a file goes through these FS calls (the C library's write, rename, unlink... end
  // in them), so wrapping them sees each one, whoever makes it.
  function WatchSaveFolder() {
    const wrap = function (name, pathsOf) {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(FS, arguments);
        for (const path of pathsOf(arguments)) Changed(path);
        return result;
      };
    };
    const streamPath = function (stream) { return stream && stream.path; };
    wrap('write', (a) => [streamPath(a[0])]);
    wrap('ftruncate', (a) => { const stream = FS.getStream(a[0]); return [streamPath(stream)]; });
    wrap('truncate', (a) => [typeof a[0] === 'string' ? a[0] : null]);
    wrap('rename', (a) => [a[0], a[1]]);
    wrap('unlink', (a) => [a[0]]);
    wrap('rmdir', (a) => [a[0]]);
    wrap('mkdir', (a) => [a[0]]);
    // A page being hidden or closed may get no more tasks: a change not yet on its way goes now, even
    // beside a copy in flight (IndexedDB commits the two in the order they began, and the later one
    // holds the newest files), instead of waiting for that copy's end.
    const flush = function () {
      if (!copying) {
        if (page.save.pending) CopyOut();
        return;
      }
      if (changedAt === null) return;
      FS.syncfs(false, function (error) {
        if (error) console.error('save: copying the save folder as the page closed failed: ' + String(error && error.message || error));
      });
    };
    document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') flush(); });
    window.addEventListener('pagehide', flush);
  }

  // Resolves true when this page may keep the folder: it holds the lock until it is closed.
  function TakeSaveLock() {
    if (!navigator.locks || !navigator.locks.request) return Promise.resolve(true);
    return new Promise(function (resolve) {
      navigator.locks.request(kLockName, { ifAvailable: true }, function (lock) {
        resolve(lock !== null);
        if (lock === null) return undefined;
        return new Promise(function () {});  // held for the life of the page
      }).catch(function () { resolve(true); });
    });
  }

  Module.preRun = [].concat(Module.preRun || [], function () {
    FS.createDevice('/dev', 'trace', null, TraceLines());
    FS.mkdir(kSaveFolder);
    addRunDependency('tailor-save');
    TakeSaveLock().then(function (mine) {
      try {
        FS.mount(IDBFS, {}, kSaveFolder);
      } catch (error) {
        page.save.mode = 'memory';
        notify('save-off', 'This browser keeps no saved games for this page: progress ends when the page closes.');
        removeRunDependency('tailor-save');
        return;
      }
      FS.syncfs(true, function (error) {
        if (error) {
          // No IndexedDB (blocked storage, some private windows): play from memory, and say so.
          page.save.mode = 'memory';
          page.save.lastError = String(error && error.message || error);
          notify('save-off', 'This browser keeps no saved games for this page (' + page.save.lastError +
                 '): progress ends when the page closes.');
        } else if (!mine) {
          page.save.mode = 'other-tab';
          notify('save-off', 'The game is open in another tab: progress made in this tab is not kept.');
        } else {
          page.save.mode = 'kept';
          keeping = true;
          if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
        }
        WatchSaveFolder();
        removeRunDependency('tailor-save');
      });
    });
  });
})();
