// The page in a real browser: headless Chromium (WebGL 2 through SwiftShader) plays the web build
// served on 127.0.0.1, driven over the DevTools protocol, against the desktop build of the same game.
//   1. A save made by the desktop program (day 7, 250 coins) is put into the browser's storage, as a
//      player who had it would; the page must open the shop on it (its log line "shop: day 7,
//      coins 250", read from the trace the page exposes).
//   2. The shop's picture, where the start button is, matches the button's colour and the desktop
//      window's picture of the same moment (the desktop program, at the same 720x1280 pixels, says
//      where the button and the level's work surface are: its script's `press` lines).
//   3. A finger taps the start button at its screen point (CSS pixels at a device pixel ratio of 2):
//      the level scene loads, and its picture where the work surface is matches the desktop's.
//      (The cloth play is not built yet, so the level's load is checked instead of a roll spread.)
//   4. Hidden, the page runs no frames; shown, it goes on.
//   5. A launch with ?start-level=9 saves the level counter; after a reload and after a restart of
//      the browser on the same profile the shop opens on day 10 with the 250 coins, the mouse starts
//      level 10, and the analytics line of the first session's level start is still kept.
// It prints the figures it saw (first frame after navigation, cold and warm; frame CPU time in the
// level). Usage: node --experimental-websocket page_test.mjs PAGE_FOLDER DESKTOP_PROGRAM
// Exit 0 passed, 1 failed, 77 skipped (no web build or no browser; the reason is printed).
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { newProfile, startBrowser, startServer, until } from './browser.mjs';
import { decodePng } from './png.mjs';

const [pageFolder, desktopProgram] = process.argv.slice(2).map((path) => path && resolve(path));
const kWidth = 720, kHeight = 1280, kRatio = 2;  // buffer pixels, and the page's device pixel ratio
// UIPrefabs/BeginPanel.json: StartBtn's face (Sprites/UI/ButtonGreen, #1A6D36 as drawn, untinted), seen
// kFaceOffset buffer pixels left of the button's centre: on the face, clear of the caption's letters.
const kStartButton = [0x1a, 0x6d, 0x36];
const kFaceOffset = 150;
const kMagenta = [255, 0, 255];                  // the renderer's stand-in for a refused shader

function skip(rWhy) {
  console.log(`web page test skipped: ${rWhy}`);
  process.exit(77);
}
if (!pageFolder || !desktopProgram) {
  console.error('usage: page_test.mjs PAGE_FOLDER DESKTOP_PROGRAM');
  process.exit(2);
}
for (const file of ['index.html', 'tailor.js', 'tailor.wasm', 'tailor.data']) {
  if (!existsSync(join(pageFolder, file))) skip(`no web build (${join(pageFolder, file)} is missing; scripts/web builds it)`);
}
if (spawnSync('chromium', ['--version']).status !== 0) skip('no chromium (scripts/setup --web installs it)');
if (!existsSync(desktopProgram)) skip(`no desktop program at ${desktopProgram} to compare with`);
if (spawnSync('xvfb-run', ['--help']).error) skip('no xvfb-run for the desktop reference pictures');

const work = mkdtempSync(join(tmpdir(), 'tailor-web-test-'));
let failures = 0;
function check(rWhat, rOk, rDetail = '') {
  console.log(`${rOk ? 'ok  ' : 'FAIL'} ${rWhat}${rDetail ? ` (${rDetail})` : ''}`);
  if (!rOk) failures += 1;
}
const near = (rA, rB, rTolerance) => rA.every((value, i) => Math.abs(value - rB[i]) <= rTolerance);
const text = (rRgb) => `rgb(${rRgb.join(', ')})`;

function run(rWhat, rCommand, rArgs) {
  const result = spawnSync(rCommand, rArgs, { encoding: 'utf8', timeout: 60000 });
  if (result.status !== 0) throw new Error(`${rWhat} failed (${result.status}): ${result.stderr || result.error}`);
  return result;
}

// --- the desktop program: a save, and the reference run ---
const desktopSave = join(work, 'desktop-save');
run('the desktop save', desktopProgram, ['--headless', '--data-dir', desktopSave, '--start-level', '6', '--seed', '7']);
run('250 coins in the desktop save', '/usr/bin/python3', ['-c',
  'import sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\n' +
  'db.execute("INSERT INTO prefs(key, value) VALUES(\'PlayerMoney\', 250) ON CONFLICT(key) DO UPDATE SET value = 250")\n' +
  'db.commit()\ndb.close()', join(desktopSave, 'prefs.sqlite3')]);
const saveBytes = readFileSync(join(desktopSave, 'prefs.sqlite3'));

