// Browser build benchmark (not a test): the wasm's size, the time from
// navigation to the first drawn frame, and a battle's frame time in headless
// Chromium at a phone's 390x844 viewport (device scale 3) and at the 540x960
// logical frame, beside the native program's headless figures.
//   tools/web.sh && tools/web-test.sh   (builds, installs playwright-core)
//   node bench/web/bench.mjs [seconds of battle, default 12]
import {execFileSync, fork} from 'node:child_process';
import {copyFileSync, mkdtempSync, readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
const site = process.env.GRIDKEEP_WEB_DIR || join(repo, 'build-web');
const native = process.env.GRIDKEEP_NATIVE || join(repo, 'build', 'gridkeep');
const seconds = Number(process.argv[2] || 12);
const {chromium} = await import(join(repo, 'tests', 'web', 'node_modules', 'playwright-core', 'index.mjs'));

const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
for (const f of ['gridkeep.wasm', 'gridkeep.js', 'gridkeep.data']) {
  const bytes = readFileSync(join(site, f));
  console.log(`${f}: ${kb(bytes.length)}, gzip -9 ${kb(gzipSync(bytes, {level: 9}).length)}`);
}

copyFileSync(join(repo, 'tests', 'e2e', 'scripts', 'win_level1.jsonl'), join(site, 'bench-script.jsonl'));
const server = fork(join(repo, 'tools', 'web-serve.mjs'), [site, '0', '127.0.0.1'], {stdio: 'ignore'});
const port = await new Promise((ok) => server.once('message', (m) => ok(m.port)));
const url = `http://127.0.0.1:${port}/index.html`;
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args});
const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const stats = (a) => {
  const s = [...a].sort((x, y) => x - y);
  const mean = s.reduce((x, y) => x + y, 0) / s.length;
  return `mean ${mean.toFixed(2)} ms, median ${s[s.length >> 1].toFixed(2)}, p95 ${s[Math.floor(s.length * 0.95)].toFixed(2)} (${s.length} frames)`;
};

try {
  const first = [];
  for (let i = 0; i < 5; ++i) {
    const ctx = await browser.newContext(phone);
    const page = await ctx.newPage();
    await page.goto(url + '?seed=1&scene=Game&mute=1');
    await page.waitForFunction(() => window.Module && Module.gkStats && Module.gkStats.firstFrameMs, null, {timeout: 60000});
    first.push(await page.evaluate(() => Module.gkStats.firstFrameMs));  // ms since navigation started
    await ctx.close();
  }
  console.log(`navigation to first frame (localhost, 5 loads): ${stats(first)}`);

  for (const [name, opts, query] of [
    ['phone 390x844 @3 (frame 1215x2160)', phone, ''],
    ['540x960 (scale 1)', {viewport: {width: 540, height: 960}, deviceScaleFactor: 1}, ''],
  ]) {
    const ctx = await browser.newContext(opts);
    const page = await ctx.newPage();
    await page.goto(url + '?seed=1&scene=Game&mute=1&script=bench-script.jsonl' + query);
    await page.waitForFunction(() => window.Module && Module.gkStats && Module.gkStats.firstFrameMs, null, {timeout: 60000});
    // The script places three pieces and starts the fight after about 2 s.
    await page.waitForTimeout(3000);
    const from = await page.evaluate(() => Module.gkStats.tickMs.length);
    await page.waitForTimeout(seconds * 1000);
    const ticks = await page.evaluate((n) => Module.gkStats.tickMs.slice(n), from);
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    console.log(`battle frame, ${name}, ${size.join('x')}: ${stats(ticks)}`);
    await ctx.close();
  }
} finally {
  await browser.close();
  server.kill();
}

// Native, same battle and seed: headless steps the game without drawing.
try {
  const data = mkdtempSync(join(tmpdir(), 'gk-bench-'));
  const t0 = process.hrtime.bigint();
  execFileSync(native, ['--headless', '--seed', '1', '--scene', 'Game', '--data-dir', data, '--trace', join(data, 't.jsonl'), '--script',
                        join(repo, 'tests', 'e2e', 'scripts', 'win_level1.jsonl')], {stdio: 'ignore'});
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const lines = readFileSync(join(data, 't.jsonl'), 'utf8').trim().split('\n');
  const frames = JSON.parse(lines[lines.length - 1]).f;
  console.log(`native headless, the same battle without drawing: ${(ms / frames).toFixed(3)} ms a frame ` +
              `(${frames} frames, start-up included); its drawing: gridkeep_bench --benchmark_filter=RenderBattleFrame`);
} catch (err) {
  console.log('native headless: not measured (' + err.message.split('\n')[0] + ')');
}
