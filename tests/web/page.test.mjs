// The game's web page in Debian's Chromium, headless, WebGL2 on its software renderer, at a
// phone's portrait size (540 x 960 CSS pixels, touch): the first level drawn, a touch swipe that
// cuts, a scripted win, progress and settings kept in IndexedDB across reloads, a damaged store
// set aside, the pause while the page is hidden, the offline start, the daily level made in a
// worker. Each test has a browser context of its own (its own IndexedDB).
//
//   DANGLE_PAGE_DIR=build/web/page NODE_PATH=~/.cache/dangle-web/node/node_modules node --test tests/web/
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import process from "node:process";
import { launch, openGame, serve, state, waitForState, frames } from "./harness.mjs";

const PAGE_DIR = process.env.DANGLE_PAGE_DIR || "build/web/page";
const SHOTS = process.env.DANGLE_SHOTS_DIR || path.join(path.dirname(PAGE_DIR), "browser-shots");
const SOLUTIONS = new URL("../../content/levels/solutions/", import.meta.url);
// The buttons' object names in content/templates/ui.json.
const SETTINGS_BUTTON = "Settings Button", SOUND_BUTTON = "Sound Button", HAPTIC_BUTTON = "Vibrate Button";

let server, browser;
before(async () => {
  await mkdir(SHOTS, { recursive: true });
  server = await serve(PAGE_DIR);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function fresh() { return browser.createBrowserContext(); }

// The pixels of a screenshot of the page, read back in the page itself (no image library here).
async function pixels(page) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (b64) => {
    const img = await createImageBitmap(await (await fetch("data:image/png;base64," + b64)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return { width: img.width, height: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png);
}
const at = (p, x, y) => { const i = (y * p.width + x) * 4; return [p.data[i], p.data[i + 1], p.data[i + 2]]; };
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// A swipe of one finger across the middle of a rope, from left to right, in CSS pixels.
async function swipeRope(page, rope) {
  const s = await state(page);
  const r = s.ropes.find((x) => x.name === rope);
  assert.ok(r, `rope "${rope}" hangs (ropes: ${s.ropes.map((x) => x.name).join(", ")})`);
  const k = 1 / s.view.pixelsPerCss;
  const x = s.view.x + r.x * k, y = s.view.y + r.y * k;
  const client = await page.createCDPSession();
  const touch = (type, px) =>
    client.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x: px, y, id: 1 }] });
  await touch("touchStart", x - 60);
  for (let i = 1; i <= 8; ++i) {
    await touch("touchMove", x - 60 + (120 * i) / 8);
    await new Promise((res) => setTimeout(res, 16));
  }
  await touch("touchEnd", x + 60);
  await client.detach();
}

