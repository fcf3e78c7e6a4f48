// The page's side of the game, run before the program (emcc --pre-js).
//
// Store: the data folder /data lives on IndexedDB. It is read back before main runs; every change
// of a file in it (a write, a truncation, a rename, a removal) schedules a write-back at the end
// of the current task, so that what the game saved reaches IndexedDB at once; the page being
// hidden or closed writes back too. Write-backs never overlap: one asked for while another runs
// follows it.
// Sound: browsers keep audio suspended until the player touches the page; the first touch, click
// or key resumes it.
// Daily level: the program asks for today's (Module.makeDaily, after its first frame) when the
// data folder lacks it; a worker (daily-worker.js) runs this same program there and sends back the
// files of its /data/daily, which replace the page's /data/daily (the level file last, as a whole).
// window.dangle: state() (the game's read-only JSON summary, or null before the game runs),
// storeIdle() (resolves once every change so far is in IndexedDB), firstFrameAt (page time of
// the first drawn frame, in ms), daily (the daily level's making: null, or {date, state:
// "making" | "made" | "failed", ms, memory (the worker's wasm memory, bytes), problem}).
//
// In the daily level's worker (no document) only the worker's part below runs.
if (typeof document === "undefined") (function () {
  // The worker: main is not run; dangle_make_daily makes the level in this instance's /data (in
  // memory) and the files go back to the page.
  Module.noInitialRun = true;
  Module.print = function (text) { postMessage({ log: String(text) }); };
  Module.printErr = function (text) { postMessage({ log: String(text) }); };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () { FS.mkdir("/data"); });
  Module.onRuntimeInitialized = function () {
    var date = self.dangleDaily.date;
    var n = lengthBytesUTF8(date) + 1, p = _malloc(n);
    stringToUTF8(date, p, n);
    var result;
    try {
      result = JSON.parse(UTF8ToString(Module["_dangle_make_daily"](p)));
    } catch (e) {
      result = { ok: false, problem: "daily level: " + e };
    }
    _free(p);
    var files = [], buffers = [];
    function collect(dir, rel) {
      FS.readdir(dir).forEach(function (name) {
        if (name === "." || name === "..") return;
        var path = dir + "/" + name, r = rel ? rel + "/" + name : name;
        if (FS.isDir(FS.stat(path).mode)) { collect(path, r); return; }
        var bytes = FS.readFile(path);
        files.push({ path: r, bytes: bytes });
        buffers.push(bytes.buffer);
      });
    }
    if (result.ok) collect("/data/daily", "daily");
    result.date = date;
    result.files = files;
    result.memory = HEAP8.buffer.byteLength;  // the worker's wasm memory at its largest (it only grows)
    postMessage(result, buffers);
  };
})(); else (function () {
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

  // The daily level's files from the worker: the old /data/daily goes, the new files come, the
  // level file (levels/daily_<date>.json) last and through a rename, so that a level file that
  // is there is whole (as on the desktop).
  function removeTree(path) {
    var info = FS.analyzePath(path);
    if (!info.exists) return;
    if (!FS.isDir(info.object.mode)) { FS.unlink(path); return; }
    FS.readdir(path).forEach(function (name) { if (name !== "." && name !== "..") removeTree(path + "/" + name); });
    FS.rmdir(path);
  }
  function put(file) {
    var full = DATA + "/" + file.path;
    var parts = full.split("/");
    for (var i = 2; i < parts.length; ++i) {
      var dir = parts.slice(0, i).join("/");
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
    FS.writeFile(full + ".part", file.bytes);
    FS.rename(full + ".part", full);
  }
  function placeDaily(m) {
    var level = "daily/content/levels/daily_" + m.date + ".json";
    var last = m.files.filter(function (f) { return f.path === level; });
    if (last.length !== 1) throw new Error("the worker sent no " + level);
    removeTree(DATA + "/daily");
    m.files.forEach(function (f) { if (f.path !== level) put(f); });
    put(last[0]);
  }
  Module.makeDaily = function (date) {
    var started = performance.now();
    var daily = window.dangle.daily = { date: date, state: "making", ms: null, memory: null, problem: null };
    var worker;
    function fail(problem) {
      daily.state = "failed";
      daily.problem = problem;
      console.error("The daily level of " + date + " could not be made: " + problem + "; the map offers none");
      if (worker) worker.terminate();
    }
    try {
      worker = new Worker("daily-worker.js");
    } catch (e) {
      fail("no worker (" + e + ")");
      return;
    }
    worker.onerror = function (e) { fail("the worker stopped (" + (e.message || e) + ")"); };
    worker.onmessage = function (e) {
      var m = e.data;
      if (m.log !== undefined) { console.log("Daily level maker: " + m.log); return; }
      worker.terminate();
      if (!m.ok) { fail(m.problem || "no level"); return; }
      try {
        placeDaily(m);
      } catch (err) {
        fail("it could not be kept in " + DATA + "/daily (" + err + ")");
        return;
      }
      daily.ms = performance.now() - started;
      daily.memory = m.memory;
      daily.state = "made";
      console.log("The daily level of " + date + " (" + m.name + ", " + m.cuts + " cuts) was made in a worker in " +
                  Math.round(m.ms) + " ms (" + Math.round(daily.ms) + " ms from asking to keeping it in " + DATA + "/daily)");
    };
    worker.postMessage({ date: date });
  };

  window.dangle = {
    daily: null,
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
