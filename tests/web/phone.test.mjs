// The browser build on a phone: Debian's Chromium with a 390x844 portrait
// viewport at device scale 3 and touch. A battle is played by touch from
// the weapon phase to the victory and the lobby; after a reload the lobby
// shows the stored reward, its music starts with the first touch, and the
// settings board's mute and Fullscreen switches work; the console shows no
// error. Needs build-web/ (tools/web.sh).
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
// What the player touches, by the object paths input scripts use: the
// pieces by their origin block (where the piece is) onto named cells, so a
// change of layout moves the taps with it.
const placement = [['Tray 0/Spawn 0', 'Cell 2 0'], ['Tray 1/Spawn 1', 'Cell 0 1'], ['Tray 2/Spawn 2', 'Cell 3 3']];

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

// Where the object at `path` shows (page.js gkFind: frame pixels), once it
// is on screen and has held still for a few frames: boards rise and cards
// deal in.
async function settled(page, path, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let last = null, still = 0;
  for (;;) {
    const now = await page.evaluate((p) => Module.gkFind(p), path);
    const [fw, fh] = await page.evaluate(() => Module.gkFrameSize());
    const shown = now && now.cx >= 0 && now.cy >= 0 && now.cx <= fw && now.cy <= fh;
    // The centre only: a button that pulses never holds its size.
    const same = shown && last && Math.hypot(now.cx - last.cx, now.cy - last.cy) < 0.5;
    still = same ? still + 1 : 0;
    if (still >= 3) return now;
    if (Date.now() > end)
      throw new Error(`${path} ${shown ? 'never held still' : 'is not on screen'}: ${JSON.stringify(now)}`);
    last = now;
    await page.waitForTimeout(80);
  }
}

const panel = (path, shown) => (e) => e.ev === 'panel' && e.path.endsWith(path) && e.shown === shown;

