// The browser build in headless chromium: the first level played through the page's touch
// events and won, the save kept over a reload, the page's picture against the native
// renderer's picture of the same frame, the sounds heard (also where the browser holds them
// until a touch), and the page's answers to a browser without WebGL or storage and to content
// that is not there.
//
//   node tests/web/play_test.mjs        (after scripts/build-web.sh and the default build)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import * as web from './browser.mjs';

const native = path.join(web.root, 'build/default/app/lodestone');
const outDir = path.join(web.root, 'build/web-test');
fs.mkdirSync(outDir, { recursive: true });
const SCENE = 'Lvl1';
const SHOT_FRAME = 40; // the ball on its way, the magnet held
const solution = path.join(web.root, 'content/solutions', `${SCENE}.json`);

// Pixels of a PNG as RGBA, decoded by the page (no image library needed here).
async function pixels(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { w: img.width, h: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png.toString('base64'));
}

// How far apart two pictures are: the mean difference of a channel (0..255) and the share of
// pixels with a channel more than 64 apart.
function difference(a, b) {
  assert.equal(a.w, b.w);
  assert.equal(a.h, b.h);
  let sum = 0;
  let far = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.data[i + c] - b.data[i + c]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 64) ++far;
  }
  const n = a.data.length / 4;
  return { mean: sum / (n * 3), farShare: far / n };
}

const saveFile = (page) => page.evaluate(() => Array.from(FS.readFile('/save/SF_1.df'))).then(Buffer.from);

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('the first level is won by its touch script through the page, and the picture matches', async (s) => {
  const page = await web.openPage(s.browser, s.base);
  assert.deepEqual(await web.load(page, s.base, `?scene=${SCENE}&step`), { ready: true, notices: [] });
  const script = web.readScript(SCENE);
  // The picture first, at a frame in the middle of the play.
  const early = script.touches.filter((t) => web.touchFrame(t.t) <= SHOT_FRAME);
  await web.playScript(page, { touches: early }, SHOT_FRAME);
  const shot = await page.screenshot({ type: 'png' });
  fs.writeFileSync(path.join(outDir, 'page.png'), shot);
  const nativePng = path.join(outDir, 'native.png');
  execFileSync(native, ['--headless', '--scene', SCENE, '--frames', String(SHOT_FRAME), '--touches', solution,
    '--size', '450x800', '--screenshot', nativePng]);
  const diff = difference(await pixels(page, shot), await pixels(page, fs.readFileSync(nativePng)));
  console.log(`  picture at frame ${SHOT_FRAME}: mean difference ${diff.mean.toFixed(2)}/255, ` +
    `${(diff.farShare * 100).toFixed(2)}% of pixels far apart`);
  assert.ok(diff.mean < 4 && diff.farShare < 0.01, `the page's picture is not the native one: ${JSON.stringify(diff)}`);

  // Then the rest of the script, and on for a second.
  const rest = script.touches.filter((t) => web.touchFrame(t.t) > SHOT_FRAME);
  const last = Math.max(...script.touches.map((t) => web.touchFrame(t.t))) + 45;
  await web.playScript(page, { touches: rest }, last);
  const end = await web.outcome(page);
  assert.equal(end.state, 'won', JSON.stringify(end));
  const line = execFileSync(native, ['--headless', '--scene', SCENE, '--frames', String(last), '--touches', solution],
    { encoding: 'utf8' }).split('\n')[0];
  const nativeEnd = JSON.parse(line);
  assert.deepEqual([end.stars, end.ball, end.magnet], [nativeEnd.stars, nativeEnd.ball, nativeEnd.magnet]);

  // Leaving saves the won level into the browser's storage, and it is still there after a reload.
  await page.evaluate(() => Module._lodestone_leave());
  await page.waitForFunction(() => lodestone.saves > 0, { timeout: 10000 });
  const before = await saveFile(page);
  assert.deepEqual(await web.load(page, s.base, `?scene=${SCENE}&step`), { ready: true, notices: [] });
  const after = await saveFile(page);
  // The desktop's save tool reads the page's file (the same format and cipher); the game read it
  // at the reload, counted one more launch and saved again, and Lvl1 is still passed.
  const show = (bytes, name) => {
    const file = path.join(outDir, name);
    fs.writeFileSync(file, bytes);
    return JSON.parse(execFileSync(native, ['save', 'show', file], { encoding: 'utf8' }));
  };
  const [was, is] = [show(before, 'before.df'), show(after, 'after.df')];
  const record = (r) => r.record || r;
  assert.equal(record(was).MaxLevelPassed, '1');
  assert.equal(record(is).MaxLevelPassed, '1');
  assert.equal(record(is).GameLaunchCount, record(was).GameLaunchCount + 1);
  await page.close();
});

