// The web player in a real browser: Debian's Chromium, headless, driven by puppeteer-core over
// pages that `zorvik export-web` wrote and a static server of this test (docs/web.md).
//
//   node tests/web/web_test.mjs ZORVIK RUNTIME_DIR EXAMPLES_DIR SCRATCH_DIR
//
// Exits 77 (ctest: skipped) when the web runtime was not built (no emscripten), Chromium or
// puppeteer-core is missing; 0 when every test passed.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [zorvik, runtime, examples, scratchArg] = process.argv.slice(2);
const kSkip = 77;

function skip(why) {
  console.log('SKIPPED: ' + why);
  process.exit(kSkip);
}

if (!zorvik || !runtime || !examples || !scratchArg) {
  console.error('usage: web_test.mjs ZORVIK RUNTIME_DIR EXAMPLES_DIR SCRATCH_DIR');
  process.exit(2);
}
if (!fs.existsSync(path.join(runtime, 'zorvik.wasm'))) {
  skip('the web runtime was not built (emscripten is missing: make web builds it)');
}
const chromium = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((p) => fs.existsSync(p));
if (!chromium) skip('Chromium is not installed (scripts/install-deps.sh installs it)');
let puppeteer;
try {
  puppeteer = (await import(pathToFileURL(path.join(here, 'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href)).default;
} catch (e) {
  skip('puppeteer-core is not installed in tests/web (scripts/install-deps.sh installs it): ' + e.message);
}

const breakout = path.join(examples, 'breakout');
const haveBreakout = fs.existsSync(path.join(breakout, 'main.zvb'));
const demoScript = path.join(here, '../../examples/breakout/demo-input.txt');
const scratch = path.resolve(scratchArg);
fs.rmSync(scratch, { recursive: true, force: true });
fs.mkdirSync(scratch, { recursive: true });
const sites = path.join(scratch, 'sites');

function run(args) {
  return execFileSync(zorvik, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}
function exportSite(game, name, extra = []) {
  const out = path.join(sites, name);
  run(['export-web', game, '-o', out, '--runtime', runtime, ...extra]);
  return out;
}

// --- a static server over the sites: plain files, no special headers -----------------------

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.txt': 'text/plain' };
let server;
let origin;
function serve() {
  server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const file = path.join(sites, decodeURIComponent(url.pathname));
    if (!file.startsWith(sites) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    origin = 'http://127.0.0.1:' + server.address().port;
    resolve();
  }));
}

let browser;
before(async () => {
  fs.mkdirSync(sites, { recursive: true });
  await serve();
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows'],
    userDataDir: path.join(scratch, 'profile'),
  });
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// A page with its console lines and page errors collected.
async function open(url, viewport = { width: 800, height: 1000 }, beforeLoad = null) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.setViewport(viewport);
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push('pageerror: ' + error.message));
  await page.goto(url, { waitUntil: 'load' });
  return { page, lines };
}

// Waits until the page has printed `wanted` `count` times.
async function waitForLine(lines, wanted, timeout = 20000, count = 1) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (lines.filter((line) => line === wanted).length >= count) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail('no console line "' + wanted + '"; lines: ' + JSON.stringify(lines));
}

async function ready(page) {
  await page.waitForFunction(() => window.zorvikPlayer !== undefined, { timeout: 20000 });
  await page.evaluate(() => window.zorvikPlayer.ready);
}

// The desktop's headless run of the same game and script, stopped at `frames` frames.
function desktopFrame(game, frames, name) {
  const png = path.join(scratch, name);
  run(['run', '--headless', '--settings', path.join(scratch, name + '.db'), '--input', demoScript,
    '--frames', String(frames), '--screenshot', png, game]);
  return fs.readFileSync(png);
}

const kScreens = [[40, 'title'], [300, 'rally'], [1360, 'game-over'], [1450, 'new-best']];

async function expectDesktopFrames(url, tag) {
  const { page, lines } = await open(url);
  await ready(page);
  for (const [frames, name] of kScreens) {
    const shown = await page.evaluate((n) => window.zorvikPlayer.runUntilFrame(n), frames);
    assert.equal(shown, frames, name + ': the page ended early; console: ' + lines.join('\n'));
    const web = Buffer.from(await page.evaluate(() => window.zorvikPlayer.framePng()), 'base64');
    const desktop = desktopFrame(breakout, frames, name + '.png');
    if (!web.equals(desktop)) {
      fs.writeFileSync(path.join(scratch, tag + '-' + name + '.png'), web);
      assert.fail(`${tag}: frame ${frames} (${name}) differs from the desktop's; see ${scratch}`);
    }
  }
  await page.close();
}

