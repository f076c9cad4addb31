// The page in a real browser: headless Chromium (WebGL 2 through SwiftShader) plays the web build
// served on 127.0.0.1, driven over the DevTools protocol, against the desktop build of the same game.
//   1. A save made by the desktop program (day 7, 250 coins) is put into the browser's storage, as a
//      player who had it would; the page must open the shop on it (its log line "shop: day 7,
//      coins 250", read from the trace the page exposes). Its audio waits for a tap (suspended), the
//      music already set.
//   2. The shop's picture, where the start button is, matches the button's colour and the desktop
//      window's picture of the same moment (the desktop program, at the same 720x1280 pixels, says
//      where the button, the level's work surface and a roll are: its script's `press` lines).
//   3. A finger taps the start button at its screen point (CSS pixels at a device pixel ratio of 2):
//      the audio runs and the button's click is started; the level scene loads, and its picture where
//      the work surface is matches the desktop's. A finger taps a roll: the trace shows it spread and
//      settle with their sounds, the audio starts both cues, and the picture of the spread sheet
//      matches the desktop's after the same tap.
//   4. Hidden, the page runs no frames and its audio is suspended; shown, both go on. The music is
//      still the first start of its loop after the loop's length has played.
//   5. A launch with ?start-level=9 saves the level counter; the Sound switch in the settings turns
//      the sound off at once (nothing leaves the mix); after a reload and after a restart of the browser
//      on the same profile the shop opens on day 10 with the 250 coins and the sound still off, the
//      mouse starts level 10 without a click cue, and the analytics line of the first session's level
//      start is still kept.
// It prints the figures it saw (first frame after navigation, cold and warm; frame CPU time in the
// level, and its World and drawing parts; how long after the game counted a write saved IndexedDB had
// committed it: saveLagLatestMs is the Sound switch's write, made in a quiet shop).
// Usage: node --experimental-websocket page_test.mjs PAGE_FOLDER DESKTOP_PROGRAM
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
// Level 7's waistband: a roll nothing lies on, so the first tap spreads it.
const kRoll = 'Rolls/Waistband';
const kAfterSettle = 0.5;  // seconds from the roll's settling to the picture of it
const kDrawerSeconds = 0.6;  // the settings drawer's opening tween, and a little more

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
  `screenshot ${join(work, 'desktop-level.png')}`, `press-object ${kRoll}`, 'wait-until play_state state=ClothSpread timeout 5',
  'wait-until play_state state=Normal timeout 10', `wait ${kAfterSettle}`, `screenshot ${join(work, 'desktop-spread.png')}`,
  // Last: a tap on the paper focuses the camera on it (the work surface's point is the same before).
  'press-object Level7/Paper', 'quit', ''].join('\n'));
const referenceTrace = join(work, 'reference.jsonl');
run('the desktop reference run', 'xvfb-run', ['-a', '-s', '-screen 0 1280x1400x24', desktopProgram, '--size', `${kWidth}x${kHeight}`,
  '--seed', '7', '--data-dir', referenceSave, '--trace', referenceTrace, '--script', script]);
const presses = readFileSync(referenceTrace, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
  .filter((line) => line.event === 'press');
if (presses.length !== 3) throw new Error(`the desktop reference run pressed ${presses.length} points, not 3`);
const [startButton, roll, workSurface] = presses.map((line) => [line.x, line.y]);
const desktopShop = decodePng(readFileSync(join(work, 'desktop-shop.png')), 'desktop-shop.png');
const desktopLevel = decodePng(readFileSync(join(work, 'desktop-level.png')), 'desktop-level.png');
const desktopSpread = decodePng(readFileSync(join(work, 'desktop-spread.png')), 'desktop-spread.png');

// Where the settings button and its Sound switch are (headless, the same screen size; the drawer is
// open once its tween has run).
const settingsScript = join(work, 'settings.txt');
writeFileSync(settingsScript, ['wait-until scene_loaded scene=HomeScene timeout 10', 'wait 0.5', 'press-ui BeginPanel/SettingBtn',
  `wait ${kDrawerSeconds}`, 'press-ui BeginPanel/SettingBtn/Content/BG/Sound', 'quit', ''].join('\n'));
const settingsTrace = join(work, 'settings.jsonl');
run('the desktop settings run', desktopProgram, ['--headless', '--size', `${kWidth}x${kHeight}`, '--seed', '7',
  '--data-dir', join(work, 'settings-save'), '--trace', settingsTrace, '--script', settingsScript]);
const settingsPresses = readFileSync(settingsTrace, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
  .filter((line) => line.event === 'press').map((line) => [line.x / kRatio, line.y / kRatio]);
if (settingsPresses.length !== 2) throw new Error(`the desktop settings run pressed ${settingsPresses.length} points, not 2`);
const [settingsButton, soundSwitch] = settingsPresses;

// --- the page ---
const server = await startServer(pageFolder);
const profile = newProfile();
let browser = null;
const figures = {};

async function openBrowser() {
  // Autoplay as a player's browser has it: no sound before a tap (headless would allow it).
  browser = await startBrowser(profile, ['--autoplay-policy=user-gesture-required']);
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

// The latest rCount frames' CPU time: mean and 90th percentile of the whole, means of its parts.
async function frameFigures(rSession, rScene, rCount) {
  const costs = await rSession.evaluate(`Module.tailorPage.frameCpuMs.slice(-${rCount})`);
  const parts = await rSession.evaluate(`Module.tailorPage.frameCosts.slice(-${rCount})`);
  const sorted = [...costs].sort((a, b) => a - b);
  const mean = (rValues) => rValues.reduce((sum, value) => sum + value, 0) / Math.max(1, rValues.length);
  return { [`${rScene}FrameCpuMeanMs`]: mean(sorted), [`${rScene}FrameCpuP90Ms`]: sorted[Math.floor(sorted.length * 0.9)],
           [`${rScene}WorldMeanMs`]: mean(parts.map((part) => part.worldMs)), [`${rScene}DrawMeanMs`]: mean(parts.map((part) => part.drawMs)) };
}

async function screenshot(rSession, rName) {
  const shot = await rSession.send('Page.captureScreenshot', { format: 'png' });
  const bytes = Buffer.from(shot.data, 'base64');
  writeFileSync(join(work, rName), bytes);
  return decodePng(bytes, rName);
}

// A tap: a finger down and up at (rX, rY) CSS pixels.
async function tap(rSession, rX, rY) {
  await rSession.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: rX, y: rY, id: 1 }] });
  await rSession.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// What the page's audio reports (web_audio.h), as plain values.
