// The browser build played in headless Chromium (software WebGL2), served from loopback:
//   1. the bot plays level 1 to its end through the page; the trace shows the level built, jumps,
//      slices and the win, a screenshot shows the scene and the HUD, the first win asked the
//      browser to keep the site's storage; the bot goes on into level 2 (progress saved), and a
//      reload opens level 2;
//   2. the win form over a level, as a player sees it;
//   3. the page fits the window: portrait, a 3x phone, landscape (the game centred, sky beside it),
//      a desktop window, and resizes between them; the console stays quiet (warnings only);
//   4. saved progress: a second tab waits while the first owns the progress and takes over with
//      it when the first closes; the site's storage cleared mid-game is written again (and the
//      page says so when it cannot be); damaged stored copies (empty, garbage, cut short, a bad
//      checksum, an older build's WAL gone bad or missing) are reported on the page, kept aside
//      for a few starts, and a good copy is used wherever there is one;
//   5. errors on the page: bad options, no WebGL2, a stale data file, a failed download with a
//      working retry;
//   6. the site on a plain static host (no isolation headers, no compression), and offline
//      from the service worker's cache after one visit;
//   7. with a release published beside the page (when the native publish and tablec tools are
//      named by CARVEX_PUBLISH and CARVEX_TABLEC), `--update-url` downloads the changed level
//      table through the browser's fetch and lays out the new level 2; a reload keeps it.
//
//   node web_test.mjs SITE_DIR [SCREENSHOT_DIR]
// Exits 0 when every check holds; prints what failed otherwise.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, '../../build/web/site'));
const shots = process.argv[3] ? path.resolve(process.argv[3]) : null;
const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Screenshot options: into SCREENSHOT_DIR when one is given.
const shot = (name) => (shots ? { path: path.join(shots, name) } : {});
const temps = [];
const tempDir = (prefix) => { const d = fs.mkdtempSync(path.join(os.tmpdir(), prefix)); temps.push(d); return d; };

function findChromium() {
  if (process.env.CARVEX_CHROMIUM) return process.env.CARVEX_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CARVEX_CHROMIUM)');
}

// Publishes the page's assets as release 3 into SITE/release, with level 2 on table template 0
// (the fruit table) instead of its own; the binary table is made again by tablec.
function publishRelease(address) {
  const publish = process.env.CARVEX_PUBLISH, tablec = process.env.CARVEX_TABLEC;
  if (!publish || !tablec || !fs.existsSync(publish) || !fs.existsSync(tablec)) return false;
  const work = tempDir('carvex-web-release-');
  const assets = path.join(work, 'Assets');
  fs.cpSync(path.join(here, '../../Assets'), assets, { recursive: true });
  const table = path.join(assets, 'Project/DataTables/LevelMapInfo');
  const rows = fs.readFileSync(table + '.txt', 'utf8').split('\n')
    .map((line) => (line.startsWith('2\t') ? line.split('\t').map((f, i) => (i === 2 ? '0' : f)).join('\t') : line));
  fs.writeFileSync(table + '.txt', rows.join('\n'));
  execFileSync(tablec, [table + '.txt', table + '.bytes']);
  execFileSync(publish, ['--assets', work, '--out', path.join(site, 'release'), '--version', '3',
                         '--url', `${address}release/`, '--platform', 'Web']);
  return true;
}

