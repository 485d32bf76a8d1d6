// The other route, measured (not a test): a busy battle frame drawn with
// Canvas 2D calls, as a Canvas 2D backend would draw the game's draw list,
// at the phone's 1215x2160 pixels and at 540x960, in headless Chromium. The
// frame is the one bench_render.cpp draws natively (BM_RenderBattleFrame):
// 300 sprites (turned, mirrored, a fifth of the enemies and a ninth of the
// cells tinted, additive glows, cooldown pies) and 100 texts (half new every
// frame, half outlined). Canvas 2D has no tinted draw: a tinted sprite is
// drawn to a scratch canvas and coloured there first, per draw.
//   node bench/web/canvas2d.mjs
import {fork} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
const {chromium} = await import(join(repo, 'tests', 'web', 'node_modules', 'playwright-core', 'index.mjs'));
const server = fork(join(repo, 'tools', 'web-serve.mjs'), [join(repo, 'content'), '0', '127.0.0.1'], {stdio: 'ignore'});
const port = await new Promise((ok) => server.once('message', (m) => ok(m.port)));
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args});

function page(scale, frames) {
  const sprites = ['battle/background', 'enemies/orc', 'enemies/goblin', 'enemies/skeleton', 'enemies/brute',
                   'attacks/shuriken', 'attacks/dagger', 'attacks/cog', 'ui/square', 'ui/lock', 'ui/star',
                   'ui/heart', 'ui/coin_icon', 'ui/circle', 'ui/glow'];
  return `<canvas id=c></canvas><script>
  const S = ${scale}, names = ${JSON.stringify(sprites)};
  const c = document.getElementById('c'); c.width = Math.round(540 * S); c.height = Math.round(960 * S);
  const ctx = c.getContext('2d', {alpha: false});
  const scratch = document.createElement('canvas'); scratch.width = scratch.height = 256;
  const sctx = scratch.getContext('2d');
  const img = {};
  const fonts = [new FontFace('Dv', 'url(/fonts/DejaVuSans.ttf)'), new FontFace('DvB', 'url(/fonts/DejaVuSans-Bold.ttf)')];
  window.run = async () => {
    for (const f of fonts) document.fonts.add(await f.load());
    await Promise.all(names.map(async (n) => { const i = new Image(); i.src = '/sprites/' + n + '.svg'; await i.decode(); img[n] = i; }));
    // Vector images are rasterised once per drawn size, as our route does;
    // drawn from the SVG itself, Chromium rasterises it again on every draw.
    const cache = new Map();
    const raster = (n, pw, ph) => {
      const key = n + ' ' + pw + 'x' + ph;
      let r = cache.get(key);
      if (!r) {
        r = document.createElement('canvas'); r.width = pw; r.height = ph;
        r.getContext('2d').drawImage(img[n], 0, 0, pw, ph);
        cache.set(key, r);
      }
      return r;
    };
    const sprite = (n, cx, cy, w, h, deg = 0, flip = false, tint = null, add = false, alpha = 1) => {
      ctx.save();
      ctx.translate(cx * S, cy * S); if (deg) ctx.rotate(deg * Math.PI / 180); if (flip) ctx.scale(-1, 1);
      ctx.globalAlpha = alpha; if (add) ctx.globalCompositeOperation = 'lighter';
      const pw = Math.round(w * S), ph = Math.round(h * S);
      const src = raster(n, pw, ph);
      if (tint) {
        sctx.globalCompositeOperation = 'copy'; sctx.drawImage(src, 0, 0);
        sctx.globalCompositeOperation = 'multiply'; sctx.fillStyle = tint; sctx.fillRect(0, 0, pw, ph);
        sctx.globalCompositeOperation = 'destination-in'; sctx.drawImage(src, 0, 0);
        ctx.drawImage(scratch, 0, 0, pw, ph, -pw / 2, -ph / 2, pw, ph);
      } else ctx.drawImage(src, -pw / 2, -ph / 2, pw, ph);
      ctx.restore();
    };
    const draw = (frame) => {
      const t = frame / 60;
      ctx.fillStyle = '#0f1f24'; ctx.fillRect(0, 0, c.width, c.height);
      sprite('battle/background', 270, 480, 540, 960);
      const en = ['enemies/orc', 'enemies/goblin', 'enemies/skeleton', 'enemies/brute'];
      for (let i = 0; i < 40; ++i) {
        const k = ((frame + i) % 12) / 12;
        sprite(en[i % 4], 30 + (i * 53) % 480, 60 + (i * 97) % 500, 64, 64, 6 * Math.sin(t * 9 + i), i % 3 == 0,
               i % 5 == 0 ? 'rgb(255,' + (k * 255 | 0) + ',' + (k * 255 | 0) + ')' : null);
      }
      const sh = ['attacks/shuriken', 'attacks/dagger', 'attacks/cog'];
      for (let i = 0; i < 30; ++i) sprite(sh[i % 3], (i * 71 + frame * 4) % 540, 300 + (i * 37) % 300, 40, 40, t * 700 + i * 23);
      for (let i = 0; i < 60; ++i) sprite('ui/coin_icon', (i * 29 + frame * 3) % 540, 900 - (i * 13 + frame * 5) % 800, 28, 28);
      const ic = ['ui/square', 'ui/lock', 'ui/star', 'ui/heart'];
      for (let i = 0; i < 150; ++i) sprite(ic[i % 4], 40 + (i % 10) * 50, 560 + ((i / 10) | 0) * 24, 44, 44, 0, false, i % 9 == 0 ? 'rgb(153,153,153)' : null);
      for (let i = 0; i < 10; ++i) {  // cooldown pies: a clip per pie
        const a = ((t * 0.5 + i * 0.1) % 1) * 2 * Math.PI, x = (50 + i * 50) * S, y = 940 * S;
        ctx.save(); ctx.beginPath(); ctx.moveTo(x, y); ctx.arc(x, y, 30 * S, Math.PI / 2, Math.PI / 2 + a); ctx.closePath(); ctx.clip();
        sprite('ui/circle', 50 + i * 50, 940, 40, 40); ctx.restore();
      }
      for (let i = 0; i < 9; ++i) sprite('ui/glow', 60 + i * 50, 200 + (i * 41) % 300, 80, 80, 0, false, null, true, 0.7);
      ctx.textAlign = 'center'; ctx.textBaseline = 'middle'; ctx.lineJoin = 'round';
      for (let i = 0; i < 100; ++i) {
        const size = (18 + (i % 3) * 4) * S;
        ctx.font = size + 'px ' + (i % 4 == 0 ? 'DvB' : 'Dv');
        const text = i % 2 ? String(frame * 3 + i) : 'Wave ' + (i % 10 + 1) + '/10';
        const x = ((i % 5) * 108 + 54) * S, y = (((i / 5) | 0) * 48 + 20) * S;
        ctx.globalAlpha = i % 4 == 1 ? 1 - (frame % 30) / 30 : 1;
        if (i % 2) { ctx.lineWidth = 4 * S; ctx.strokeStyle = '#000'; ctx.strokeText(text, x, y); }
        ctx.fillStyle = '#fff'; ctx.fillText(text, x, y);
        ctx.globalAlpha = 1;
      }
      ctx.getImageData(0, 0, 1, 1);  // waits until the frame is drawn
    };
    for (let f = 0; f < 20; ++f) draw(f);
    const ms = [];
    for (let f = 0; f < ${frames}; ++f) { const t0 = performance.now(); draw(f); ms.push(performance.now() - t0); }
    // Our route's last step beside it: one frame of pixels put on the canvas.
    const buf = new ImageData(c.width, c.height), put = [];
    for (let f = 0; f < 60; ++f) { const t0 = performance.now(); ctx.putImageData(buf, 0, 0); ctx.getImageData(0, 0, 1, 1); put.push(performance.now() - t0); }
    return {ms, put};
  };
  </script>`;
}

const stats = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return `mean ${(s.reduce((x, y) => x + y, 0) / s.length).toFixed(2)} ms, median ${s[s.length >> 1].toFixed(2)}, p95 ${s[Math.floor(s.length * 0.95)].toFixed(2)}`;
};
try {
  for (const scale of [2.25, 1]) {
    const ctx = await browser.newContext({viewport: {width: 540, height: 960}});
    const p = await ctx.newPage();
    await p.goto(`http://127.0.0.1:${port}/fonts/LICENSE-DejaVu.txt`);  // same origin for the sprites and fonts
    await p.setContent(page(scale, 200));
    const {ms, put} = await p.evaluate(() => window.run());
    console.log(`Canvas 2D battle frame at ${Math.round(540 * scale)}x${Math.round(960 * scale)}: ${stats(ms)}; putImageData of a whole frame: ${stats(put)}`);
    await ctx.close();
  }
} finally {
  await browser.close();
  server.kill();
}