test("the page draws the first level: the level label, the moves, the ropes and the slot row", async () => {
  const ctx = await fresh();
  try {
    const { page, lines } = await openGame(ctx, server.url + "?seed=1&level=0");
    await frames(page, 30);
    const s = await state(page);
    assert.equal(s.level, "Level_001");
    assert.equal(s.result, "undecided");
    assert.equal(s.ropes.length, 3, "level 1 hangs three ropes");
    assert.deepEqual(s.row, []);
    assert.ok(lines.some((l) => /^\S.*Window: the page's canvas, OpenGL ES 3\.0 \(WebGL 2\.0/.test(l) || /WebGL 2\.0/.test(l)),
              "the game drew on a WebGL2 context:\n" + lines.join("\n"));
    assert.ok(!lines.some((l) => /error/i.test(l) && !/ScriptProcessorNode/.test(l)), "no error on the log:\n" + lines.join("\n"));
    // SwiftShader draws on the processor: as on the desktop, no multisampling there (it cost
    // about 40 % of the frame rate).
    assert.ok(lines.some((l) => /Multisampling off: .*SwiftShader.* draws on the processor/.test(l)),
              "multisampling off on the software renderer:\n" + lines.join("\n"));
    await page.screenshot({ path: path.join(SHOTS, "first-level.png") });

    const p = await pixels(page);
    assert.equal(p.width, 540);
    assert.equal(p.height, 960);
    // The slot row: along a line through the pads near the bottom, grey pads (no warmer in red
    // than in blue) alternate with the brown stage (clearly warmer) between them; the row of a
    // level has seven slots. Runs narrower than a few pixels are edges, not pads.
    const rowY = Math.round(s.view.y + s.view.height * 0.927);
    const pads = [];
    let start = -1;
    for (let x = 0; x <= p.width; ++x) {
      const c = x < p.width ? at(p, x, rowY) : [255, 0, 0];
      const pad = c[0] - c[2] < 10;
      if (pad && start < 0) start = x;
      if (!pad && start >= 0) {
        if (x - start >= 8) pads.push([start, x]);
        start = -1;
      }
    }
    assert.equal(pads.length, 7, `seven slot pads along y = ${rowY}: ${JSON.stringify(pads)}`);
    // The level label at the top centre: text strokes stand out of the sky around them.
    const sky = at(p, 150, 52);
    let strokes = 0;
    for (let y = 35; y < 70; ++y) for (let x = 215; x < 325; ++x) if (distance(at(p, x, y), sky) > 30) ++strokes;
    assert.ok(strokes > 150, `the level label's strokes (${strokes} pixels differ from the sky)`);
    // Each rope is drawn where the game says it hangs: a rope colour unlike the panel behind it.
    for (const r of s.ropes) {
      const x = Math.round(s.view.x + r.x / s.view.pixelsPerCss), y = Math.round(s.view.y + r.y / s.view.pixelsPerCss);
      const beside = at(p, x + 25, y);
      const onRope = [-2, -1, 0, 1, 2].some((d) => distance(at(p, x + d, y), beside) > 40);
      assert.ok(onRope, `rope ${r.name} is drawn at (${x}, ${y})`);
    }
  } finally {
    await ctx.close();
  }
});

test("a touch swipe across a rope cuts it: the moves counter goes down and its character lands in the row", async () => {
  const ctx = await fresh();
  try {
    const { page } = await openGame(ctx, server.url + "?seed=1&level=0");
    await frames(page, 20);
    const before = await state(page);
    assert.equal(before.moves, before.totalMoves);
    await swipeRope(page, "Rope 1");
    const cut = await waitForState(page, (s) => s.moves === before.moves - 1, "one move used");
    assert.ok(!cut.ropes.some((r) => r.name === "Rope 1"), "Rope 1 no longer hangs");
    assert.equal(cut.ropes.length, 2);
    const landed = await waitForState(page, (s) => s.row.length === 1, "the character in the row");
    assert.deepEqual(landed.row, ["Red"]);
    assert.equal(landed.moves, before.moves - 1);
  } finally {
    await ctx.close();
  }
});

test("the undo button takes the last cut back: the move is given back and the rope hangs again", async () => {
  const ctx = await fresh();
  try {
    // Level 2 (the tutorial has no undo): cut a rope, let its character come to rest in the row.
    const { page } = await openGame(ctx, server.url + "?seed=1&level=1");
    await frames(page, 20);
    const before = await state(page);
    assert.equal(before.moves, before.totalMoves);
    // (A rope of the middle: the swipe starts 60 px to its left, inside the view.)
    await swipeRope(page, "Rope 2");
    await waitForState(page, (s) => s.moves === before.moves - 1 && s.row.length === 1, "the cut character in the row");
    await waitForState(page, (s) => s.buttons.some((b) => b.name === "Undo Button"), "the undo button pressable", 10000);
    await tapButton(page, "Undo Button");
    const back = await waitForState(page, (s) => s.moves === before.moves, "the move given back", 10000);
    assert.deepEqual(back.row, []);
    assert.ok(back.ropes.some((r) => r.name === "Rope 2"), "Rope 2 hangs again");
    assert.equal(back.ropes.length, before.ropes.length);
  } finally {
    await ctx.close();
  }
});

// A tap of one finger on a button the game lists, once it has come to rest (a pop-up's buttons
// move while it opens).
async function tapButton(page, name) {
  let s = await state(page), b = null;
  for (let until = Date.now() + 5000; Date.now() < until; ) {
    const was = s.buttons.find((x) => x.name === name);
    await new Promise((res) => setTimeout(res, 150));
    s = await state(page);
    b = s.buttons.find((x) => x.name === name);
    if (!was || !b || (was.x === b.x && was.y === b.y)) break;
  }
  assert.ok(b, `button "${name}" can be pressed (buttons: ${s.buttons.map((x) => x.name).join(", ")})`);
  const k = 1 / s.view.pixelsPerCss;
  const x = s.view.x + b.x * k, y = s.view.y + b.y * k;
  const client = await page.createCDPSession();
  await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 2 }] });
  await new Promise((res) => setTimeout(res, 50));
  await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await client.detach();
}

