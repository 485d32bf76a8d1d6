// The browser build on a phone: Debian's Chromium with a 390x844 portrait
// viewport at device scale 3 and touch. A battle is played by touch from
// the weapon phase to the victory and the lobby; after a reload the lobby
// shows the stored reward; the console shows no error. Needs build-web/ (tools/web.sh).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {fork} from 'node:child_process';
import {existsSync, mkdirSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
const site = process.env.GRIDKEEP_WEB_DIR || join(repo, 'build-web');
const shots = process.env.GRIDKEEP_WEB_SHOTS || join(site, 'test-shots');
// Logical frame positions (540 x 960) of what the player touches, with seed 1.
const at = {
  // A finger takes a piece by one of its blocks: the top one, the left one, the only one.
  spawn: [[97, 765], [237, 790], [442, 790]],
  cell: (col, row) => [120 + 75 * col, 428 + 75 * row],
  fight: [445, 897],
  option0: [115, 520],
  continue: [167, 650],
};

async function serve() {
  const server = fork(join(repo, 'tools', 'web-serve.mjs'), [site, '0', '127.0.0.1'], {stdio: 'ignore'});
  const port = await new Promise((ok, fail) => {
    server.once('message', (m) => ok(m.port));
    server.once('exit', (code) => fail(new Error('the server stopped: ' + code)));
  });
  return {server, url: `http://127.0.0.1:${port}/index.html`};
}

// The game's trace of this page load (?trace=1), one event per line.
async function trace(page) {
  const text = await page.evaluate(() => (window.Module && Module.gkReadTrace ? Module.gkReadTrace() : ''));
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}

// The nth event of the trace that matches.
async function waitFor(page, what, match, timeoutMs, nth = 1) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const events = await trace(page);
    const found = events.filter(match);
    if (found.length >= nth) return found[nth - 1];
    if (Date.now() > end)
      throw new Error(`timed out waiting for ${what}; the trace ends with:\n` +
                      events.slice(-8).map((e) => JSON.stringify(e)).join('\n'));
    await page.waitForTimeout(100);
  }
}

const panel = (path, shown) => (e) => e.ev === 'panel' && e.path.endsWith(path) && e.shown === shown;

test('a battle and the lobby by touch in a phone browser, progress kept across a reload', async () => {
  assert.ok(existsSync(join(site, 'gridkeep.wasm')), `no browser build in ${site}: run tools/web.sh`);
  mkdirSync(shots, {recursive: true});
  const {server, url} = await serve();
  // Chromium's sandbox cannot start as root (CI runs as root).
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args});
  try {
    const context = await browser.newContext({
      viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
    });
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(e.message));
    const cdp = await context.newCDPSession(page);

    // Logical frame position to the page's CSS pixels.
    let box;
    const point = ([x, y]) => ({x: box.x + (x / 540) * box.width, y: box.y + (y / 960) * box.height});
    const touch = async (type, p) =>
      cdp.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [{...point(p), id: 1}]});
    const tap = async (p) => {
      await touch('touchStart', p);
      await page.waitForTimeout(60);
      await touch('touchEnd', p);
      await page.waitForTimeout(150);
    };
    const drag = async (from, to) => {
      await touch('touchStart', from);
      for (let i = 1; i <= 12; ++i) {
        await page.waitForTimeout(16);
        await touch('touchMove', [from[0] + ((to[0] - from[0]) * i) / 12, from[1] + ((to[1] - from[1]) * i) / 12]);
      }
      await page.waitForTimeout(50);
      await touch('touchEnd', to);
      await page.waitForTimeout(200);
    };
    const open = async (query) => {
      await page.goto(url + query);
      await page.waitForFunction(() => window.Module && Module.gkStats && Module.gkStats.firstFrameMs, null,
                                 {timeout: 60000});
      box = await page.evaluate(() => {
        const r = Module.canvas.getBoundingClientRect();
        return {x: r.left, y: r.top, width: r.width, height: r.height};
      });
    };

    // The first run: no scene named, the game starts where a new player starts.
    await open('?seed=1&trace=1&mute=1');
    // Portrait, the frame's shape, the full width, crisp: the canvas holds device pixels.
    assert.ok(Math.abs(box.width / box.height - 540 / 960) < 0.01 && box.width === 390, JSON.stringify(box));
    const px = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    assert.ok(px[0] >= 2 * 390, 'canvas of ' + px + ' device pixels');
    assert.equal(await page.evaluate(() => document.scrollingElement.scrollHeight <= innerHeight), true);

    const battle = (e) => e.ev === 'scene' && (e.name === 'Game' || e.name === 'Tutorial');
    await waitFor(page, 'the first battle', battle, 10000);
    await page.waitForTimeout(2000);  // the board rises
    await drag(at.spawn[0], at.cell(2, 0));
    await drag(at.spawn[1], at.cell(0, 1));
    await drag(at.spawn[2], at.cell(3, 3));
    await page.screenshot({path: join(shots, 'weapon-phase.png')});
    await tap(at.fight);
    // Enemies die: their coins are stored as the run's gold.
    await waitFor(page, 'a coin from a dead enemy', (e) => e.ev === 'store' && e.key === 'gold' && e.value > 0,
                  20000);
    await page.screenshot({path: join(shots, 'battle.png')});

    // Two upgrade boards between the three waves: pick the first option, fight on.
    for (let wave = 1; wave <= 2; ++wave) {
      await waitFor(page, `the upgrade board after wave ${wave}`, panel('RoguelikeBoard', true), 40000, wave);
      await page.waitForTimeout(1500);  // the cards deal in
      await page.screenshot({path: join(shots, `upgrade-${wave}.png`)});
      await tap(at.option0);
      await waitFor(page, 'the upgrade board to close', panel('RoguelikeBoard', false), 10000, wave + 1);
      await page.waitForTimeout(1000);  // the grid rises
      await tap(at.fight);
    }
    const end = await waitFor(page, 'the end of the battle',
                              (e) => panel('WinBoard', true)(e) || panel('LoseBoard', true)(e), 60000);
    await page.waitForTimeout(1500);
    await page.screenshot({path: join(shots, 'end-board.png')});
    assert.ok(end.path.endsWith('WinBoard'), 'the battle was lost: the placement no longer wins it (see end-board.png)');
    await tap(at.continue);
    await waitFor(page, 'the lobby', (e) => e.ev === 'scene' && e.name === 'Lobby', 10000);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('gridkeep.settings')));
    assert.ok(stored.goldMain && stored.goldMain.type === 'int' && stored.goldMain.value > 0, JSON.stringify(stored));

    // A reload starts the game afresh from what the browser kept.
    await open('?seed=1&scene=Lobby&trace=1&mute=1');
    await waitFor(page, 'the lobby after the reload', (e) => e.ev === 'scene' && e.name === 'Lobby', 10000);
    await page.waitForTimeout(500);
    const texts = (await trace(page)).filter((e) => e.ev === 'text').map((e) => e.text);
    const gold = String(stored.goldMain.value);
    assert.ok(texts.includes(gold), `the lobby shows ${gold} gold after the reload: ${texts.join(' | ')}`);
    await page.screenshot({path: join(shots, 'lobby-after-reload.png')});
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    server.kill();
  }
});