const audio = (rSession) => rSession.evaluate(`(() => {
  const a = Module.tailorPage.audio;
  return { state: a.state, time: a.time, unlocked: a.unlocked, muted: a.muted, effects: a.effects, musicStarts: a.musicStarts,
           music: a.music, musicLoops: a.musicLoops, musicSeconds: a.musicSeconds, musicEnded: a.musicEnded, cues: a.cues };
})()`);
const cueStarted = (rAudio, rKind, rPath) => rAudio.cues.some((cue) => cue.kind === rKind && cue.path === rPath);
// The loudest sample leaving the mix over half a second (the music has quiet moments).
const loudestPeak = (rSession) => rSession.evaluate(`new Promise((resolve) => {
  let loudest = 0;
  let left = 10;
  const look = () => {
    loudest = Math.max(loudest, Module.tailorPage.audio.peak());
    if (--left === 0) resolve(loudest); else setTimeout(look, 50);
  };
  look();
})`);

// Pixels whose colour differs by more than 24 on some channel between two pictures of one size.
function changedPixels(rA, rB) {
  let count = 0;
  for (let py = 0; py < rA.height; ++py) {
    for (let px = 0; px < rA.width; ++px) {
      const a = rA.at(px, py);
      const b = rB.at(px, py);
      if (a.some((value, i) => Math.abs(value - b[i]) > 24)) count += 1;
    }
  }
  return count;
}
function meanDifference(rA, rB) {
  let sum = 0;
  for (let py = 0; py < rA.height; ++py) {
    for (let px = 0; px < rA.width; ++px) {
      const a = rA.at(px, py);
      const b = rB.at(px, py);
      sum += Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);
    }
  }
  return sum / (3 * rA.width * rA.height);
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

  // 1-2: the shop on the desktop save, and its picture; the audio waits for a tap.
  figures.firstFrameColdMs = await openShop(session, '', 'shop: day 7, coins 250');
  Object.assign(figures, await frameFigures(session, 'shop', 30));
  const before = await audio(session);
  check('before any tap the page\'s audio is suspended, the music set to loop',
        before.state === 'suspended' && !before.unlocked && before.music === 'Sounds/Music/Loop' && before.musicLoops,
        JSON.stringify(before));
  const webShop = await screenshot(session, 'web-shop.png');
  check('the page\'s picture is the buffer\'s size', webShop.width === kWidth && webShop.height === kHeight, `${webShop.width}x${webShop.height}`);
  const face = [startButton[0] - kFaceOffset, startButton[1]];
  const button = webShop.at(...face);
  check('the start button is drawn where the desktop program says it is', near(button, kStartButton, 10), `${text(button)} at ${face}`);
  check('the shop matches the desktop window there', near(button, desktopShop.at(...face), 10), text(desktopShop.at(...face)));

  // 3: a finger on the start button: the audio starts with the button's click; the level scene loads.
  const [x, y] = startButton.map((value) => value / kRatio);
  await tap(session, x, y);
  const running = await until('the audio running after the first tap', async () => {
    const now = await audio(session);
    return now.state === 'running' && now.effects > 0 ? now : null;
  }, 10);
  check('the first tap starts the audio and the button\'s click', running.unlocked && cueStarted(running, 'effect', 'Sounds/Button'),
        JSON.stringify(running.cues));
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
  Object.assign(figures, await frameFigures(session, 'level', 120));

  // 3, the roll: a finger on its screen point; it spreads and settles, with its sounds.
  const tracedBefore = (await traceLines(session)).length;
  const effectsBefore = (await audio(session)).cues.length;
  await tap(session, roll[0] / kRatio, roll[1] / kRatio);
  const played = await until('the roll spread and settled', async () => {
    const after = (await traceLines(session)).slice(tracedBefore);
    const settled = after.findIndex((line) => line.event === 'play_state' && line.state === 'Normal');
    return settled >= 0 ? after.slice(0, settled + 1) : null;
  }, 15);
  const story = played.filter((line) => line.event === 'play_state' || (line.event === 'sound' && !line.music))
    .map((line) => (line.event === 'sound' ? `sound ${line.name}` : line.state));
  check('the tap on the roll spreads it and it settles', story.join(', ') === 'ClothSpread, sound Unroll, sound Settle, Normal',
        story.join(', '));
  const spreadAudio = await audio(session);
  const spreadCues = spreadAudio.cues.slice(effectsBefore);
  check('the audio starts the unroll and settle cues', cueStarted({ cues: spreadCues }, 'effect', 'Sounds/Unroll') &&
        cueStarted({ cues: spreadCues }, 'effect', 'Sounds/Settle'), JSON.stringify(spreadCues));
  const settledFrame = played[played.length - 1].frame;
  await until('the sheet lying still', () => session.evaluate(`Module.tailorPage.frames > ${settledFrame + Math.round(kAfterSettle * 60)}`), 10);
  const webSpread = await screenshot(session, 'web-spread.png');
  const changed = changedPixels(webLevel, webSpread);
  const desktopChanged = changedPixels(desktopLevel, desktopSpread);
  check('the spread sheet changes the picture as much as on the desktop',
        changed > 2000 && Math.abs(changed - desktopChanged) < 0.25 * desktopChanged, `${changed} pixels, desktop ${desktopChanged}`);
  const unlike = meanDifference(webSpread, desktopSpread);
  check('the picture of the spread sheet matches the desktop\'s', unlike < 4, `mean difference ${unlike.toFixed(2)} per channel`);
  await waitForCopied(session);

  // 4: hidden, no frames and no sound; shown again, both go on.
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
  check('a hidden page\'s audio is suspended', (await audio(session)).state === 'suspended', (await audio(session)).state);
  await setHidden(false);
  await until('frames after the page is shown again', () => session.evaluate(`Module.tailorPage.frames > ${whileHidden + 5}`), 10);
  await until('the audio running again', async () => (await audio(session)).state === 'running', 5);

  // 4, the music: after its loop's length it is still the first start, still sounding.
  const looped = await until('the music past the end of its loop', async () => {
    const now = await audio(session);
    return now.time > now.musicSeconds + 1 ? now : null;
  }, 40, 250);
  const loudest = await loudestPeak(session);
  check('the music loops: one start, never ended, heard past its length',
        looped.musicStarts === 1 && !looped.musicEnded && loudest > 0.01,
        `${looped.musicStarts} starts at ${looped.time.toFixed(1)} s of a ${looped.musicSeconds} s loop, peak ${loudest.toFixed(3)}`);

  // 5: a write, the sound switched off, then a reload and a browser restart.
  await openShop(session, '&start-level=9', 'shop: day 10, coins 250');
  const written = await findTrace(session, (line) => line.event === 'prefs' && line.key === 'GameLevel');
  check('the launch saved the level counter', written && written.value === 9, JSON.stringify(written));
  await tap(session, ...settingsButton);
  await until('the settings drawer open', () => session.evaluate(`Module.tailorPage.frames > ${(written ? written.frame : 0) + Math.round(kDrawerSeconds * 60) + 40}`), 10);
  await tap(session, ...soundSwitch);
  const soundOff = await until('the sound switched off', () => findTrace(session, (line) => line.event === 'prefs' && line.key === 'SoundIsOn'), 5);
  const muted = await audio(session);
  check('the Sound switch turns the sound off at once', soundOff.value === 0 && muted.muted, JSON.stringify(soundOff));
  // The meter holds the latest 1024 samples (23 ms): what sounded before the switch has left it by now.
  await new Promise((done) => setTimeout(done, 100));
  const silence = await loudestPeak(session);
  check('nothing leaves the mix while the sound is off', silence === 0, `peak ${silence}`);
  await waitForCopied(session);
  Object.assign(figures, await session.evaluate('Module.tailorPage.save.lagFigures()'));
  figures.firstFrameWarmMs = await openShop(session, '', 'shop: day 10, coins 250');
  check('after a reload the sound is still off', (await audio(session)).muted);
  await browser.stop();
  session = await openBrowser();
  figures.firstFrameAfterRestartMs = await openShop(session, '', 'shop: day 10, coins 250');
  await session.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
  await session.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  const level10 = await until('level 10 after the restart', () => findTrace(session, (line) => line.event === 'scene_loaded' && line.scene === '10'), 15);
  check('the mouse on the start button loads the saved level, 10', !!level10);
  const quiet = await until('the audio running after the mouse', async () => {
    const now = await audio(session);
    return now.state === 'running' ? now : null;
  }, 10);
  check('after a browser restart the sound is still off: no click cue, nothing in the mix',
        quiet.muted && quiet.effects === 0 && (await loudestPeak(session)) === 0, JSON.stringify(quiet.cues));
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