// Plays a dangle-play script's cuts at their game times. The page shows the hints and the
// tutorial's steps that headless runs leave out, and a touch on one only takes it away: a cut
// that leaves its rope hanging is made again (a few times at most).
async function playSolution(page, file) {
  const script = JSON.parse(await readFile(new URL(file, SOLUTIONS), "utf8"));
  for (const a of script.actions) {
    assert.ok(a.cut, `the solution cuts ropes by name (${JSON.stringify(a)})`);
    await waitForState(page, (s) => s.time >= a.at, `game time ${a.at}`);
    for (let attempt = 1; ; ++attempt) {
      const moves = (await state(page)).moves;
      await swipeRope(page, a.cut);
      const cut = await waitForState(page, (s) => s.moves < moves, `${a.cut} cut`, 1500).catch(() => null);
      if (cut) break;
      assert.ok(attempt < 3, `${a.cut} still hangs after ${attempt} swipes`);
    }
  }
}

async function win(page) {
  await playSolution(page, "001_first_cut.json");
  return waitForState(page, (s) => s.winPanel, "the win panel", 40000);
}

test("the scripted solution of level 1 wins it and the win panel shows; the progress survives a reload", async () => {
  const ctx = await fresh();
  try {
    const { page, lines } = await openGame(ctx, server.url + "?seed=1");
    await frames(page, 10);
    assert.equal((await state(page)).level, "Level_001");
    const won = await win(page);
    assert.equal(won.result, "won");
    assert.deepEqual(won.ropes, []);
    await page.screenshot({ path: path.join(SHOTS, "level-1-won.png") });
    const saved = won.store.lvl;
    assert.equal(saved, 1, "the store has the next level to play: " + JSON.stringify(won.store));
    // Everything the game saved is in IndexedDB once the write-back settles; a reload reads it.
    await page.evaluate(() => window.dangle.storeIdle());
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.dangle.firstFrameAt !== null, { timeout: 60000 });
    const again = await state(page);
    assert.equal(again.store.lvl, saved, lines.join("\n"));
    assert.equal(again.level, "Level_002", "the reloaded page plays the next level");
  } finally {
    await ctx.close();
  }
});

test("a garbage store in IndexedDB is set aside with a clear line, and the game starts", async () => {
  const ctx = await fresh();
  try {
    // A first visit makes the store; then, with the game's page closed, its file in IndexedDB is
    // overwritten with bytes that are no database.
    let { page } = await openGame(ctx, server.url + "?seed=1&level=0");
    const before = await waitForState(page, (s) => s.store.lvl === 0, "the store made");
    await page.evaluate(() => window.dangle.storeIdle());
    assert.ok(Object.keys(before.store).length > 0);
    await page.goto(server.url + "no-such-page");
    const wrote = await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open("/data");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction("FILE_DATA", "readwrite");
        const files = tx.objectStore("FILE_DATA");
        const garbage = new TextEncoder().encode("this is no database ".repeat(300));
        files.put({ timestamp: new Date(Date.now() + 1000), mode: 33188, contents: garbage }, "/data/store.sqlite");
        tx.oncomplete = () => { db.close(); resolve(garbage.length); };
        tx.onerror = () => reject(tx.error);
      };
    }));
    assert.ok(wrote > 0);
    const opened = await openGame(ctx, server.url + "?seed=1");
    page = opened.page;
    const line = opened.lines.find((l) => /Key-value store \/data\/store\.sqlite is damaged/.test(l));
    assert.ok(line, "one line names the damaged store:\n" + opened.lines.join("\n"));
    assert.match(line, /moved it to \/data\/store\.sqlite\S+/);
    await frames(page, 10);
    const s = await state(page);
    assert.equal(s.level, "Level_001");
    assert.equal(s.store.lvl, undefined, "a fresh store: " + JSON.stringify(s.store));
    // The garbage is kept aside, under the name the line gives, in IndexedDB too.
    const aside = line.match(/moved it to (\/data\/\S+?)[;,)]?(\s|$)/)[1];
    await page.evaluate(() => window.dangle.storeIdle());
    const kept = await page.evaluate((p) => new Promise((resolve) => {
      const open = indexedDB.open("/data");
      open.onsuccess = () => {
        const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(p);
        get.onsuccess = () => resolve(get.result ? get.result.contents.length : -1);
      };
    }), aside);
    assert.equal(kept, wrote, `the set-aside file ${aside} holds the garbage`);
  } finally {
    await ctx.close();
  }
});