// Starts a server on a free loopback port: serve.py by default, or any command printing nothing.
async function startServer(dir, command) {
  if (command === 'plain') {
    // A plain static host: Python's own file server, no compression, no extra headers.
    const port = 20000 + Math.floor(Math.random() * 20000);
    const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir],
                         { stdio: 'ignore' });
    for (let i = 0; i < 50; i++) {
      try { await fetch(`http://127.0.0.1:${port}/`); return { server, address: `http://127.0.0.1:${port}/` }; } catch { await sleep(100); }
    }
    throw new Error('the plain server did not start');
  }
  const server = spawn('python3', [path.join(here, '../../scripts/web/serve.py'), dir, '--port', '0']);
  const address = await new Promise((resolve, reject) => {
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(chunk.toString());
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
  return { server, address };
}

// Opens a page and collects its trace lines, errors and other console lines.
// A new tab; Chromium now and then refuses one while a service worker's target comes or goes
// ("Session with given id not found"), so that is tried again.
async function newPage(browser) {
  for (let attempt = 1; ; attempt++) {
    try { return await browser.newPage(); } catch (e) {
      if (attempt >= 3 || !/Session with given id not found/.test(String(e))) throw e;
      await sleep(500);
    }
  }
}
const openPages = new Set();
async function open(browser, url, { width = 540, height = 960, scale = 1, before } = {}) {
  const page = await newPage(browser);
  openPages.add(page);
  page.once('close', () => openPages.delete(page));
  await page.setViewport({ width, height, deviceScaleFactor: scale });
  const seen = { trace: [], errors: [], chatter: [], warnings: [] };
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('CARVEX_TRACE ')) {
      try { seen.trace.push(JSON.parse(text.slice(13))); } catch { seen.errors.push('bad trace line: ' + text); }
    } else if (m.type() === 'error') {
      if (!text.includes('Failed to load resource')) seen.errors.push(text);
    } else if (m.type() === 'warn' || m.type() === 'warning') {
      seen.warnings.push(text);
    } else {
      seen.chatter.push(`${m.type()}: ${text}`);
    }
  });
  page.on('pageerror', (e) => seen.errors.push('page error: ' + e.message));
  if (before) await before(page);
  await page.goto(url);
  return { page, ...seen };
}

const argsUrl = (address, args) => `${address}?args=${encodeURIComponent(args)}`;
const started = (page, timeout = 60000) => page.waitForFunction('window.Module && Module.carvexStarted', { timeout });
const saved = (page) => page.waitForFunction('!window.carvexStore || !carvexStore.saving', { timeout: 10000 });
const kinds = (trace, kind) => trace.filter((t) => t.kind === kind);
const builtLevels = (trace) => kinds(trace, 'level_built').map((e) => e.level);

// Loads the page with the given game options and waits until the run ends.
async function play(browser, address, args, { timeout = 240000, screenshot, ...options } = {}) {
  const t0 = Date.now();
  const p = await open(browser, argsUrl(address, args), options);
  await started(p.page);
  const firstFrame = (Date.now() - t0) / 1000;
  await p.page.waitForFunction('window.Module && Module.carvexFinished', { timeout });
  await saved(p.page);
  const png = await p.page.screenshot(screenshot || {});
  const frameTimes = await p.page.evaluate('Module.carvexFrameTimes || null');
  const persisted = await p.page.evaluate('Module.carvexPersisted');
  await p.page.close();
  return { ...p, png: decodePng(Buffer.from(png)), firstFrame, frameTimes, persisted };
}

// The saved-progress store as the page keeps it, read and written from a page of the same origin
// that is not the game (the manifest: a plain document there).
async function withStore(browser, address, fn, arg) {
  const page = await newPage(browser);
  await page.goto(address + 'manifest.webmanifest');
  const result = await page.evaluate(fn, arg);
  await page.close();
  return result;
}
const storeJs = `
  const openStore = (name = 'carvex', storeName = 'files') => new Promise((resolve, reject) => {
    const r = indexedDB.open(name, 1);
    r.onupgradeneeded = () => r.result.createObjectStore(storeName);
    r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
  const fnv = (b) => { let h = 0x811c9dc5; for (let i = 0; i < b.length; i++) h = Math.imul(h ^ b[i], 0x01000193); return h >>> 0; };
  const tx = (db, mode, storeName = 'files') => db.transaction(storeName, mode).objectStore(storeName);
  const done = (r) => new Promise((resolve, reject) => { r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });`;
