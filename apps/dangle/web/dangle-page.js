// The page's side of the game, run before the program (emcc --pre-js).
//
// Store: the data folder /data lives on IndexedDB. It is read back before main runs; every change
// of a file in it (a write, a truncation, a rename, a removal) schedules a write-back at the end
// of the current task, so that what the game saved reaches IndexedDB at once; the page being
// hidden or closed writes back too. Write-backs never overlap: one asked for while another runs
// follows it.
// Sound: browsers keep audio suspended until the player touches the page; the first touch, click
// or key resumes it.
// window.dangle: state() (the game's read-only JSON summary, or null before the game runs),
// storeIdle() (resolves once every change so far is in IndexedDB), firstFrameAt (page time of
// the first drawn frame, in ms).
(function () {
  var DATA = "/data";
  var syncing = false, again = false, scheduled = false, waiters = [];

  function settle() {
    if (syncing || scheduled || again) return;
    var w = waiters;
    waiters = [];
    w.forEach(function (f) { f(); });
  }

  function writeBack() {
    scheduled = false;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("Store: could not write the progress to the browser's storage (" + err + ")");
      if (again) { again = false; writeBack(); return; }
      settle();
    });
  }

  function changed() {
    if (scheduled) return;
    scheduled = true;
    setTimeout(writeBack, 0);
  }

  function inData(path) { return typeof path === "string" && (path === DATA || path.indexOf(DATA + "/") === 0); }

  // Each FS operation that changes a file under /data marks the store changed.
  function watch(name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(this, arguments);
      try { if (inData(pathOf.apply(null, arguments))) changed(); } catch (e) {}
      return result;
    };
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency("dangle-store");
    FS.syncfs(true, function (err) {
      if (err) console.error("Store: could not read the saved progress from the browser's storage (" + err + "); starting without it");
      removeRunDependency("dangle-store");
    });
    watch("write", function (stream) { return stream && stream.path; });
    watch("truncate", function (path) { return typeof path === "string" ? path : path && path.path; });
    watch("ftruncate", function (fd) { var s = FS.getStream(fd); return s && s.path; });
    watch("rename", function (from, to) { return inData(from) ? from : to; });
    watch("unlink", function (path) { return path; });
    watch("writeFile", function (path) { return path; });
  });

  function flushNow() { if (!syncing) writeBack(); else again = true; }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") flushNow();
  });
  window.addEventListener("pagehide", flushNow);

  // Sound: resume the Web Audio context on the first touch.
  var kinds = ["pointerdown", "touchstart", "touchend", "mousedown", "keydown"];
  function resumeSound() {
    var sdl = Module["SDL2"];
    var ctx = sdl && sdl.audioContext;
    if (!ctx) return;
    if (ctx.state === "suspended") {
      ctx.resume().then(function () { console.log("Sound: resumed on the first touch"); });
    }
    kinds.forEach(function (k) { window.removeEventListener(k, resumeSound, true); });
  }
  kinds.forEach(function (k) { window.addEventListener(k, resumeSound, true); });

  window.dangle = {
    firstFrameAt: null,
    state: function () {
      if (!runtimeInitialized || typeof Module["_dangle_state"] !== "function") return null;
      return JSON.parse(UTF8ToString(Module["_dangle_state"]()));
    },
    storeIdle: function () {
      return new Promise(function (resolve) { waiters.push(resolve); settle(); });
    },
  };
  Module.onFirstFrame = function () { window.dangle.firstFrameAt = performance.now(); };
})();
