// The web page's figures in headless Chromium (software WebGL2, 540 x 960): page load to the
// first drawn frame, frames per second while the first level plays, the page's peak memory, and
// the sizes of the build (raw and gzipped). Prints one line per figure; asserts nothing.
//
//   DANGLE_PAGE_DIR=build/web/page NODE_PATH=~/.cache/dangle-web/node/node_modules node tests/web/bench.mjs
import { readFile } from "node:fs/promises";
import path from "node:path";
import process from "node:process";
import { gzipSync } from "node:zlib";
import { launch, openGame, serve, state } from "./harness.mjs";

const dir = process.env.DANGLE_PAGE_DIR || "build/web/page";
for (const f of ["dangle.wasm", "dangle.data", "dangle.js"]) {
  const bytes = await readFile(path.join(dir, f));
  console.log(`${f}: ${(bytes.length / 1e6).toFixed(2)} MB, gzipped ${(gzipSync(bytes, { level: 9 }).length / 1e6).toFixed(2)} MB`);
}
const server = await serve(dir);
const browser = await launch();
try {
  const loads = [], rates = [];
  let peak = 0;
  for (let run = 0; run < 3; ++run) {
    const ctx = await browser.createBrowserContext();
    const { page } = await openGame(ctx, server.url + "?seed=1&level=0");
    loads.push(await page.evaluate(() => window.dangle.firstFrameAt));
    const client = await page.createCDPSession();
    await client.send("Performance.enable");
    const a = await state(page);
    const t0 = Date.now();
    for (let i = 0; i < 10; ++i) {
      await new Promise((r) => setTimeout(r, 500));
      const m = await client.send("Performance.getMetrics");
      const heap = m.metrics.find((x) => x.name === "JSHeapTotalSize").value;
      const wasm = await page.evaluate(() => (typeof HEAP8 !== "undefined" ? HEAP8.buffer.byteLength : 0));
      peak = Math.max(peak, heap + wasm);
    }
    const b = await state(page);
    rates.push(((b.frames - a.frames) * 1000) / (Date.now() - t0));
    await ctx.close();
  }
  const median = (v) => v.slice().sort((x, y) => x - y)[Math.floor(v.length / 2)];
  console.log(`page load to first drawn frame: median ${median(loads).toFixed(0)} ms (${loads.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`frames per second, first level at 540 x 960: median ${median(rates).toFixed(1)} (${rates.map((x) => x.toFixed(1)).join(", ")})`);
  console.log(`peak memory of the page (JS heap + wasm memory): ${(peak / 1e6).toFixed(0)} MB`);
} finally {
  await browser.close();
  await server.close();
}