const readStore = () => withStore(browserShared, addressShared, new Function(`return (async () => { ${storeJs}
  const db = await openStore(); const os = tx(db, 'readonly');
  const keys = await done(os.getAllKeys()); const values = await done(os.getAll()); db.close();
  return keys.map((k, i) => ({ key: k, aside: !!values[i].aside, starts: values[i].starts, size: (values[i].data || []).length || values[i].data?.byteLength || 0,
                               data: Array.from(values[i].data || []) }));
})()`));
// Replaces the whole store with `records` ({ key, data: [bytes], sum?: number, aside?, starts? }).
const writeStore = (records) => withStore(browserShared, addressShared, new Function('records', `return (async () => { ${storeJs}
  const db = await openStore(); const os = tx(db, 'readwrite'); await done(os.clear());
  for (const r of records) {
    const data = new Uint8Array(r.data);
    os.put(r.aside ? { aside: true, starts: r.starts || 0, data } : { data, size: data.length, sum: r.sum ?? fnv(data) }, r.key);
  }
  await new Promise((resolve) => { os.transaction.oncomplete = resolve; }); db.close();
})()`), records);
// Writes an older build's IDBFS copy (database "/data") and empties the page's own store.
const writeLegacy = (records) => withStore(browserShared, addressShared, new Function('records', `return (async () => { ${storeJs}
  const own = await openStore(); await done(tx(own, 'readwrite').clear()); own.close();
  await new Promise((resolve) => { const r = indexedDB.deleteDatabase('/data'); r.onsuccess = r.onerror = resolve; });
  const db = await new Promise((resolve, reject) => { const r = indexedDB.open('/data', 21);
    r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
  const os = tx(db, 'readwrite', 'FILE_DATA');
  os.put({ timestamp: new Date(), mode: 16877 }, '/data');
  for (const r of records) os.put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(r.data) }, '/data/' + r.key);
  await new Promise((resolve) => { os.transaction.oncomplete = resolve; }); db.close();
})()`), records);

// An older build's settings database in WAL mode with its changes still in the log: the given
// good database turned into WAL mode and written once more without a checkpoint.
function legacyWalCopy(dbBytes) {
  const dir = tempDir('carvex-legacy-');
  fs.writeFileSync(path.join(dir, 'settings.db'), Buffer.from(dbBytes));
  execFileSync('python3', ['-c', `
import shutil, sqlite3, sys
d = sys.argv[1]
c = sqlite3.connect(d + '/settings.db', isolation_level=None)
c.execute('PRAGMA journal_mode=WAL'); c.execute('PRAGMA wal_autocheckpoint=0')
c.execute("INSERT OR REPLACE INTO settings(key, value) VALUES ('web_test', 'in the log')")
shutil.copy(d + '/settings.db', d + '/out.db'); shutil.copy(d + '/settings.db-wal', d + '/out.db-wal')
`, dir]);
  return { db: Array.from(fs.readFileSync(path.join(dir, 'out.db'))), wal: Array.from(fs.readFileSync(path.join(dir, 'out.db-wal'))) };
}

// Colour checks on a screenshot.
const isSky = ([r, g, b]) => b > 150 && g > 150 && b >= r;
const isOrange = ([r, g, b]) => r > 200 && g > 80 && g < 190 && b < 110;

let browserShared, addressShared;
const { server, address } = await startServer(site);
addressShared = address;
const root = process.getuid && process.getuid() === 0;
const profile = tempDir('carvex-web-profile-');
const browser = await puppeteer.launch({
  executablePath: findChromium(),
  headless: 'new',
  userDataDir: profile,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=540,960',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--autoplay-policy=no-user-gesture-required',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
         '--disable-backgrounding-occluded-windows', ...(root ? ['--no-sandbox'] : [])],
});
browserShared = browser;

// CARVEX_WEB_ONLY=<regex> runs only the sections whose names match (while working on one).
const only = process.env.CARVEX_WEB_ONLY ? new RegExp(process.env.CARVEX_WEB_ONLY) : null;
async function section(name, fn) {
  if (only && !only.test(name)) return;
  console.log(`-- ${name}`);
  try { await fn(); } catch (e) { check(false, `${name}: ${e.stack || e}`); }
  // A section that failed half-way leaves no page behind (it would hold the saved data's lock).
  for (const page of [...openPages]) await page.close().catch(() => {});
}

