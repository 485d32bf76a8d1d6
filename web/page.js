// The page around the game: canvas sizing, loading bar, pointer input, Web
// Audio and the sprites decoded before the game starts. The wasm side calls
// the Module.gk* functions (src/platform/backend/web).
'use strict';
(function () {
  const canvas = document.getElementById('game');
  const ctx = canvas.getContext('2d', {alpha: false});
  const loading = document.getElementById('loading');
  const statusText = document.getElementById('status');
  const fill = document.getElementById('fill');
  const params = new URLSearchParams(location.search);
  const started = performance.now();

  // Input events as the engine's InputEvent types: 0 down, 1 up, 2 move, 3 key down, 4 key up, 6 focus lost, 7 focus gained.
  const queue = [];
  let logicalW = 540, logicalH = 960;
  let active = null;  // the one pointer that points

  function progress(done, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, done)) * 100) + '%';
    if (text) statusText.textContent = text;
  }

  function fail(text) {
    loading.classList.add('failed');
    loading.style.display = 'flex';
    statusText.textContent = text;
  }

  function fit() {
    const vw = window.innerWidth, vh = window.innerHeight;
    const s = Math.min(vw / logicalW, vh / logicalH);
    canvas.style.width = Math.floor(logicalW * s) + 'px';
    canvas.style.height = Math.floor(logicalH * s) + 'px';
    return s;
  }
  window.addEventListener('resize', fit);

  function logical(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) / r.width * logicalW, (e.clientY - r.top) / r.height * logicalH];
  }

  // Browsers start audio only from a user gesture. Effects and music have a
  // context each, as they pause apart (a paused context holds its sounds
  // where they are); a clip's buffer is made in the context that plays it.
  const clips = new Map();
  const audio = {effects: null, music: null};
  const paused = {effects: false, music: false};
  // The two music voices of the cross-fade: what the game asked for, and what plays it.
  const voices = [0, 1].map(() => ({id: '', gain: 0, playing: '', source: null, node: null}));
  let musicOut = null, analyser = null;
  function unlockAudio() {
    if (!audio.effects) {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      audio.effects = new AC();
      audio.music = new AC();
      musicOut = audio.music.createGain();
      musicOut.connect(audio.music.destination);
      voices.forEach(applyVoice);
    }
    for (const k of ['effects', 'music'])
      if (!paused[k] && audio[k].state !== 'running') audio[k].resume();
  }
  function bufferOf(c, ctx) {
    if (!c.buffers.has(ctx)) {
      const b = ctx.createBuffer(1, c.pcm.length, c.rate);
      const ch = b.getChannelData(0);
      for (let i = 0; i < c.pcm.length; ++i) ch[i] = c.pcm[i] / 32768;
      c.buffers.set(ctx, b);
    }
    return c.buffers.get(ctx);
  }
  // As the desktop's music channels: a new clip starts the loop from its
  // beginning, the same clip only takes the new gain.
  function applyVoice(v) {
    const ctx = audio.music;
    if (!ctx) return;
    if (v.playing !== v.id) {
      if (v.source) v.source.stop();
      v.source = null;
      v.playing = '';
      const c = clips.get(v.id);
      if (v.id && c) {
        if (!v.node) (v.node = ctx.createGain()).connect(musicOut);
        v.source = ctx.createBufferSource();
        v.source.buffer = bufferOf(c, ctx);
        v.source.loop = true;
        v.source.connect(v.node);
        v.source.start();
        v.playing = v.id;
      }
    }
    if (v.node) v.node.gain.value = v.gain;
  }

  canvas.addEventListener('pointerdown', (e) => {
    unlockAudio();
    if (active !== null) return;
    active = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    queue.push(0, ...logical(e), 0);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId === active || (active === null && e.pointerType === 'mouse')) queue.push(2, ...logical(e), 0);
  });
  const up = (e) => {
    // A touch's activation comes with its release (pointerdown counts only for a mouse).
    unlockAudio();
    if (e.pointerId !== active) return;
    active = null;
    queue.push(1, ...logical(e), 0);
  };
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
  // No page scroll, zoom or long-press menu.
  for (const t of ['touchstart', 'touchmove', 'gesturestart', 'dblclick', 'contextmenu'])
    document.addEventListener(t, (e) => e.preventDefault(), {passive: false});

  const keys = {' ': 1, Escape: 2, Enter: 3, Backspace: 4, ArrowLeft: 13, ArrowRight: 14, ArrowUp: 15, ArrowDown: 16};
  for (const [type, code] of [['keydown', 3], ['keyup', 4]])
    window.addEventListener(type, (e) => {
      if (type === 'keydown') unlockAudio();
      if (e.repeat || !(e.key in keys)) return;
      queue.push(code, 0, 0, keys[e.key]);
    });

  // A phone may close a tab in the background without warning: progress is
  // flushed at once, not on the next frame (there is none while hidden).
  let hidden = false;
  function hide() {
    if (hidden) return;
    hidden = true;
    if (Module.calledRun && Module._gk_page_hidden) Module._gk_page_hidden();
    queue.push(6, 0, 0, 0);
  }
  function show() {
    if (!hidden) return;
    hidden = false;
    queue.push(7, 0, 0, 0);
  }
  document.addEventListener('visibilitychange', () => (document.hidden ? hide() : show()));
  window.addEventListener('pagehide', hide);
  window.addEventListener('pageshow', () => { if (!document.hidden) show(); });

  let fullscreenAsked = null;  // a request on its way: the state it asks for
  const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement;

  // Every sprite, decoded by the browser once, drawn at any size later.
  async function decodeSprites() {
    const FS = Module.FS, files = [];
    (function walk(dir) {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        if (FS.isDir(FS.stat(path).mode)) walk(path);
        else if (/\.(svg|png)$/i.test(name)) files.push(path);
      }
    })('/content/sprites');
    let done = 0;
    await Promise.all(files.map(async (path) => {
      const type = /\.svg$/i.test(path) ? 'image/svg+xml' : 'image/png';
      const url = URL.createObjectURL(new Blob([FS.readFile(path)], {type}));
      const img = new Image();
      img.src = url;
      try {
        await img.decode();
        Module.gkImages.set(path, img);
      } catch (err) {
        console.warn('Cannot decode ' + path);  // the game logs it as missing
      }
      progress(0.8 + 0.2 * (++done / files.length), 'Preparing sprites…');
    }));
  }

  async function args() {
    const a = ['--data-dir', '/data', '--content-dir', '/content'];
    for (const name of ['seed', 'scene', 'log-level'])
      if (params.has(name)) a.push('--' + name, params.get(name));
    if (params.has('mute')) a.push('--mute');
    if (params.has('script')) {
      // The same input scripts as --script on the desktop.
      const r = await fetch(params.get('script'));
      if (!r.ok) throw new Error('cannot load the script ' + params.get('script'));
      Module.FS.writeFile('/script.jsonl', new Uint8Array(await r.arrayBuffer()));
      a.push('--script', '/script.jsonl');
    }
    if (params.has('trace')) a.push('--trace', '/data/trace.jsonl');
    return a;
  }

  window.Module = {
    canvas,
    gkImages: new Map(),
    gkStats: {startMs: started, firstFrameMs: null, frames: 0, tickMs: []},
    print: (t) => console.log(t),
    // The game's log lines name their level first.
    printErr: (t) => (/^error:/.test(t) ? console.error(t) : /^warning:/.test(t) ? console.warn(t) : console.log(t)),
    setStatus: (t) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(t || '');
      if (m) progress(0.8 * (+m[1] / +m[2]), 'Loading…');
    },
    onAbort: (what) => fail('The game stopped: ' + what),
    onRuntimeInitialized: async () => {
      try {
        progress(0.8, 'Preparing sprites…');
        await decodeSprites();
        const a = await args();
        Module.callMain(a);
      } catch (err) {
        console.error(err);
        fail('The game could not start: ' + err.message);
      }
    },
    gkCanvasWant: (w, h, scalePtr) => {
      logicalW = w, logicalH = h;
      const css = fit();
      const max = params.has('maxscale') ? +params.get('maxscale') : 4;
      HEAPF32[scalePtr >> 2] = Math.min(max, css * (window.devicePixelRatio || 1));
      return 0;
    },
    gkPresent: (ptr, w, h) => {
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h), 0, 0);
    },
    gkFirstFrame: () => {
      Module.gkStats.firstFrameMs = performance.now();
      loading.style.display = 'none';
    },
    gkFrame: (ms) => {
      const s = Module.gkStats;
      ++s.frames;
      if (s.tickMs.length < 100000) s.tickMs.push(ms);
    },
    gkDrainInput: (out, max) => {
      const n = Math.min(max, queue.length / 4);
      for (let i = 0; i < n * 4; ++i) HEAPF32[(out >> 2) + i] = queue[i];
      queue.splice(0, n * 4);
      return n;
    },
    gkAudioLoad: (id, pcm, rate) => {
      clips.set(id, {pcm: Int16Array.from(pcm), rate, buffers: new Map()});
      for (const v of voices) if (v.playing === id) v.playing = '#';  // the voice restarts with the new clip
      voices.forEach(applyVoice);
    },
    gkAudioPlay: (id, volume) => {
      const c = clips.get(id), ctx = audio.effects;
      if (!ctx || paused.effects || ctx.state !== 'running' || !c) return;
      const src = ctx.createBufferSource();
      const gain = ctx.createGain();
      gain.gain.value = volume;
      src.buffer = bufferOf(c, ctx);
      src.connect(gain).connect(ctx.destination);
      src.start();
    },
    gkAudioPause: (on) => {
      paused.effects = on;
      if (audio.effects) on ? audio.effects.suspend() : audio.effects.resume();
    },
    gkMusicVoice: (voice, id, gain) => {
      const v = voices[voice];
      if (!v) return;
      v.id = id;
      v.gain = gain;
      applyVoice(v);
    },
    gkMusicPause: (on) => {
      paused.music = on;
      if (audio.music) on ? audio.music.suspend() : audio.music.resume();
    },
    // Full screen through the page. The settings switch asks in the frame
    // right after the tap's release, inside the activation the tap gave
    // (browsers keep it for a second or more). Until the browser answers,
    // the state asked for is the state.
    gkFullscreen: () => (fullscreenAsked !== null ? fullscreenAsked : !!fullscreenElement()),
    gkSetFullscreen: (on) => {
      const page = document.documentElement;
      const enter = page.requestFullscreen || page.webkitRequestFullscreen;
      const leave = document.exitFullscreen || document.webkitExitFullscreen;
      // No full screen for a page here (an iPhone's browser): the switch stays off.
      if (!(document.fullscreenEnabled || document.webkitFullscreenEnabled) || !enter) return false;
      if (on === !!fullscreenElement()) return on;
      fullscreenAsked = on;
      const done = () => (fullscreenAsked = null);
      Promise.resolve(on ? enter.call(page, {navigationUI: 'hide'}) : leave.call(document))
          .then(() => {
            // Held upright in full screen too, where the browser lets a page say so.
            if (on && screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
          })
          .catch((err) => console.warn('Full screen refused: ' + err.message))
          .finally(done);
      return on;
    },
    // Tests: the music as the page plays it, and how loud it comes out (RMS of the last 2048 samples).
    gkMusicState: () => {
      const ctx = audio.music;
      if (ctx && !analyser) {
        analyser = ctx.createAnalyser();
        analyser.fftSize = 2048;
        musicOut.connect(analyser);
      }
      let rms = 0;
      if (analyser) {
        const a = new Float32Array(analyser.fftSize);
        analyser.getFloatTimeDomainData(a);
        rms = Math.sqrt(a.reduce((sum, x) => sum + x * x, 0) / a.length);
      }
      return {state: ctx ? ctx.state : 'locked', voices: voices.map((v) => ({want: v.id, playing: v.playing, gain: v.gain})), rms};
    },
    // Tests: the frame's logical size, the space of gkFind's pixels.
    gkFrameSize: () => [logicalW, logicalH],
    // Tests: where the object at a script path shows, in frame pixels from
    // the top-left ({name, cx, cy, x, y, w, h, children}), or null.
    gkFind: (path) => {
      const json = Module.ccall('gk_find', 'string', ['string'], [path]);
      return json ? JSON.parse(json) : null;
    },
    // Tests: the trace of a run started with ?trace=1.
    gkReadTrace: () => {
      try {
        return Module.FS.readFile('/data/trace.jsonl', {encoding: 'utf8'});
      } catch (err) {
        return '';
      }
    },
  };
  fit();
  window.addEventListener('error', (e) => fail('The game could not start: ' + e.message));
})();
