// The web page's figures in headless Chromium (software WebGL2 on SwiftShader, 540 x 960): page
// load to the first drawn frame, frames per second of the first level and of the heaviest one
// (Level_011) with the page's multisampling choice and with 4 samples forced, where a frame's time
// goes (the game's own work on the page's thread against the time between frames, the rest being
// the browser's drawing), the daily level's making in its worker, the page's peak memory, and the
// sizes of the build (raw and gzipped). Prints one line per figure; asserts nothing.
//
//   DANGLE_PAGE_DIR=build/web/page NODE_PATH=~/.cache/dangle-web/node/node_modules \
//     taskset -c 0,1 node tests/web/bench.mjs
import { readFile } from "node:fs/promises";
import path from "node:path";
import process from "node:process";
import { gzipSync } from "node:zlib";
import { launch, openGame, serve, state } from "./harness.mjs";

const dir = process.env.DANGLE_PAGE_DIR || "build/web/page";
const SECONDS = Number(process.env.DANGLE_BENCH_SECONDS || 5);
for (const f of ["dangle.wasm", "dangle.data", "dangle.js", "daily-worker.js"]) {
  const bytes = await readFile(path.join(dir, f));
  console.log(`${f}: ${(bytes.length / 1e6).toFixed(2)} MB, gzipped ${(gzipSync(bytes, { level: 9 }).length / 1e6).toFixed(2)} MB`);
}
const server = await serve(dir);
const browser = await launch();
const median = (v) => v.slice().sort((x, y) => x - y)[Math.floor(v.length / 2)];
const list = (v, digits = 1) => v.map((x) => x.toFixed(digits)).join(", ");
let peak = 0;

// The page's memory now: JS heap + the wasm memory.
async function memory(page, client) {
  const m = await client.send("Performance.getMetrics");
  const heap = m.metrics.find((x) => x.name === "JSHeapTotalSize").value;
  const wasm = await page.evaluate(() => (typeof HEAP8 !== "undefined" ? HEAP8.buffer.byteLength : 0));
  return heap + wasm;
}

// Plays `query` for SECONDS: frames per second, the game's own milliseconds a frame (the main
// loop's iteration, emscripten's pre/postMainLoop around it) and the milliseconds between frames.
async function measure(query) {
  const ctx = await browser.createBrowserContext();
  try {
    const { page } = await openGame(ctx, server.url + query);
    const load = await page.evaluate(() => window.dangle.firstFrameAt);
    const client = await page.createCDPSession();
    await client.send("Performance.enable");
    await page.evaluate(() => {
      const t = (window.dangleFrameTimes = { own: 0, n: 0, start: 0 });
      Module.preMainLoop = () => { t.start = performance.now(); };
      Module.postMainLoop = () => { t.own += performance.now() - t.start; ++t.n; };
    });
    await new Promise((r) => setTimeout(r, 1000));  // past the level's first second
    const a = await state(page);
    const ownA = await page.evaluate(() => ({ ...window.dangleFrameTimes }));
    const t0 = Date.now();
    for (let i = 0; i < SECONDS * 2; ++i) {
      await new Promise((r) => setTimeout(r, 500));
      peak = Math.max(peak, await memory(page, client));
    }
    const b = await state(page);
    const ownB = await page.evaluate(() => ({ ...window.dangleFrameTimes }));
    const ms = Date.now() - t0, frames = b.frames - a.frames;
    return { load, fps: (frames * 1000) / ms, own: (ownB.own - ownA.own) / Math.max(ownB.n - ownA.n, 1),
             between: ms / Math.max(frames, 1), level: b.level };
  } finally {
    await ctx.close();
  }
}

try {
  const runs = {};
  for (const [name, query] of [["first level", "?seed=1&level=0"], ["Level_011", "?seed=1&level=10"],
                               ["Level_011, 4 samples forced", "?seed=1&level=10&msaa=4"]]) {
    runs[name] = [];
    for (let run = 0; run < 3; ++run) runs[name].push(await measure(query));
  }
  const loads = Object.values(runs).flat().map((r) => r.load);
  console.log(`page load to first drawn frame: median ${median(loads).toFixed(0)} ms (${list(loads, 0)})`);
  for (const [name, rs] of Object.entries(runs)) {
    const fps = rs.map((r) => r.fps), own = rs.map((r) => r.own), between = rs.map((r) => r.between);
    console.log(`frames per second, ${name} (${rs[0].level}) at 540 x 960: median ${median(fps).toFixed(1)} (${list(fps)}); ` +
                `the game's own work ${median(own).toFixed(1)} ms of ${median(between).toFixed(1)} ms between frames`);
  }

  // The daily level of a fixed date, made in the worker while the first level plays.
  const ctx = await browser.createBrowserContext();
  try {
    const { page } = await openGame(ctx, server.url + "?seed=1&level=0&daily=2026-12-26");
    const client = await page.createCDPSession();
    await client.send("Performance.enable");
    const a = await state(page);
    const t0 = Date.now();
    let daily = null;
    while (!daily || daily.state === "making") {
      await new Promise((r) => setTimeout(r, 100));
      daily = await page.evaluate(() => window.dangle.daily);
      peak = Math.max(peak, await memory(page, client));
    }
    const b = await state(page);
    console.log(`daily level of 2026-12-26 (${daily.state}) made in the worker in ${daily.ms?.toFixed(0)} ms, its wasm memory ` +
                `${((daily.memory || 0) / 1e6).toFixed(0)} MB; the page drew ` +
                `${(((b.frames - a.frames) * 1000) / (Date.now() - t0)).toFixed(1)} frames per second meanwhile`);
  } finally {
    await ctx.close();
  }
  console.log(`peak memory of the page (JS heap + wasm memory): ${(peak / 1e6).toFixed(0)} MB`);
} finally {
  await browser.close();
  await server.close();
}