test("the settings switches persist across a reload", async () => {
  const ctx = await fresh();
  try {
    // (Level 2: the first level's tutorial keeps the player on the rope.)
    let { page } = await openGame(ctx, server.url + "?seed=1&level=1");
    await frames(page, 10);
    const start = await state(page);
    // Every switch is on until the player turns it off.
    for (const key of ["Sound", "Music", "Vibrate"]) assert.ok((start.store[key] ?? 1) === 1, key + " on");
    await tapButton(page, SETTINGS_BUTTON);
    await waitForState(page, (s) => s.buttons.some((b) => b.name === SOUND_BUTTON), "the settings pop-up");
    await page.screenshot({ path: path.join(SHOTS, "settings.png") });
    await tapButton(page, SOUND_BUTTON);
    await waitForState(page, (s) => s.store.Sound === 0, "sound off in the store");
    await tapButton(page, HAPTIC_BUTTON);
    await waitForState(page, (s) => s.store.Vibrate === 0, "vibration off in the store");
    await page.evaluate(() => window.dangle.storeIdle());
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.dangle.firstFrameAt !== null, { timeout: 60000 });
    const again = await state(page);
    assert.equal(again.store.Sound, 0);
    assert.equal(again.store.Vibrate, 0);
    assert.equal(again.store.Music ?? 1, 1, "the switch not touched stays on");
  } finally {
    await ctx.close();
  }
});

// The page hidden and shown again for real: another tab of the browser brought to the front,
// then this one (the page sees document.visibilityState change, and its events).
async function hideBehind(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  return other;
}
async function showAgain(page, other) {
  await page.evaluate(() => { window.dangleShownAt = performance.now(); });
  await page.bringToFront();
  await other.close();
}
const audioState = (page) => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test("a hidden page pauses: no frame, no game time and no sound while hidden; shown, it goes on without a jump", async () => {
  const ctx = await fresh();
  try {
    const { page, lines } = await openGame(ctx, server.url + "?seed=1&level=1");
    await frames(page, 10);
    // (The tests' browser lets audio start without a touch.)
    await page.waitForFunction(() => Module.SDL2.audioContext.state === "running", { timeout: 10000 });
    // Each write-back of the store to IndexedDB is counted from here.
    await page.evaluate(() => {
      window.dangleSyncs = 0;
      const sync = FS.syncfs;
      FS.syncfs = function (populate) { if (!populate) ++window.dangleSyncs; return sync.apply(this, arguments); };
    });
    const other = await hideBehind(page);
    const hidden = await waitForState(page, (s) => s.paused, "the frames paused");
    assert.ok(lines.some((l) => /Paused: the page is hidden/.test(l)), lines.join("\n"));
    await sleep(1500);
    const still = await state(page);
    assert.equal(still.frames, hidden.frames, "no frame ran while the page was hidden");
    assert.equal(still.time, hidden.time, "no game time passed while the page was hidden");
    assert.equal(await audioState(page), "suspended", "the page's sound is suspended while hidden");
    assert.ok(await page.evaluate(() => window.dangleSyncs) >= 1, "the store was written back when the page hid");

    await showAgain(page, other);
    await frames(page, 20);
    const back = await page.evaluate(() => ({ s: window.dangle.state(), now: performance.now(), shownAt: window.dangleShownAt }));
    assert.equal(back.s.paused, false);
    assert.ok(back.s.time > hidden.time, "game time goes on once the page shows again");
    // Game time since the page came back is at most the real time since then: the 1.5 s away
    // (nor a frame's worth of it) never became a frame's time.
    const gameSince = back.s.time - hidden.time, realSince = (back.now - back.shownAt) / 1000;
    assert.ok(gameSince <= realSince + 0.01, `game time ${gameSince.toFixed(3)} s after showing, real ${realSince.toFixed(3)} s`);
    assert.equal(await audioState(page), "running", "the sound goes on");

    // The pause is the game's own: told the page is hidden while the browser still gives it
    // animation frames, it draws none.
    const told = await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
      return window.dangle.state().frames;
    });
    await sleep(500);
    assert.equal((await state(page)).frames, told, "no frame while the page says it is hidden");
    assert.ok(await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(true)))), "the browser's frames go on");
  } finally {
    await ctx.close();
  }
});