test('the exported Breakout shows the desktop headless run\'s frames, byte for byte',
  { skip: !haveBreakout && 'Breakout was not built (no JDK)' }, async () => {
    const site = exportSite(breakout, 'breakout');
    fs.copyFileSync(demoScript, path.join(site, 'demo-input.txt'));
    for (const file of ['index.html', 'zorvik.js', 'zorvik.wasm', 'player.js', 'game/main.zvb']) {
      assert.ok(fs.existsSync(path.join(site, file)), file + ' was not exported');
    }
    await expectDesktopFrames(origin + '/breakout/index.html?clock=virtual&script=demo-input.txt',
      'site');
  });

test('a single-file export plays from the file system',
  { skip: !haveBreakout && 'Breakout was not built (no JDK)' }, async () => {
    const file = path.join(sites, 'single', 'breakout.html');
    run(['export-web', breakout, '-o', file, '--single-file', '--runtime', runtime]);
    assert.deepEqual(fs.readdirSync(path.dirname(file)), ['breakout.html']);
    const { page, lines } = await open(pathToFileURL(file).href + '?clock=virtual');
    await ready(page);
    assert.equal(await page.evaluate(() => window.zorvikPlayer.runUntilFrame(40)), 40,
      lines.join('\n'));
    assert.ok(await page.evaluate(() => window.zorvikPlayer.running()));
    await page.close();
  });

// The probe game prints what reaches it (tests/web/probe/Probe.java).
let probeSite;
function probe() {
  if (!probeSite) {
    const game = path.join(scratch, 'probe-game');
    run(['build', path.join(here, 'probe'), '-o', game]);
    probeSite = exportSite(game, 'probe');
  }
  return origin + '/probe/index.html';
}

// A whole page position (input events are rounded to them) on frame pixel (x, y) at the page's
// scale.
async function pagePoint(page, x, y) {
  return page.evaluate((fx, fy) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const scale = r.width / 240;
    return { x: Math.round(r.left + (fx + 0.4) * scale), y: Math.round(r.top + (fy + 0.4) * scale),
      scale };
  }, x, y);
}

// What the program sees for a stylus on each frame pixel, from the desktop's headless run of the
// probe with a script that touches them one after the other.
function desktopPens(points) {
  const script = path.join(scratch, 'pens.txt');
  const events = points.flatMap(([x, y], i) =>
    [`${2 + 4 * i} stylus down ${x} ${y}`, `${4 + 4 * i} stylus up ${x} ${y}`]);
  fs.writeFileSync(script, '# zorvik input script\nversion 2\n' + events.join('\n') + '\n');
  const out = run(['run', '--headless', '--settings', path.join(scratch, 'pens.db'), '--input',
    script, '--frames', String(4 * points.length + 4), path.join(scratch, 'probe-game')]);
  return out.split('\n').filter((line) => line.startsWith('pen '));
}

