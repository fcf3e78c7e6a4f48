// What the browser tests share: a static server for the built page on 127.0.0.1, Debian's
// Chromium headless (puppeteer-core, the browser the machine has: never a download), with WebGL2
// on its software renderer, and helpers to read the game's state and the canvas's pixels.
//
//   DANGLE_PAGE_DIR   the built page (scripts/web --no-serve prints it)
//   CHROMIUM          the browser (default /usr/bin/chromium)
//   NODE_PATH         where puppeteer-core is installed (scripts/setup-deps puts it there)
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import process from "node:process";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
  ".png": "image/png", ".svg": "image/svg+xml", ".json": "application/json",
};

// Serves `dir` on 127.0.0.1 at a free port; only files inside it, nothing else.
export async function serve(dir) {
  const root = path.resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, "http://127.0.0.1");
      let file = path.resolve(root, "." + decodeURIComponent(url.pathname));
      if (file !== root && !file.startsWith(root + path.sep)) throw new Error("outside");
      if ((await stat(file)).isDirectory()) file = path.join(file, "index.html");
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-store" });
      res.end(body);
    } catch {
      res.writeHead(404, { "Content-Type": "text/html" });
      res.end("<!doctype html><title>not found</title>");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // Closing ends the browser's kept-alive connections too: nothing answers on the port after it.
  const close = () => new Promise((r) => { server.close(r); server.closeAllConnections(); });
  return { url: `http://127.0.0.1:${server.address().port}/`, close };
}

export async function launch({ width = 540, height = 960 } = {}) {
  const args = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--autoplay-policy=no-user-gesture-required", "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows", "--no-first-run",
    "--no-default-browser-check", "--disable-extensions", `--window-size=${width},${height}`,
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args,
    defaultViewport: { width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true },
    userDataDir: undefined,
  });
  return browser;
}

// Opens the game at `url` in a fresh page; collects its console lines; waits for the first frame.
// The page makes no daily level unless the address asks for one (?daily=DATE): its worker would
// take the processor from what a test or a figure measures.
export async function openGame(context, url, { timeout = 60000, width = 540, height = 960 } = {}) {
  if (!/[?&]daily=/.test(url)) url += (url.includes("?") ? "&" : "?") + "daily=off";
  const page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("page error: " + e.message));
  const started = Date.now();
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => (window.dangle && window.dangle.firstFrameAt !== null) || window.dangleAborted,
                             { timeout }).catch((e) => {
    throw new Error("no first frame within " + timeout + " ms; the page's log:\n" + lines.join("\n") + "\n" + e.message);
  });
  if (await page.evaluate(() => !!window.dangleAborted))
    throw new Error("the page stopped before its first frame; its log:\n" + lines.join("\n"));
  return { page, lines, openedMs: Date.now() - started };
}

export async function state(page) { return page.evaluate(() => window.dangle.state()); }

// Waits until `predicate(state)` holds (polled), or fails naming the last state seen.
export async function waitForState(page, predicate, what, timeout = 30000) {
  const until = Date.now() + timeout;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (last && predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`waited ${timeout} ms for ${what}; last state: ${JSON.stringify(last)}`);
}

// Waits for `frames` more drawn frames.
export async function frames(page, frames) {
  const start = (await state(page)).frames;
  await page.waitForFunction((n) => window.dangle.state().frames >= n, { timeout: 30000, polling: 50 }, start + frames);
}

// RGBA of the canvas's pixels as the player sees them (a screenshot of the page).
export async function screenshot(page, file) {
  const png = await page.screenshot(file ? { path: file } : {});
  return png;
}