test('a battle and the lobby by touch in a phone browser, progress kept across a reload, music, full screen', async () => {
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

    // Frame pixels to the page's CSS pixels.
    let box, frame;
    const point = ([x, y]) => ({x: box.x + (x / frame[0]) * box.width, y: box.y + (y / frame[1]) * box.height});
    const measure = async () => {
      box = await page.evaluate(() => {
        const r = Module.canvas.getBoundingClientRect();
        return {x: r.left, y: r.top, width: r.width, height: r.height};
      });
      frame = await page.evaluate(() => Module.gkFrameSize());
    };
    const at = async (path) => {
      const o = await settled(page, path);
      await measure();  // full screen may have moved the canvas
      return [o.cx, o.cy];
    };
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
      await measure();
    };

    // The first run: no scene named, the game starts where a new player starts.
    await open('?seed=1&trace=1&mute=1');
    // Portrait, the frame's shape, the full width, crisp: the canvas holds device pixels.
    assert.ok(Math.abs(box.width / box.height - frame[0] / frame[1]) < 0.01 && box.width === 390, JSON.stringify(box));
    const px = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    assert.ok(px[0] >= 2 * 390, 'canvas of ' + px + ' device pixels');
    assert.equal(await page.evaluate(() => document.scrollingElement.scrollHeight <= innerHeight), true);

    // The install icons: each PNG of the manifest and the apple-touch-icon loads at its stated size,
    // opaque (a launcher fills a transparent corner with black).
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const list = manifest.icons.filter((i) => i.type === 'image/png')
                       .map((i) => ({src: new URL(i.src, document.baseURI).href, sizes: i.sizes}));
      const apple = document.querySelector('link[rel=apple-touch-icon]');
      list.push({src: apple.href, sizes: apple.getAttribute('sizes')});
      return Promise.all(list.map(async (i) => {
        const img = new Image();
        img.src = i.src;
        await img.decode();
        const c = new OffscreenCanvas(img.naturalWidth, img.naturalHeight).getContext('2d');
        c.drawImage(img, 0, 0);
        const corner = c.getImageData(0, 0, 1, 1).data[3];
        return {...i, got: img.naturalWidth + 'x' + img.naturalHeight, corner};
      }));
    });
    assert.deepEqual(icons.map((i) => i.sizes).sort(), ['180x180', '192x192', '512x512'], JSON.stringify(icons));
    for (const i of icons) assert.ok(i.got === i.sizes && i.corner === 255, JSON.stringify(i));

    const battle = (e) => e.ev === 'scene' && (e.name === 'Game' || e.name === 'Tutorial');
    await waitFor(page, 'the first battle', battle, 10000);
    for (const [spawn, cell] of placement) {
      const tray = await settled(page, spawn);
      assert.equal(tray.children.length, 1, `one piece in ${spawn}: ${JSON.stringify(tray)}`);
      await drag(await at(`${spawn}/${tray.children[0].name}`), await at(cell));
    }
    // Each piece now hangs from the cell it was dropped on.
    const placed = await settled(page, 'Board/PlacedWeapons');
    for (const [, cell] of placement) {
      const c = await settled(page, cell);
      assert.ok(placed.children.some((p) => Math.hypot(p.cx - c.cx, p.cy - c.cy) < 1),
                `a piece on ${cell}: ${JSON.stringify(placed.children)}`);
    }
    await page.screenshot({path: join(shots, 'weapon-phase.png')});
    await tap(await at('WeaponPanel/FightButton'));
    // Enemies die: their coins are stored as the run's gold.
    await waitFor(page, 'a coin from a dead enemy', (e) => e.ev === 'store' && e.key === 'gold' && e.value > 0,
                  20000);
    await page.screenshot({path: join(shots, 'battle.png')});

    // Two upgrade boards between the three waves: pick the first option, fight on.
    for (let wave = 1; wave <= 2; ++wave) {
      await waitFor(page, `the upgrade board after wave ${wave}`, panel('RoguelikeBoard', true), 40000, wave);
      const option = await at('RoguelikeBoard/Options/Option 0');
      await page.screenshot({path: join(shots, `upgrade-${wave}.png`)});
      await tap(option);
      await waitFor(page, 'the upgrade board to close', panel('RoguelikeBoard', false), 10000, wave + 1);
      await tap(await at('WeaponPanel/FightButton'));
    }
    const end = await waitFor(page, 'the end of the battle',
                              (e) => panel('WinBoard', true)(e) || panel('LoseBoard', true)(e), 60000);
    await settled(page, end.path + '/Panel');
    await page.screenshot({path: join(shots, 'end-board.png')});
    assert.ok(end.path.endsWith('WinBoard'), 'the battle was lost: the placement no longer wins it (see end-board.png)');
    await tap(await at('WinBoard/ContinueButton'));
    await waitFor(page, 'the lobby', (e) => e.ev === 'scene' && e.name === 'Lobby', 10000);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('gridkeep.settings')));
    assert.ok(stored.goldMain && stored.goldMain.type === 'int' && stored.goldMain.value > 0, JSON.stringify(stored));

    // A reload starts the game afresh from what the browser kept; with sound this time.
    await open('?seed=1&scene=Lobby&trace=1');
    await waitFor(page, 'the lobby after the reload', (e) => e.ev === 'scene' && e.name === 'Lobby', 10000);
    const lobbyMusic = (m) => m.voices.find((v) => v.want === 'MusicLobby');
    // The lobby's loop is asked for at once, and waits for a touch.
    const locked = await page.evaluate(() => Module.gkMusicState());
    assert.ok(locked.state === 'locked' && lobbyMusic(locked),
              `before a touch the lobby's loop is asked for and audio is locked: ${JSON.stringify(locked)}`);
    await tap(await at('SettingsGear'));
    await waitFor(page, 'the settings board', panel('SettingsBoard', true), 5000);
    const texts = (await trace(page)).filter((e) => e.ev === 'text').map((e) => e.text);
    const gold = String(stored.goldMain.value);
    assert.ok(texts.includes(gold), `the lobby shows ${gold} gold after the reload: ${texts.join(' | ')}`);

    // The touch started the music: the loop plays at the player's volume (ducked under the
    // board), the mute switch silences it and gives it back.
    const music = async (what, ok) => {
      const end = Date.now() + 5000;
      for (;;) {
        const m = await page.evaluate(() => Module.gkMusicState());
        if (ok(m)) return m;
        if (Date.now() > end) throw new Error(`${what}: ${JSON.stringify(m)}`);
        await page.waitForTimeout(100);
      }
    };
    const playing = (m) => m.state === 'running' && lobbyMusic(m) && lobbyMusic(m).playing === 'MusicLobby' &&
                           lobbyMusic(m).gain > 0 && m.rms > 0.001;
    // The gain glides (the duck under the board, the fade in after a touch): compare it only
    // once two reads a tenth of a second apart agree.
    const steady = async (what) => {
      let last = null;
      const m = await music(what, (m) => {
        const gain = playing(m) ? lobbyMusic(m).gain : null;
        const still = gain !== null && last !== null && Math.abs(gain - last) < 1e-6;
        last = gain;
        return still;
      });
      return lobbyMusic(m);
    };
    const before = await steady('the lobby music after the first touch');
    await tap(await at('SettingsBoard/Panel/MuteToggle'));
    await music('the music muted', (m) => lobbyMusic(m) && lobbyMusic(m).gain === 0 && m.rms < 1e-4);
    await tap(await at('SettingsBoard/Panel/MuteToggle'));
    const after = await steady('the music back');
    assert.ok(Math.abs(after.gain - before.gain) < 1e-6, `the same music volume: ${before.gain}, ${after.gain}`);

    // The Fullscreen switch takes the page to full screen and back, and shows it.
    const fullscreen = (on) =>
      page.waitForFunction((on) => !!document.fullscreenElement === on, on, {timeout: 5000}).catch(() => {
        throw new Error(`the page did not ${on ? 'enter' : 'leave'} full screen`);
      });
    const knobRight = async () => {
      const t = await settled(page, 'SettingsBoard/Panel/FullscreenToggle');
      return t.children.find((c) => c.name === 'Knob').cx > t.cx;
    };
    assert.equal(await knobRight(), false);
    await tap(await at('SettingsBoard/Panel/FullscreenToggle'));
    await fullscreen(true);
    assert.equal(await knobRight(), true);
    await page.screenshot({path: join(shots, 'settings-fullscreen.png')});
    await tap(await at('SettingsBoard/Panel/FullscreenToggle'));
    await fullscreen(false);
    assert.equal(await knobRight(), false);
    // Left by the browser's own means (a phone's back gesture): the switch follows.
    await tap(await at('SettingsBoard/Panel/FullscreenToggle'));
    await fullscreen(true);
    await page.evaluate(() => document.exitFullscreen());
    await fullscreen(false);
    await page.waitForFunction(() => {
      const t = Module.gkFind('SettingsBoard/Panel/FullscreenToggle');
      return t.children.find((c) => c.name === 'Knob').cx < t.cx;
    }, null, {timeout: 5000}).catch(() => {
      throw new Error('the Fullscreen switch stays on after the page left full screen');
    });
    await tap(await at('SettingsBoard/Panel/DoneButton'));
    await waitFor(page, 'the settings board to close', panel('SettingsBoard', false), 5000, 2);
    await page.screenshot({path: join(shots, 'lobby-after-reload.png')});
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    server.kill();
  }
});
