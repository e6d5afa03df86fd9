// The browser build's numbers beside the native build's, in one run (scripts/web/numbers.sh):
// the download raw and compressed; the time from the start to the first frame and to the main
// scene, over loopback and over a throttled link (9 Mbit/s, 60 ms, Chromium's network emulation),
// each in a fresh profile (no cache, no service worker), the median of RUNS; and the frame rate
// of the bot at 540x960 under SwiftShader with the page's frame report (the frame's work, and on
// sampled frames the work until the GPU process has drawn it), in real time and as a counted run.
//
//   node web_numbers.mjs SITE_DIR [RUNS]
// Prints one JSON object.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, '../../build/web/site'));
const runs = Number(process.argv[3] || 3);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const files = fs.readdirSync(site).filter((f) => !f.endsWith('.gz') && !f.startsWith('_') && fs.statSync(path.join(site, f)).isFile());
const raw = files.reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);
const packed = files.reduce((n, f) => n + fs.statSync(path.join(site, fs.existsSync(path.join(site, f + '.gz')) ? f + '.gz' : f)).size, 0);

const server = spawn('python3', [path.join(here, '../../scripts/web/serve.py'), site, '--port', '0']);
const address = await new Promise((resolve) => server.stdout.on('data', (c) => {
  const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(c.toString()); if (m) resolve(m[0]);
}));
const chromium = process.env.CARVEX_CHROMIUM || execFileSync('which', ['chromium']).toString().trim();
const root = process.getuid && process.getuid() === 0;
const browser = await puppeteer.launch({
  executablePath: chromium, headless: 'new', userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'carvex-numbers-')),
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run', ...(root ? ['--no-sandbox'] : [])],
});

async function startup(throttled) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960 });
  if (throttled) {
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 60,
      downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
  }
  await page.goto(address);
  await page.waitForFunction('window.Module && Module.carvexMainSceneMs', { timeout: 180000, polling: 50 });
  const t = await page.evaluate(() => ({ first: Module.carvexFirstFrameMs, main: Module.carvexMainSceneMs }));
  await context.close();
  return t;
}

const out = { download: { raw, gzip: packed } };
for (const [name, throttled] of [['loopback', false], ['9mbit_60ms', true]]) {
  const samples = [];
  for (let i = 0; i < runs; i++) samples.push(await startup(throttled));
  out[name] = { firstFrameMs: median(samples.map((s) => s.first)), mainSceneMs: median(samples.map((s) => s.main)),
                samples };
}
// As a player gets it (real time: the quality fits the machine) and at full quality as the
// native run draws (a counted run keeps the chosen quality).
for (const [name, args] of [['swiftshader', '--autoplay --levels 1 --seed 7'],
                            ['swiftshaderFull', '--autoplay --frames 1800 --seed 7']]) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 540, height: 960 });
  await page.goto(`${address}?args=${encodeURIComponent(args)}`);
  await page.waitForFunction('window.Module && Module.carvexFinished', { timeout: 600000 });
  out[name] = await page.evaluate(() => Module.carvexFrameTimes);
  out[name].fps = 1000 / out[name].interval;
  await context.close();
}
await browser.close();
server.kill();
console.log(JSON.stringify(out));