test('without WebGL the software renderer draws the game', async (s) => {
  const page = await web.openPage(s.browser, s.base, {
    beforeLoad: () => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : real.call(this, kind, ...rest);
      };
    },
  });
  assert.deepEqual(await web.load(page, s.base, `?scene=${SCENE}&step`), { ready: true, notices: [] });
  await web.step(page, 20);
  assert.equal(await page.evaluate(() => UTF8ToString(Module._lodestone_renderer())), 'software');
  const shot = await pixels(page, await page.screenshot({ type: 'png' }));
  const colours = new Set();
  for (let i = 0; i < shot.data.length; i += 4 * 97) colours.add(shot.data.slice(i, i + 3).join());
  assert.ok(colours.size > 5, 'the canvas is blank');
  await page.close();
});

test('without storage the game plays and says once that progress cannot be kept', async (s) => {
  const page = await web.openPage(s.browser, s.base, {
    beforeLoad: () => Object.defineProperty(window, 'indexedDB', { get: () => undefined }),
  });
  assert.equal((await web.load(page, s.base, `?scene=${SCENE}&step`)).ready, true);
  await web.playScript(page, web.readScript(SCENE), 200);
  assert.equal((await web.outcome(page)).state, 'won');
  await page.evaluate(() => Module._lodestone_leave()); // a save, which cannot be kept
  const notices = await page.evaluate(() => lodestone.notices);
  assert.equal(notices.length, 1, JSON.stringify(notices));
  assert.match(notices[0], /progress/);
  await page.close();
});

test('content that is not there: one message on the page', async (s) => {
  for (const [label, query, missing] of [
    ['a scene', '?scene=NoSuchLevel', null],
    ['the packed content', '', /index\.data$/],
  ]) {
    const page = await web.openPage(s.browser, s.base);
    if (missing) {
      // The file is simply not on the server.
      page.removeAllListeners('request');
      page.on('request', (req) => {
        if (missing.test(req.url())) req.respond({ status: 404, body: 'not found' });
        else if (req.url().startsWith(s.base)) req.continue();
        else req.abort('blockedbyclient');
      });
    }
    const loaded = await web.load(page, s.base, query);
    assert.equal(loaded.ready, false, label);
    assert.equal(loaded.notices.length, 1, `${label}: ${JSON.stringify(loaded.notices)}`);
    assert.match(loaded.notices[0], /cannot start/, label);
    assert.ok(await page.$eval('#notice', (e) => e.offsetHeight > 0), `${label}: the message is not shown`);
    await page.close();
  }
});

test('the page going out of sight pauses the game, and coming back resumes it', async (s) => {
  const page = await web.openPage(s.browser, s.base);
  assert.equal((await web.load(page, s.base, '?scene=Lvl1')).ready, true);
  const paused = () => page.evaluate(() => Module._lodestone_paused());
  assert.equal(await paused(), 0);
  const other = await s.browser.newPage(); // in front: the game's page is hidden
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden && Module._lodestone_paused() === 1, { timeout: 10000 });
  await other.close();
  await page.bringToFront();
  await page.waitForFunction(() => !document.hidden && Module._lodestone_paused() === 0, { timeout: 10000 });
  await page.close();
});

test('the page plays the sounds, waiting for the first touch where the browser holds them', async (s) => {
  for (const held of [false, true]) {
    const page = await web.openPage(s.browser, s.base, {
      // A browser that keeps a page quiet until it is touched: its audio starts suspended.
      beforeLoad: held
        ? () => {
            const Real = window.AudioContext;
            window.AudioContext = class extends Real {
              constructor(...args) {
                super(...args);
                this.suspend();
              }
            };
          }
        : undefined,
    });
    assert.equal((await web.load(page, s.base, '?scene=Lvl1')).ready, true);
    const heard = () => page.waitForFunction(() => {
      const r = JSON.parse(UTF8ToString(Module._lodestone_sound()));
      return r.voices > 0 && r.frames > 0 && r.loudest > 0.01;
    }, { timeout: 15000 });
    if (held) {
      // The game plays on while the sound waits.
      await page.waitForFunction(() => Module._lodestone_frames() > 90, { timeout: 15000 });
      assert.equal((await web.sound(page)).frames, 0, 'the mixer ran before the browser let it');
      await page.touchscreen.tap(20, 20);
    }
    await heard();
    const r = await web.sound(page);
    assert.equal(r.device, 'SDL audio');
    if (!held) console.log(`  sound: ${r.voices} voices, ${r.frames} frames mixed at ${r.rate} Hz, loudest ${r.loudest.toFixed(2)}`);
    await page.close();
  }
});

const session = await web.start();
let failed = 0;
try {
  for (const { name, fn } of tests) {
    try {
      await fn(session);
      console.log(`ok   ${name}`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${name}\n     ${e.stack || e}`);
    }
  }
} finally {
  await web.stop(session);
}
console.log(failed ? `${failed} of ${tests.length} browser tests failed` : `all ${tests.length} browser tests passed`);
process.exit(failed ? 1 : 0);