const referenceSave = join(work, 'reference-save');
mkdirSync(referenceSave);
copyFileSync(join(desktopSave, 'prefs.sqlite3'), join(referenceSave, 'prefs.sqlite3'));
const script = join(work, 'reference.txt');
writeFileSync(script, [
  'wait-until scene_loaded scene=HomeScene timeout 10', 'wait 0.5', `screenshot ${join(work, 'desktop-shop.png')}`,
  'press-ui BeginPanel/StartPanel/StartBtn', 'wait-until scene_loaded scene=7 timeout 10', 'wait 1',
  `screenshot ${join(work, 'desktop-level.png')}`, 'press-object Level7/Paper', 'quit', ''].join('\n'));
const referenceTrace = join(work, 'reference.jsonl');
run('the desktop reference run', 'xvfb-run', ['-a', '-s', '-screen 0 1280x1400x24', desktopProgram, '--size', `${kWidth}x${kHeight}`,
  '--seed', '7', '--data-dir', referenceSave, '--trace', referenceTrace, '--script', script]);
const presses = readFileSync(referenceTrace, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
  .filter((line) => line.event === 'press');
if (presses.length !== 2) throw new Error(`the desktop reference run pressed ${presses.length} points, not 2`);
const [startButton, workSurface] = presses.map((line) => [line.x, line.y]);
const desktopShop = decodePng(readFileSync(join(work, 'desktop-shop.png')), 'desktop-shop.png');
const desktopLevel = decodePng(readFileSync(join(work, 'desktop-level.png')), 'desktop-level.png');

// --- the page ---
const server = await startServer(pageFolder);
const profile = newProfile();
let browser = null;
const figures = {};

async function openBrowser() {
  browser = await startBrowser(profile);
  const session = browser.session;
  await session.send('Emulation.setDeviceMetricsOverride',
                     { width: kWidth / kRatio, height: kHeight / kRatio, deviceScaleFactor: kRatio, mobile: true });
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return session;
}

const traceLines = (rSession) => rSession.evaluate('Module.tailorPage.trace.map((entry) => entry.line)')
  .then((lines) => lines.map((line) => JSON.parse(line)));
const findTrace = async (rSession, rTest) => (await traceLines(rSession)).find(rTest);

// Navigates and waits for the shop's first frames; the milliseconds from navigation to the first frame.
async function openShop(rSession, rQuery, rWantedLog) {
  await rSession.send('Page.navigate', { url: `${server.origin}/index.html?trace&seed=7${rQuery}` });
  await until('the page\'s first frame', () => rSession.evaluate('!!(window.Module && Module.tailorPage && typeof Module.tailorPage.firstFrameMs === "number")'), 30);
  const shop = await until(`the log line '${rWantedLog}'`, () => findTrace(rSession, (line) => line.event === 'log' && line.message.startsWith('shop:')), 20);
  check(`the shop opens on the save: '${rWantedLog}'`, shop.message === rWantedLog, shop.message);
  const loaded = (await findTrace(rSession, (line) => line.event === 'scene_loaded' && line.scene === 'HomeScene')).frame;
  await until('half a second in the shop', () => rSession.evaluate(`Module.tailorPage.frames > ${loaded + 30}`), 20);
  return rSession.evaluate('Module.tailorPage.firstFrameMs');
}

function frameFigures(rScene, rMilliseconds) {
  const sorted = [...rMilliseconds].sort((a, b) => a - b);
  const mean = sorted.reduce((sum, value) => sum + value, 0) / Math.max(1, sorted.length);
  return { [`${rScene}FrameCpuMeanMs`]: mean, [`${rScene}FrameCpuP90Ms`]: sorted[Math.floor(sorted.length * 0.9)] };
}

async function screenshot(rSession, rName) {
  const shot = await rSession.send('Page.captureScreenshot', { format: 'png' });
  const bytes = Buffer.from(shot.data, 'base64');
  writeFileSync(join(work, rName), bytes);
  return decodePng(bytes, rName);
}

async function waitForCopied(rSession) {
  await until('the save copied to the browser\'s storage', () => rSession.evaluate(
    'Module.tailorPage.save.mode === "kept" && Module.tailorPage.save.copies > 0 && !Module.tailorPage.save.pending'), 10);
}

try {
  let session = await openBrowser();
  // A page of the game's origin that is not the game: the save goes into its storage as IDBFS keeps files.
  await session.send('Page.navigate', { url: `${server.origin}/no-game-here` });
  await until('the empty page', () => session.evaluate('document.readyState === "complete"'), 10);
  await session.evaluate(`new Promise((resolve, reject) => {
    const open = indexedDB.open('/save', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const bytes = Uint8Array.from(atob('${saveBytes.toString('base64')}'), (c) => c.charCodeAt(0));
      const transaction = open.result.transaction('FILE_DATA', 'readwrite');
      const store = transaction.objectStore('FILE_DATA');
      store.put({ timestamp: new Date(), mode: 0o40777 }, '/save');
      store.put({ timestamp: new Date(), mode: 0o100644, contents: bytes }, '/save/prefs.sqlite3');
      transaction.oncomplete = () => { open.result.close(); resolve(true); };
      transaction.onerror = () => reject(transaction.error);
    };
  })`);

  // 1-2: the shop on the desktop save, and its picture.
  figures.firstFrameColdMs = await openShop(session, '', 'shop: day 7, coins 250');
  Object.assign(figures, frameFigures('shop', await session.evaluate('Module.tailorPage.frameCpuMs.slice(-30)')));
  const webShop = await screenshot(session, 'web-shop.png');
  check('the page\'s picture is the buffer\'s size', webShop.width === kWidth && webShop.height === kHeight, `${webShop.width}x${webShop.height}`);
  const face = [startButton[0] - kFaceOffset, startButton[1]];
  const button = webShop.at(...face);
  check('the start button is drawn where the desktop program says it is', near(button, kStartButton, 10), `${text(button)} at ${face}`);
  check('the shop matches the desktop window there', near(button, desktopShop.at(...face), 10), text(desktopShop.at(...face)));

  // 3: a finger on the start button; the level scene loads.
  const [x, y] = startButton.map((value) => value / kRatio);
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const level = await until('the level scene', () => findTrace(session, (line) => line.event === 'scene_loaded' && line.scene === '7'), 15);
  check('the tap on the start button loads the level scene', !!level);
  const started = await until('the level start in the analytics', () => findTrace(session, (line) => line.event === 'analytics'), 5);
  check('the level start is recorded', started.status === 'start' && /7/.test(started.name), `${started.status} ${started.name}`);
  await until('a second in the level', () => session.evaluate(`Module.tailorPage.frames > ${level.frame + 60}`), 20);
  const webLevel = await screenshot(session, 'web-level.png');
  const surface = webLevel.at(...workSurface);
  check('the level\'s work surface matches the desktop window', near(surface, desktopLevel.at(...workSurface), 16),
        `${text(surface)} against ${text(desktopLevel.at(...workSurface))} at ${workSurface}`);
  check('no shader was refused there', !near(surface, kMagenta, 40), text(surface));
  // Frame CPU time in the level over two seconds of frames (the page's clock counts in steps of
  // 0.1 ms, so the mean says more than the median).
  await until('two more seconds in the level', () => session.evaluate(`Module.tailorPage.frames > ${level.frame + 180}`), 30);
  Object.assign(figures, frameFigures('level', await session.evaluate('Module.tailorPage.frameCpuMs.slice(-120)')));
  await waitForCopied(session);

  // 4: hidden, no frames; shown again, frames.
  const setHidden = (rHidden) => session.evaluate(`(() => {
    Object.defineProperty(document, 'hidden', { value: ${rHidden}, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: '${rHidden ? 'hidden' : 'visible'}', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return Module.tailorPage.frames;
  })()`);
  const atHide = await setHidden(true);
  await new Promise((done) => setTimeout(done, 400));
  const whileHidden = await session.evaluate('Module.tailorPage.frames');
  check('a hidden page runs no frames', whileHidden === atHide, `${atHide} then ${whileHidden}`);
  await setHidden(false);
  await until('frames after the page is shown again', () => session.evaluate(`Module.tailorPage.frames > ${whileHidden + 5}`), 10);

  // 5: a write, then a reload and a browser restart.
  await openShop(session, '&start-level=9', 'shop: day 10, coins 250');
  const written = await findTrace(session, (line) => line.event === 'prefs' && line.key === 'GameLevel');
  check('the launch saved the level counter', written && written.value === 9, JSON.stringify(written));
  await waitForCopied(session);
  figures.firstFrameWarmMs = await openShop(session, '', 'shop: day 10, coins 250');
  await browser.stop();
  session = await openBrowser();
  figures.firstFrameAfterRestartMs = await openShop(session, '', 'shop: day 10, coins 250');
  await session.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
  await session.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  const level10 = await until('level 10 after the restart', () => findTrace(session, (line) => line.event === 'scene_loaded' && line.scene === '10'), 15);
  check('the mouse on the start button loads the saved level, 10', !!level10);
  const analytics = await session.evaluate(`new Promise((resolve) => {
    const open = indexedDB.open('/save', 21);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/analytics.jsonl');
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : '');
    };
  })`);
  check('the first session\'s analytics line is kept', /"status":"start".*7/.test(analytics.split('\n')[0] || ''), analytics.split('\n')[0]);
} catch (error) {
  check(`the page test ran to its end: ${error.message}`, false);
} finally {
  if (browser) await browser.stop();
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
}

for (const [name, value] of Object.entries(figures)) console.log(`figure ${name} ${typeof value === 'number' ? value.toFixed(2) : value}`);
if (failures === 0) rmSync(work, { recursive: true, force: true });
else console.log(`pictures and traces kept in ${work}`);
console.log(failures === 0 ? 'web page test passed' : `web page test: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
