// The browser build's figures: the download (wasm + data + js), the time from page load to
// the first frame, and the work per frame for a typical level and the busiest shipped level,
// each against the native window's work per frame for the same scene and number of frames.
//
//   node bench/web/web_bench.mjs      (after scripts/build-web.sh, scripts/test-web.sh and the default build)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import * as web from '../../tests/web/browser.mjs';

const FRAMES = 450;
// A typical level, and the shipped level with the most going on.
const SCENES = ['Lvl1', 'Lvl8'];
const native = path.join(web.root, 'build/default/app/lodestone');

const bytes = (f) => fs.statSync(path.join(web.pageDir, f)).size;
const mb = (n) => (n / 1e6).toFixed(2);
const files = ['index.wasm', 'index.data', 'index.js', 'index.html'];
const total = files.reduce((sum, f) => sum + bytes(f), 0);
console.log(`download: ${files.map((f) => `${f} ${mb(bytes(f))} MB`).join(', ')}; total ${mb(total)} MB`);


const s = await web.start();
try {
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const page = await web.openPage(s.browser, s.base);
    await web.load(page, s.base, '?scene=Lvl1');
    loads.push(await page.evaluate(() => lodestone.times.firstFrame));
    await page.close();
  }
  loads.sort((a, b) => a - b);
  console.log(`page load to first frame: median ${loads[2].toFixed(0)} ms (of ${loads.map((t) => t.toFixed(0)).join(', ')})`);

  for (const scene of SCENES) {
    const page = await web.openPage(s.browser, s.base);
    await web.load(page, s.base, `?scene=${scene}&step`);
    await web.step(page, FRAMES - 1);
    const webMs = await page.evaluate(() => Module._lodestone_work_ms());
    await page.close();
    let nativeMs = NaN;
    try {
      const run = spawnSync('xvfb-run', ['-a', native, '--scene', scene, '--frames', String(FRAMES)], {
        encoding: 'utf8',
        env: { ...process.env, LODESTONE_DATA_DIR: fs.mkdtempSync('/tmp/lodestone-bench-') },
      });
      const m = /([0-9.]+) ms of work per frame/.exec(run.stderr);
      if (m) nativeMs = Number(m[1]);
    } catch {
      // no virtual display: the native figure is left out
    }
    console.log(`${scene}: web ${webMs.toFixed(2)} ms of work per frame, native ${nativeMs.toFixed(2)} ms, ` +
      `ratio ${(webMs / nativeMs).toFixed(2)} (${FRAMES} frames)`);
  }
} finally {
  await web.stop(s);
}