test('keys, a gamepad, taps and clicks reach the program, on the pixel under them at two page sizes; ' +
     'settings written in one page load are read in the next', async () => {
  probe();
  const pens = desktopPens([[100, 50], [200, 300], [7, 311]]);
  assert.equal(pens.length, 3, 'the desktop run: ' + pens);
  const { page, lines } = await open(probe(), { width: 800, height: 1000, hasTouch: true },
    // A gamepad of the standard layout, whose buttons the test presses.
    () => {
      const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.testGamepad = pad;
      navigator.getGamepads = () => [pad, null, null, null];
    });
  await ready(page);
  // The program's first line is a message box (ZvISL.message): a dialog in the page, and the
  // program goes on once it is closed.
  await page.waitForSelector('#message:not([hidden])', { timeout: 20000 });
  assert.match(await page.$eval('#message', (e) => e.innerText), /ZvPrint\s+probe ready/);
  await page.click('#message-ok');
  await waitForLine(lines, 'loads 0');

  await page.keyboard.press('ArrowLeft');
  await waitForLine(lines, 'keys 4');
  await page.keyboard.press('z');
  await waitForLine(lines, 'keys 16');
  // The D-pad's right, then the stick to the left (the stick's axis past half way).
  await page.evaluate(() => { window.testGamepad.buttons[15] = { pressed: true, value: 1 }; });
  await waitForLine(lines, 'keys 8');
  await page.evaluate(() => {
    window.testGamepad.buttons[15] = { pressed: false, value: 0 };
    window.testGamepad.axes[0] = -0.9;
  });
  await waitForLine(lines, 'keys 4', 20000, 2);

  // A tap at the first size: 800 x 1000 shows the frame three times as large.
  let point = await pagePoint(page, 100, 50);
  assert.equal(point.scale, 3);
  await page.touchscreen.tap(point.x, point.y);
  await waitForLine(lines, pens[0]);

  // A smaller page: the frame at its own size.
  await page.setViewport({ width: 500, height: 400, hasTouch: true });
  await page.waitForFunction(() =>
    document.getElementById('screen').getBoundingClientRect().width === 240);
  point = await pagePoint(page, 200, 300);
  assert.equal(point.scale, 1);
  await page.touchscreen.tap(point.x, point.y);
  await waitForLine(lines, pens[1]);
  // The mouse is the stylus too.
  point = await pagePoint(page, 7, 311);
  await page.mouse.click(point.x, point.y);
  await waitForLine(lines, pens[2]);

  // The next load reads what this one stored (written as LOADS, read as Loads).
  await page.reload({ waitUntil: 'load' });
  await ready(page);
  await page.waitForSelector('#message:not([hidden])', { timeout: 20000 });
  await page.keyboard.press('Enter');
  await waitForLine(lines, 'loads 1');
  // Kept per game (its folder's name), under the folded key path and name.
  const stored = await page.evaluate(() =>
    Object.keys(localStorage).filter((key) => key.startsWith('zorvik:probe-game:')));
  assert.deepEqual(stored, ['zorvik:probe-game:software\\zorvik\\probe\nloads']);
  await page.close();
});

// A picture whose name is not ASCII loads in the page: named in UTF-8 in the page, fetched by its
// URL-encoded name (the program asks for it in Windows-1252, as on the device). Its right pixel
// is there only when the file loaded: a file that did not is one black pixel.
test('a game with non-ASCII file names plays', async () => {
  const game = path.join(scratch, 'names-game');
  fs.mkdirSync(game, { recursive: true });
  const bmp = Buffer.alloc(62);
  bmp.write('BM', 0, 'latin1');
  for (const [at, value] of [[2, 62], [10, 54], [14, 40], [18, 2], [22, 1]]) bmp.writeUInt32LE(value, at);
  bmp.writeUInt16LE(1, 26);   // planes
  bmp.writeUInt16LE(24, 28);  // bits per pixel
  bmp.fill(255, 54, 60);      // two white pixels, then row padding
  fs.writeFileSync(path.join(game, 'st\u00e4r.bmp'), bmp);
  const source = path.join(scratch, 'names.zasm');
  fs.writeFileSync(source, Buffer.from(`.class Main
.string file "st\u00e4r.bmp"
.method main class=Main id=0 args=0 locals=1
    new native 18
    new native 25
    dup
    invokespecial native 16:0
    astore_0
    aload_0
    ldc file
    invokevirtual native 25:1     ; load the BMP file
    aload_0
    iconst_1
    iconst_0
    invokevirtual native 25:6     ; is (1, 0) on it?
    invokevirtual native 18:2
    return
`, 'latin1'));
  run(['asm', source, '-o', path.join(game, 'main.zvb')]);
  exportSite(game, 'names');
  const { page, lines } = await open(origin + '/names/index.html');
  await waitForLine(lines, '1');
  assert.ok(!lines.some((line) => line.includes('Inaccessible')), JSON.stringify(lines));
  await page.close();
});

test('a broken image ends with the error shown in the page', async () => {
  const game = path.join(scratch, 'broken-game');
  fs.mkdirSync(game, { recursive: true });
  fs.writeFileSync(path.join(game, 'main.zvb'), 'this is no program image');
  exportSite(game, 'broken');
  const { page } = await open(origin + '/broken/index.html');
  await page.waitForSelector('#error:not([hidden])', { timeout: 20000 });
  const text = await page.$eval('#error', (e) => e.innerText);
  assert.match(text, /\S/);
  assert.ok(await page.$eval('#error', (e) => e.getBoundingClientRect().height > 0));
  console.log('the page shows: ' + text.replace(/\s+/g, ' '));
  await page.close();
});
