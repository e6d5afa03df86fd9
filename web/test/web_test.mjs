// The browser build played in headless Chromium (software WebGL2), served from loopback:
//   1. the bot plays level 1 to its end through the page; the trace it reports shows the level
//      built, jumps, slices and the win, and a screenshot shows the scene and the HUD;
//   2. the bot goes on into level 2 (progress saved), then a reload of the page opens level 2:
//      saved progress survived in IndexedDB;
//   3. the win form over a level, as a player sees it;
//   4. with a release published beside the page (when the native publish and tablec tools are
//      named by CARVEX_PUBLISH and CARVEX_TABLEC), `--update-url` downloads the changed level
//      table through the browser's fetch and lays out the new level 2; a reload keeps it.
//
//   node web_test.mjs SITE_DIR [SCREENSHOT_DIR]
// Exits 0 when every check holds; prints what failed otherwise.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, '../../build/web/site'));
const shots = process.argv[3] ? path.resolve(process.argv[3]) : null;
const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };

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
  const work = fs.mkdtempSync('/tmp/carvex-web-release-');
  const assets = path.join(work, 'Assets');
  fs.cpSync(path.join(here, '../../Assets'), assets, { recursive: true });
  const table = path.join(assets, 'Project/DataTables/LevelMapInfo');
  const rows = fs.readFileSync(table + '.txt', 'utf8').split('\n')
    .map((line) => (line.startsWith('2\t') ? line.split('\t').map((f, i) => (i === 2 ? '0' : f)).join('\t') : line));
  fs.writeFileSync(table + '.txt', rows.join('\n'));
  execFileSync(tablec, [table + '.txt', table + '.bytes']);
  execFileSync(publish, ['--assets', work, '--out', path.join(site, 'release'), '--version', '3',
                         '--url', `${address}release/`, '--platform', 'Web']);
  fs.rmSync(work, { recursive: true, force: true });
  return true;
}

async function startServer() {
  const server = spawn('python3', [path.join(here, '../../scripts/web/serve.py'), site, '--port', '0']);
  const address = await new Promise((resolve, reject) => {
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(chunk.toString());
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
  return { server, address };
}

// Loads the page with the given game options and collects the trace lines until the run ends.
async function play(browser, address, args, { timeout = 240000, screenshot } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  const trace = [];
  const errors = [];
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('CARVEX_TRACE ')) {
      try { trace.push(JSON.parse(text.slice(13))); } catch { errors.push('bad trace line: ' + text); }
    } else if (m.type() === 'error' && !text.includes('Failed to load resource')) {
      errors.push(text);
    }
  });
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  const started = Date.now();
  await page.goto(`${address}?args=${encodeURIComponent(args)}`);
  await page.waitForFunction('window.Module && Module.carvexStarted', { timeout: 60000 });
  const firstFrame = (Date.now() - started) / 1000;
  await page.waitForFunction('window.Module && Module.carvexFinished', { timeout });
  // The last copy to IndexedDB may still be under way.
  await page.waitForFunction('!Module.carvexSync || !Module.carvexSync.running', { timeout: 10000 });
  const png = screenshot ? await page.screenshot({ path: screenshot }) : await page.screenshot();
  const frameTimes = await page.evaluate('Module.carvexFrameTimes || null');
  await page.close();
  return { trace, errors, png: decodePng(Buffer.from(png)), firstFrame, frameTimes };
}

const kinds = (trace, kind) => trace.filter((t) => t.kind === kind);

const { server, address } = await startServer();
const root = process.getuid && process.getuid() === 0;
const browser = await puppeteer.launch({
  executablePath: findChromium(),
  headless: 'new',
  userDataDir: fs.mkdtempSync('/tmp/carvex-web-profile-'),
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=540,960',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--autoplay-policy=no-user-gesture-required',
         ...(root ? ['--no-sandbox'] : [])],
});
try {
  // 1 and 2: the bot wins level 1 and plays on into level 2.
  const first = await play(browser, address, '--autoplay --levels 2 --seed 7 --trace console',
                           { screenshot: shots && path.join(shots, 'web_autoplay.png') });
  const t = first.trace;
  console.log(`     first frame after ${first.firstFrame.toFixed(1)} s; ${t.length} trace lines`);
  const ft = first.frameTimes;
  if (ft) console.log(`     frame work: ${ft.median.toFixed(2)} ms median, ${ft.p99.toFixed(2)} ms p99, ` +
                      `${ft.max.toFixed(2)} ms slowest, a frame every ${ft.interval.toFixed(2)} ms, over ${ft.frames} frames`);
  check(ft && ft.frames > 100, 'the page reported its frame times');
  check(first.errors.length === 0, `no errors in the page (${first.errors.slice(0, 3).join(' | ')})`);
  check(kinds(t, 'level_built').some((e) => e.level === 1), 'level 1 was built');
  check(kinds(t, 'jump').length >= 3, `the knife jumped (${kinds(t, 'jump').length} jumps)`);
  check(kinds(t, 'slice').length >= 1, `targets were cut (${kinds(t, 'slice').length} slices)`);
  check(kinds(t, 'game_state').some((e) => e.to === 'Win'), 'level 1 was won');
  check(kinds(t, 'level_built').some((e) => e.level === 2), 'level 2 was built after the win');
  // The scene's colours: sky at the top, and something other than sky lower down.
  const img = first.png;
  const [r, g, b] = img.pixel(Math.floor(img.width / 2), 4);
  check(b > r && b > 150, `the sky is blue at the top (${r},${g},${b})`);
  let varied = 0;
  for (let y = Math.floor(img.height * 0.5); y < img.height; y += 16) {
    const p = img.pixel(Math.floor(img.width / 3), y);
    if (Math.abs(p[0] - p[2]) > 40) varied++;
  }
  check(varied > 3, `the lower half shows the tables and the ground (${varied} samples)`);

  // 3: a reload finds the saved progress.
  const second = await play(browser, address, '--frames 240 --trace console',
                            { screenshot: shots && path.join(shots, 'web_level.png') });
  const built = kinds(second.trace, 'level_built').map((e) => e.level);
  check(built.length > 0 && built[0] === 2, `after a reload the saved level 2 is built (${built})`);

  // 4: the win form over the level, as a player sees it once the next buttons are up.
  const win = await play(browser, address, '--preview-level 1 --preview-form Game/WinForm --frames 180 --trace console',
                         { screenshot: shots && path.join(shots, 'web_win.png') });
  check(kinds(win.trace, 'form').some((e) => e.event === 'open' && e.form.includes('Game/WinForm')),
        'the win form opened');
  // The form's white panel covers the middle of the page (sampled beside its buttons).
  const mid = win.png.pixel(Math.floor(win.png.width * 0.15), Math.floor(win.png.height * 0.62));
  check(mid[0] > 200 && mid[1] > 200 && mid[2] > 200, `the win form's panel is in the middle (${mid})`);

  // 4: a resource update through the browser's fetch.
  if (publishRelease(address)) {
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
  } else {
    console.log('     (no publish or tablec tool named by CARVEX_PUBLISH / CARVEX_TABLEC: the update step is skipped)');
  }
} finally {
  fs.rmSync(path.join(site, 'release'), { recursive: true, force: true });
  await browser.close();
  server.kill();
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('every check holds');