test("once loaded, the page starts offline: the service worker keeps the build", async () => {
  // A server of this test's own, closed before the offline start: nothing answers then.
  const own = await serve(PAGE_DIR);
  const ctx = await fresh();
  try {
    const { page } = await openGame(ctx, own.url + "?seed=1&level=0");
    // The service worker has installed (cached the build) and controls the page.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      if (!names.some((n) => n.startsWith("dangle-"))) return false;
      const cache = await caches.open(names.find((n) => n.startsWith("dangle-")));
      return (await cache.keys()).length >= 9;
    }, { timeout: 30000, polling: 200 });
    await own.close();
    await page.setOfflineMode(true);
    const lines = [];
    page.on("console", (m) => lines.push(m.text()));
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => (window.dangle && window.dangle.firstFrameAt !== null) || window.dangleAborted,
                               { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.dangleAborted || null), null, lines.join("\n"));
    await frames(page, 10);
    const s = await state(page);
    assert.equal(s.level, "Level_001");
    assert.equal(s.ropes.length, 3, "the first level hangs its three ropes");
    // Offline for real: what the worker does not keep does not load.
    const stranger = await page.evaluate(() => fetch("no-such-file").then((r) => r.status, (e) => "failed"));
    assert.equal(stranger, "failed");
    await page.screenshot({ path: path.join(SHOTS, "offline-start.png") });
  } finally {
    await ctx.close();
    await own.close();
  }
});

// The desktop program (the dev build), to make the same date's level for comparison.
const DESKTOP = process.env.DANGLE_DESKTOP || new URL("../../build/dev/bin/dangle", import.meta.url).pathname;

test("the daily level is made in a worker while the page plays, kept in IndexedDB, offered on the map, and is the desktop's", async (t) => {
  const DATE = "2026-12-26";
  const LEVEL = `/data/daily/content/levels/daily_${DATE}.json`, SOLUTION = `/data/daily/content/levels/solutions/daily_${DATE}.json`;
  const ctx = await fresh();
  try {
    const { page, lines } = await openGame(ctx, server.url + `?seed=1&level=1&daily=${DATE}`);
    const asked = await state(page);
    assert.equal(asked.daily.date, DATE);
    assert.equal(asked.daily.offered, false, "no daily level before it is made");
    const made = await page.waitForFunction(() => window.dangle.daily && window.dangle.daily.state !== "making" && window.dangle.daily,
                                            { timeout: 180000, polling: 100 }).then((h) => h.jsonValue());
    assert.equal(made.state, "made", JSON.stringify(made) + "\n" + lines.join("\n"));
    const after = await state(page);
    // The page drew on while the worker made the level: about a frame per 1/60 s (here at least
    // one per 1/10 s of the making).
    assert.ok(after.frames - asked.frames >= made.ms / 100, `${after.frames - asked.frames} frames in ${made.ms} ms`);
    t.diagnostic(`the daily level of ${DATE} made in ${Math.round(made.ms)} ms`);
    const files = await page.evaluate((a, b) => [FS.readFile(a, { encoding: "utf8" }), FS.readFile(b, { encoding: "utf8" })],
                                      LEVEL, SOLUTION);
    assert.equal(JSON.parse(files[0]).name, `Daily ${DATE}`);
    assert.ok(JSON.parse(files[1]).actions.length > 0);
    // The same level as the desktop's, byte for byte, proven by the same cuts in the same order.
    // (The times and aim of the proving play may differ in the last digits: the browser's maths
    // library rounds a few functions the physics calls otherwise than the desktop's.)
    if (existsSync(DESKTOP)) {
      const dir = await mkdtemp(path.join(tmpdir(), "dangle-daily-"));
      try {
        execFileSync(DESKTOP, ["--make-daily", DATE, "--data-dir", dir], { stdio: "pipe" });
        assert.equal(files[0], await readFile(path.join(dir, LEVEL.replace("/data/", "")), "utf8"), "the level file");
        const cuts = (text) => JSON.parse(text).actions.map((a) => a.cut);
        assert.deepEqual(cuts(files[1]), cuts(await readFile(path.join(dir, SOLUTION.replace("/data/", "")), "utf8")),
                         "the solution's cuts");
      } finally {
        await rm(dir, { recursive: true, force: true });
      }
    } else {
      t.diagnostic(`no desktop program at ${DESKTOP}: the comparison with its level is left out`);
    }
    // The map picks it up when it opens.
    await tapButton(page, "Map Button");
    await waitForState(page, (s) => s.buttons.some((b) => b.name === "Daily Button"), "the map's daily button");
    // Kept: a new visit offers it at once and makes nothing.
    await page.evaluate(() => window.dangle.storeIdle());
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.dangle.firstFrameAt !== null, { timeout: 60000 });
    await frames(page, 5);
    const again = await state(page);
    assert.equal(again.daily.offered, true, "the kept daily level is offered");
    assert.equal(await page.evaluate(() => window.dangle.daily), null, "nothing is made again");
    assert.equal(await page.evaluate((a) => FS.readFile(a, { encoding: "utf8" }), LEVEL), files[0]);
  } finally {
    await ctx.close();
  }
});
