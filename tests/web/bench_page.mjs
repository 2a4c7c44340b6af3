// Breakout's frame time in the page, for `make bench` (scripts/bench-web.sh): headless Chromium
// plays the demo script on the exported site with the machine's clock alone (?clock=virtual) and
// reports the milliseconds that a frame takes to compute and draw.
//
//   node tests/web/bench_page.mjs SITE_DIR SCRIPT
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [site, script] = process.argv.slice(2);
const puppeteer = (await import(pathToFileURL(path.join(here,
  'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href)).default;
const chromium = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((p) => fs.existsSync(p));

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  const file = url.pathname === '/demo-input.txt' ? script
    : path.join(site, decodeURIComponent(url.pathname));
  if (!fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html?clock=virtual&script=demo-input.txt`);
  await page.waitForFunction(() => window.zorvikPlayer !== undefined);
  await page.evaluate(() => window.zorvikPlayer.ready);
  const frames = 1450;
  const ms = await page.evaluate((n) => {
    const start = performance.now();
    window.zorvikPlayer.runUntilFrame(n);
    return performance.now() - start;
  }, frames);
  console.log(`Breakout in the page (Chromium ${(await browser.version()).split('/')[1]}): ` +
    `${frames} frames of the demo in ${ms.toFixed(0)} ms, ${(ms / frames).toFixed(3)} ms a frame ` +
    `(the device's frame lasts 20 ms)`);
} finally {
  await browser.close();
  server.close();
}