try {
  let goodDb = null;

  await section('the bot plays, progress is kept', async () => {
    const first = await play(browser, address, '--autoplay --levels 2 --seed 7 --trace console',
                             { screenshot: shot('web_autoplay.png') });
    const t = first.trace;
    console.log(`     first frame after ${first.firstFrame.toFixed(1)} s; ${t.length} trace lines`);
    const ft = first.frameTimes;
    if (ft) console.log(`     frame work: ${ft.median.toFixed(2)} ms median, ${ft.p99.toFixed(2)} ms p99, ` +
                        `${ft.max.toFixed(2)} ms slowest; with the GPU process ${ft.withGpu.median.toFixed(2)} ms median ` +
                        `(${ft.withGpu.frames} frames); a frame every ${ft.interval.toFixed(2)} ms, over ${ft.frames} frames`);
    check(ft && ft.frames > 100 && ft.withGpu.frames > 10 && ft.withGpu.median >= ft.median * 0.5,
          'the page reported its frame times, with and without the GPU process');
    check(first.errors.length === 0, `no errors in the page (${first.errors.slice(0, 3).join(' | ')})`);
    check(builtLevels(t).includes(1), 'level 1 was built');
    check(kinds(t, 'jump').length >= 3, `the knife jumped (${kinds(t, 'jump').length} jumps)`);
    check(kinds(t, 'slice').length >= 1, `targets were cut (${kinds(t, 'slice').length} slices)`);
    check(kinds(t, 'game_state').some((e) => e.to === 'Win'), 'level 1 was won');
    check(builtLevels(t).includes(2), 'level 2 was built after the win');
    check(first.persisted !== undefined, `the first win asked to keep the site's storage (granted: ${first.persisted})`);
    const img = first.png;
    const [r, g, b] = img.pixel(Math.floor(img.width / 2), 4);
    check(b > r && b > 150, `the sky is blue at the top (${r},${g},${b})`);
    let varied = 0;
    for (let y = Math.floor(img.height * 0.5); y < img.height; y += 16) {
      const p = img.pixel(Math.floor(img.width / 3), y);
      if (Math.abs(p[0] - p[2]) > 40) varied++;
    }
    check(varied > 3, `the lower half shows the tables and the ground (${varied} samples)`);
    const stored = await readStore();
    const names = stored.map((s) => s.key);
    check(names.includes('settings.db') && !names.some((n) => n.endsWith('-wal') || n.endsWith('-journal')),
          `the progress is stored as one database file, no log beside it (${names.join(' ')})`);
    const db = stored.find((s) => s.key === 'settings.db');
    check(db && db.size <= 64 * 1024, `the stored database is small (${db && db.size} bytes)`);
    goodDb = db && db.data;

    const second = await play(browser, address, '--frames 240 --trace console', { screenshot: shot('web_level.png') });
    const built = builtLevels(second.trace);
    check(built[0] === 2, `after a reload the saved level 2 is built (${built})`);
  });

  await section('the win form', async () => {
    const win = await play(browser, address, '--preview-level 1 --preview-form Game/WinForm --frames 180 --trace console',
                           { screenshot: shot('web_win.png') });
    check(kinds(win.trace, 'form').some((e) => e.event === 'open' && e.form.includes('Game/WinForm')), 'the win form opened');
    // The form's white card over the dimmed level (sampled beside its reward line).
    const card = win.png.pixel(Math.floor(win.png.width * 0.12), Math.floor(win.png.height * 0.42));
    check(card[0] > 200 && card[1] > 200 && card[2] > 200, `the win form's card is up (${card})`);
  });

  await section('the page fits the window', async () => {
    const p = await open(browser, address);
    await started(p.page);
    const sizes = [[540, 960, 1], [390, 844, 3], [844, 390, 1], [1280, 720, 1], [390, 844, 3], [540, 960, 1]];
    for (const [w, h, scale] of sizes) {
      await p.page.setViewport({ width: w, height: h, deviceScaleFactor: scale });
      await sleep(1500);
      const box = await p.page.evaluate(() => {
        const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height };
      });
      const wide = w / h > 9 / 16;
      const expectW = wide ? Math.round(h * 9 / 16) : w;
      check(Math.abs(box.w - expectW) <= 1 && box.h === h && Math.abs(box.x - (w - box.w) / 2) <= 1 && box.y === 0,
            `${w}x${h}: the canvas is ${box.w}x${box.h} at ${box.x},${box.y} (${wide ? 'centred' : 'filling the window'})`);
      check(Math.abs(box.pw - box.w * scale) <= scale && Math.abs(box.ph - box.h * scale) <= scale,
            `${w}x${h}@${scale}x: it draws ${box.pw}x${box.ph} pixels`);
      const img = decodePng(Buffer.from(await p.page.screenshot(shot(`web_${w}x${h}.png`))));
      // The HUD's orange level badge near the top middle of the game: the forms were laid out anew.
      let badge = 0;
      for (let x = Math.floor((box.x + box.w * 0.3) * scale); x < (box.x + box.w * 0.7) * scale; x += 2) {
        for (let y = 0; y < box.h * 0.1 * scale; y += 2) if (isOrange(img.pixel(x, y))) badge++;
      }
      check(badge > 20, `${w}x${h}: the HUD is in view at the top of the game (${badge} badge samples)`);
      if (wide) {
        const side = img.pixel(Math.floor(box.x * scale / 2), Math.floor(h * 0.5 * scale));
        check(isSky(side), `${w}x${h}: the sky goes on beside the game (${side})`);
      }
    }
    const fullscreen = await p.page.evaluate(() => !document.getElementById('fullscreen').classList.contains('hidden'));
    check(fullscreen, 'the full-screen button is offered');
    check(p.chatter.length === 0, `the console carries warnings and errors only (${p.chatter.slice(0, 3).join(' | ')})`);
    check(p.errors.length === 0, `no errors (${p.errors.slice(0, 3).join(' | ')})`);
    await p.page.close();
    const loud = await open(browser, argsUrl(address, '--verbose'));
    await started(loud.page);
    await sleep(1500);
    check(loud.chatter.length > 0, `--verbose shows the information lines (${loud.chatter.length})`);
    await loud.page.close();
  });

  await section('one tab owns the progress', async () => {
    // With Web Locks, and as a page from a plain http:// LAN address sees it: without them (the
    // tabs then ask each other over a BroadcastChannel).
    const noLocks = (page) => page.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });
    });
    for (const [how, before] of [['with Web Locks', undefined], ['without Web Locks', noLocks]]) {
      const a = await open(browser, argsUrl(address, '--trace console'), { before });
      await started(a.page);
      for (let i = 0; i < 300 && !builtLevels(a.trace).length; i++) await sleep(100);
      const b = await open(browser, argsUrl(address, '--trace console'), { before });
      await b.page.waitForFunction('document.body.dataset.waiting === "1"', { timeout: 30000 });
      await sleep(2000);
      const waiting = await b.page.evaluate(() => ({
        started: !!(window.Module && Module.carvexStarted), panel: document.getElementById('panel-title').textContent }));
      check(!waiting.started && waiting.panel === 'Carvex is open in another tab',
            `${how}: a second tab waits and says why ("${waiting.panel}")`);
      if (!before) await b.page.screenshot(shot('web_second_tab.png'));
      await a.page.close({ runBeforeUnload: true });
      await started(b.page, 30000);
      await b.page.waitForFunction('document.body.dataset.waiting === undefined');
      await sleep(1000);
      const saved = builtLevels(a.trace)[0];
      check(saved !== undefined && builtLevels(b.trace)[0] === saved,
            `${how}: when the first closes, the second takes over with the saved level ${saved} (${builtLevels(b.trace)})`);
      await b.page.close();
    }
  });

  await section('storage cleared while the game runs', async () => {
    const p = await open(browser, argsUrl(address, '--trace console'));
    await started(p.page);
    await sleep(1000);
    const savesBefore = await p.page.evaluate('carvexStore.saves');
    const cdp = await p.page.createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: address.replace(/\/$/, ''), storageTypes: 'indexeddb' });
    const rewritten = await p.page.waitForFunction(`carvexStore.saves > ${savesBefore}`, { timeout: 15000 }).then(() => true, () => false);
    check(rewritten, 'after the clearing the page saved again by itself');
    await saved(p.page);
    await p.page.close();
    const stored = await readStore();
    check(stored.some((s) => s.key === 'settings.db'), `the whole state was written again (${stored.map((s) => s.key).join(' ')})`);
    const again = await play(browser, address, '--frames 60 --trace console');
    check(builtLevels(again.trace)[0] === 2, `a reload after the clearing finds level 2 (${builtLevels(again.trace)})`);

    // When the database cannot be opened again, the page says that progress will not be kept.
    const q = await open(browser, argsUrl(address, '--trace console'));
    await started(q.page);
    await q.page.evaluate(() => { indexedDB.open = () => { throw new DOMException('storage is off', 'UnknownError'); }; });
    const cdp2 = await q.page.createCDPSession();
    await cdp2.send('Storage.clearDataForOrigin', { origin: address.replace(/\/$/, ''), storageTypes: 'indexeddb' });
    const told = await q.page.waitForFunction('document.body.dataset.notice === "unsaved"', { timeout: 15000 }).then(() => true, () => false);
    const text = await q.page.evaluate(() => document.getElementById('notice-text').textContent);
    check(told && /will not be kept/.test(text), `when it cannot be written again, the page says so ("${text}")`);
    await q.page.screenshot(shot('web_unsaved.png'));
    await q.page.close();
  });

  await section('damaged saved progress', async () => {
    check(goodDb && goodDb.length > 0, 'a good stored database from the first run');
    if (!goodDb) return;
    const half = goodDb.slice(0, Math.floor(goodDb.length / 2));
    const flipped = goodDb.slice(); flipped[flipped.length - 100] ^= 0xff;
    const garbage = Array.from({ length: 8192 }, (_, i) => (i * 7919) & 0xff);
    const legacy = legacyWalCopy(goodDb);
    const cases = [
      // what is stored                                                         notice     level
      ['an empty file', [{ key: 'settings.db', data: [] }], 'lost', 1],
      ['garbage', [{ key: 'settings.db', data: garbage }], 'lost', 1],
      ['a file cut short, with the copy before it', [{ key: 'settings.db', data: half },
        { key: 'settings.db.previous', data: goodDb }], 'restored', 2],
      ['a bad checksum, with the copy before it', [{ key: 'settings.db', data: flipped, sum: 12345 },
        { key: 'settings.db.previous', data: goodDb }], 'restored', 2],
      ['an older build: its WAL is garbage', { legacy: [{ key: 'settings.db', data: legacy.db },
        { key: 'settings.db-wal', data: garbage }] }, 'damaged', 2],
      ['an older build: its WAL cut short', { legacy: [{ key: 'settings.db', data: legacy.db },
        { key: 'settings.db-wal', data: legacy.wal.slice(0, legacy.wal.length - 100) }] }, 'damaged', 2],
      ['an older build: its WAL deleted', { legacy: [{ key: 'settings.db', data: legacy.db }] }, 'damaged', 2],
      ['an older build, whole', { legacy: [{ key: 'settings.db', data: legacy.db },
        { key: 'settings.db-wal', data: legacy.wal }] }, undefined, 2],
    ];
    for (const [what, records, notice, level] of cases) {
      if (records.legacy) await writeLegacy(records.legacy); else await writeStore(records);
      const run = await play(browser, address, '--frames 90 --trace console');
      const page = run.page;
      void page;
      const built = builtLevels(run.trace);
      const warned = run.warnings.filter((w) => w.startsWith('carvex: ')).join(' | ');
      const kind = notice === undefined ? !warned : warned.length > 0;
      check(kind && built[0] === level, `${what}: ${notice ? 'reported' : 'nothing to report'}, level ${built[0]} (${warned || 'no notice'})`);
      const stored = await readStore();
      if (notice && notice !== 'damaged-none') {
        const aside = stored.filter((s) => s.aside);
        check(aside.length >= 1 && aside.every((s) => s.starts === 0), `${what}: the damaged copy is kept aside (${aside.map((s) => s.key).join(' ')})`);
      }
      const db = stored.find((s) => s.key === 'settings.db');
      check(db && db.data[18] === 1 && !stored.some((s) => s.key.endsWith('-wal')),
            `${what}: afterwards one database file without a log is stored`);
    }
    // The notice as a player sees it.
    await writeStore([{ key: 'settings.db', data: garbage }]);
    const p = await open(browser, address);
    await started(p.page);
    await sleep(1500);
    await p.page.screenshot(shot('web_damaged.png'));
    await p.page.close();
    // A copy kept aside goes after a few starts; one kept for fewer stays, counted.
    await writeStore([{ key: 'settings.db', data: goodDb }, { key: 'settings.db.damaged-1', data: garbage, aside: true, starts: 4 },
                      { key: 'settings.db.damaged-2', data: garbage, aside: true, starts: 1 }]);
    await play(browser, address, '--frames 30');
    const after = await readStore();
    check(!after.some((s) => s.key === 'settings.db.damaged-1') &&
          after.some((s) => s.key === 'settings.db.damaged-2' && s.starts === 2),
          `copies kept aside are counted at each start and removed at the fifth (${after.map((s) => `${s.key}:${s.starts ?? ''}`).join(' ')})`);
  });

  await section('errors on the page', async () => {
    const panel = async (p) => p.page.evaluate(() => ({ kind: document.body.dataset.error,
      title: document.getElementById('panel-title').textContent, detail: document.getElementById('panel-detail').textContent,
      button: document.getElementById('panel-button').classList.contains('hidden') ? '' : document.getElementById('panel-button').textContent }));
    const bad = await open(browser, argsUrl(address, '--levels many'));
    await bad.page.waitForFunction('document.body.dataset.error', { timeout: 60000 });
    const badPanel = await panel(bad);
    check(badPanel.kind === 'args' && /--levels/.test(badPanel.detail) && badPanel.button,
          `bad options: "${badPanel.title}" (${badPanel.detail}) [${badPanel.button}]`);
    await bad.page.screenshot(shot('web_error_args.png'));
    await bad.page.close();
    // The page speaks the game's language: Chinese when asked for (or the browser's first).
    const badZh = await open(browser, argsUrl(address, '--lang zh --levels many'));
    await badZh.page.waitForFunction('document.body.dataset.error', { timeout: 60000 });
    const zhPanel = await panel(badZh);
    check(zhPanel.title === '无法识别这些选项' && zhPanel.button === '不带选项启动', `in Chinese: "${zhPanel.title}" [${zhPanel.button}]`);
    await badZh.page.close();

    const noGl = await open(browser, address, { before: (page) => page.evaluateOnNewDocument(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
    }) });
    await noGl.page.waitForFunction('document.body.dataset.error', { timeout: 30000 });
    const noGlPanel = await panel(noGl);
    check(noGlPanel.kind === 'webgl' && /WebGL 2/.test(await noGl.page.evaluate(() => document.getElementById('panel-text').textContent)),
          `no WebGL2: "${noGlPanel.title}"`);
    await noGl.page.close();

    // A copy of the site with its data file replaced (a half-done redeploy) and one with the
    // wasm missing.
    const broken = tempDir('carvex-web-broken-');
    fs.cpSync(site, broken, { recursive: true });
    const data = fs.readdirSync(broken).find((f) => /^carvex\.[0-9a-f]+\.data$/.test(f));
    const wasm = fs.readdirSync(broken).find((f) => /^carvex\.[0-9a-f]+\.wasm$/.test(f));
    fs.writeFileSync(path.join(broken, data), Buffer.alloc(1000, 7));
    fs.rmSync(path.join(broken, data + '.gz'));
    fs.renameSync(path.join(broken, wasm), path.join(broken, wasm + '.away'));
    fs.rmSync(path.join(broken, wasm + '.gz'));
    const other = await startServer(broken);
    try {
      const missing = await open(browser, other.address);
      await missing.page.waitForFunction('document.body.dataset.error', { timeout: 60000 });
      const missingPanel = await panel(missing);
      check(missingPanel.kind === 'download' && /404/.test(missingPanel.detail) && missingPanel.button,
            `a failed download: "${missingPanel.title}" (${missingPanel.detail}) [${missingPanel.button}]`);
      await missing.page.screenshot(shot('web_error_download.png'));
      fs.renameSync(path.join(broken, wasm + '.away'), path.join(broken, wasm));
      await missing.page.click('#panel-button');
      await missing.page.waitForFunction('document.body.dataset.error', { timeout: 60000 });
      const stalePanel = await panel(missing);
      check(stalePanel.kind === 'stale' && stalePanel.button, `a stale data file: "${stalePanel.title}" (${stalePanel.detail})`);
      fs.cpSync(path.join(site, data), path.join(broken, data));
      await missing.page.click('#panel-button');
      await started(missing.page);
      check(true, 'after the files are right again, the retry starts the game');
      await missing.page.close();
    } finally { other.server.kill(); }
  });

  await section('a plain static host, and offline', async () => {
    const plain = await startServer(site, 'plain');
    try {
      const p = await open(browser, argsUrl(plain.address, '--frames 120 --trace console'));
      await started(p.page);
      await p.page.waitForFunction('Module.carvexFinished', { timeout: 60000 });
      check(builtLevels(p.trace).length > 0 && p.errors.length === 0,
            `the game plays from a plain static host (${p.errors.slice(0, 2).join(' | ')})`);
      await p.page.close();
    } finally { plain.server.kill(); }

    const p = await open(browser, address);
    await started(p.page);
    const cached = await p.page.waitForFunction(async () => {
      const reg = await navigator.serviceWorker.ready;
      if (!reg.active) return false;
      const names = await caches.keys();
      for (const n of names) if ((await (await caches.open(n)).keys()).length >= 4) return true;
      return false;
    }, { timeout: 30000, polling: 500 }).then(() => true, () => false);
    check(cached, 'the service worker cached the game');
    await p.page.setOfflineMode(true);
    await p.page.reload();
    const offline = await started(p.page, 60000).then(() => true, () => false);
    check(offline, 'with the network gone, a reload starts the game from the cache');
    await p.page.setOfflineMode(false);
    await p.page.close();
    const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
    check(manifest.orientation === 'portrait' && manifest.icons.some((i) => i.sizes === '512x512') &&
          manifest.icons.some((i) => i.sizes === '192x192'), 'the manifest: portrait, icons of 192 and 512 pixels');
  });

  await section('resource updates through fetch', async () => {
    if (!publishRelease(address)) {
      console.log('     (no publish or tablec tool named by CARVEX_PUBLISH / CARVEX_TABLEC: skipped)');
      return;
    }
    const args = `--update-url ${address}release/{0}.json --frames 240 --trace console`;
    const updated = await play(browser, address, args);
    const steps = kinds(updated.trace, 'procedure').map((e) => e.name.replace('Kestrel.Procedure.Procedure', ''));
    check(steps.includes('UpdateResources'), `the update was downloaded (${steps.join(' ')})`);
    check(updated.errors.length === 0, `no errors in the updated page (${updated.errors.slice(0, 3).join(' | ')})`);
    const laid = kinds(updated.trace, 'level_built');
    check(laid.length > 0 && laid[0].level === 2 && laid[0].templates[0].includes('Table_Fruit'),
          `level 2 is laid out from the downloaded table (${laid.length ? laid[0].templates[0] : 'none'})`);
    const again = await play(browser, address, args);
    const stepsAgain = kinds(again.trace, 'procedure').map((e) => e.name.replace('Kestrel.Procedure.Procedure', ''));
    const laidAgain = kinds(again.trace, 'level_built');
    check(!stepsAgain.includes('UpdateResources') && laidAgain.length > 0 &&
          laidAgain[0].templates[0].includes('Table_Fruit'),
          `after a reload the downloaded table is kept and nothing is downloaded again (${stepsAgain.join(' ')})`);
  });
} finally {
  fs.rmSync(path.join(site, 'release'), { recursive: true, force: true });
  await browser.close();
  server.kill();
  for (const d of temps) fs.rmSync(d, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('every check holds');
