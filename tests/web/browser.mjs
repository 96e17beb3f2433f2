// What the browser test and the web benchmark share: the page served on 127.0.0.1, and
// Debian's chromium started so that it reaches nothing else.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../web/serve.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.join(root, 'build/web');
export const FRAME_SECONDS = 1 / 45;

// Every request of the page goes to this machine; anything else is refused, and chromium is
// told not to look names up or talk to its own services at all.
const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-default-apps',
  '--disable-domain-reliability',
  '--disable-sync',
  '--disable-client-side-phishing-detection',
  '--disable-breakpad',
  '--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication,CertificateTransparencyComponentUpdater',
  '--no-first-run',
  '--no-default-browser-check',
  '--no-pings',
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  '--proxy-server=127.0.0.1:9',
  '--proxy-bypass-list=127.0.0.1',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--window-size=450,800',
  // The page's sound may start without a touch (a test that wants it held holds it itself).
  '--autoplay-policy=no-user-gesture-required',
];

export async function start() {
  if (!fs.existsSync(path.join(pageDir, 'index.html')))
    throw new Error('no page in build/web (run scripts/build-web.sh)');
  const server = await serve(pageDir, '127.0.0.1', 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.LODESTONE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    userDataDir: fs.mkdtempSync(path.join(root, 'build/web-test-profile-')),
  });
  return { server, browser, base };
}

export async function stop({ server, browser }) {
  const dir = browser.process()?.spawnargs.find((a) => a.startsWith('--user-data-dir='));
  await browser.close();
  server.close();
  if (dir) fs.rmSync(dir.slice('--user-data-dir='.length), { recursive: true, force: true });
}

// A new page of 450x800 CSS pixels (one device pixel each) that may load only from `base`.
export async function openPage(browser, base, { beforeLoad } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 450, height: 800, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  await page.setRequestInterception(true);
  page.on('request', (req) => {
    if (req.url().startsWith(base) || req.url().startsWith('data:')) req.continue();
    else req.abort('blockedbyclient');
  });
  page.on('console', (msg) => {
    if (process.env.LODESTONE_WEB_VERBOSE) console.log(`  [page] ${msg.text()}`);
  });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  return page;
}

// Loads `query` and waits (at most `seconds`) for the first frame or a message on the page.
export async function load(page, base, query, seconds = 30) {
  await page.goto(base + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.lodestone && (lodestone.ready || lodestone.notices.length > 0), {
    timeout: seconds * 1000,
  });
  return page.evaluate(() => ({ ready: !!lodestone.ready, notices: lodestone.notices.slice() }));
}

export const step = (page, n) => page.evaluate((k) => Module._lodestone_step(k), n);
export const frames = (page) => page.evaluate(() => Module._lodestone_frames());
export const sound = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._lodestone_sound())));
export const outcome = (page) =>
  page.evaluate(() => JSON.parse(UTF8ToString(Module._lodestone_outcome())));

// The frame (counted from 1) in which the runner delivers a touch of the script at `t` seconds.
export const touchFrame = (t) => Math.ceil(t / FRAME_SECONDS - 1e-6) + 1;

// Plays a touch script (world units) through the page's touch events, each in the frame the
// headless runner would deliver it in, then runs on up to `frame` frames.
export async function playScript(page, script, untilFrame) {
  let down = false;
  for (const touch of script.touches) {
    const k = touchFrame(touch.t);
    const now = await frames(page);
    if (k - 1 > now) await step(page, k - 1 - now);
    const world = touch.down || touch.move || touch.up;
    const [x, y] = await page.evaluate(
      (wx, wy) => UTF8ToString(Module._lodestone_world_to_page(wx, wy)).split(' ').map(Number),
      world[0],
      world[1],
    );
    if (touch.down) {
      await page.touchscreen.touchStart(x, y);
      down = true;
    } else if (touch.move) {
      await page.touchscreen.touchMove(x, y);
    } else if (touch.up && down) {
      await page.touchscreen.touchMove(x, y);
      await page.touchscreen.touchEnd();
      down = false;
    }
  }
  const now = await frames(page);
  if (untilFrame > now) await step(page, untilFrame - now);
}

export function readScript(scene) {
  return JSON.parse(fs.readFileSync(path.join(root, 'content/solutions', `${scene}.json`), 'utf8'));
}
