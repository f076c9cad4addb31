// Frame costs of a heavy level, the browser page against the desktop window, measured the same way.
// Both builds time their frames with the same code (engine/frame_costs: the World's frame, steps 1-7;
// the drawing, step 8; the desktop's swap), and both play the same moments: the shop opens on the
// level, a tap starts it, a second and a half of the level lying still, then five of its rolls tapped
// in the order that finishes it, each after the one before has settled. The desktop window runs on a
// virtual X screen twice: with Mesa's no-op driver (GALLIUM_NOOP: the GL calls cost their CPU on the
// main thread but nothing is rasterised, as in the browser, whose GPU process draws in another
// process) and with its software rasteriser (present included, for reference). The page runs in
// headless Chromium. Rounds alternate the three so that load on the machine hits them alike.
// Prints per run and kind of frame (still, spreading) the mean, median and 90th percentile of each
// part, then the browser-to-desktop ratios of the medians over the rounds. No pass or fail: a tool.
// Usage: node --experimental-websocket measure_frames.mjs PAGE_FOLDER DESKTOP_PROGRAM [LEVEL] [ROUNDS]
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { newProfile, startBrowser, startServer, until } from './browser.mjs';

const [pageFolder, desktopProgram] = process.argv.slice(2, 4).map((path) => path && resolve(path));
const level = Number(process.argv[4] || 29);
const rounds = Number(process.argv[5] || 3);
if (!pageFolder || !desktopProgram || !Number.isInteger(level) || level < 1 || level > 30 || !(rounds >= 1)) {
  console.error('usage: measure_frames.mjs PAGE_FOLDER DESKTOP_PROGRAM [LEVEL 1-30] [ROUNDS]');
  process.exit(2);
}
for (const file of ['index.html', 'tailor.js', 'tailor.wasm', 'tailor.data']) {
  if (!existsSync(join(pageFolder, file))) throw new Error(`no web build: ${join(pageFolder, file)} is missing (scripts/web builds it)`);
}
if (!existsSync(desktopProgram)) throw new Error(`no desktop program at ${desktopProgram}`);
for (const [tool, args] of [['chromium', ['--version']], ['Xvfb', ['-help']], ['xdotool', ['version']]]) {
  if (spawnSync(tool, args).error) throw new Error(`${tool} is missing (scripts/setup --web installs it)`);
}
const kWidth = 720, kHeight = 1280, kRatio = 2;
const kStill = 2.0;   // seconds of the level lying still before the first tap
const kIntro = 0.75;  // seconds after the level's load that are its opening (the mask panel leaving)
const kSettle = 0.5;  // seconds after a roll settles before the next tap
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const work = mkdtempSync(join(tmpdir(), 'tailor-frames-'));
const readLines = (rFile) => (existsSync(rFile) ? readFileSync(rFile, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)) : []);

// --- the rolls and their screen points, from a headless run of the level (the same screen size) ---
const scene = JSON.parse(readFileSync(new URL(`../../assets/Scenes/${level}.json`, import.meta.url), 'utf8'));
const rolls = [];
(function walk(rObject, rPath) {
  const name = rObject.name || '';
  const path = rPath ? `${rPath}/${name}` : name;
  const roll = (rObject.override || []).find((entry) => entry.component === 'ClothRoll');
  if (rObject.template === 'Templates/Roll' && roll) rolls.push({ path, higher: (roll.HigherClothes || []).map((ref) => ref.ref.replace('../', '')), name });
  for (const child of rObject.children || []) walk(child, path);
})({ name: '', children: scene.roots || [] }, '');
// Lowest first: a roll goes down once every roll it lies on is down (its HigherClothes lie on it).
const order = [];
while (order.length < rolls.length) {
  const next = rolls.find((roll) => !order.includes(roll) &&
    rolls.every((other) => other === roll || order.includes(other) || !other.higher.includes(roll.name)));
  if (!next) throw new Error(`level ${level}: its rolls' layering has a cycle`);
  order.push(next);
}
const tapped = order.slice(0, Math.min(5, order.length - 1));  // the last one would finish the level
const rollPath = (roll) => roll.path.replace(/^\//, '');  // from the scene's roots

const pointsScript = join(work, 'points.txt');
writeFileSync(pointsScript, ['wait-until scene_loaded scene=HomeScene timeout 10', 'wait 0.5', 'press-ui BeginPanel/StartPanel/StartBtn',
  `wait-until scene_loaded scene=${level} timeout 10`, `wait ${kStill}`,
  ...tapped.flatMap((roll) => [`press-object ${rollPath(roll)}`, 'wait-until play_state state=ClothSpread timeout 5',
    'wait-until play_state state=Normal timeout 15', `wait ${kSettle}`]), 'quit', ''].join('\n'));
const pointsTrace = join(work, 'points.jsonl');
const pointsRun = spawnSync(desktopProgram, ['--headless', '--size', `${kWidth}x${kHeight}`, '--seed', '7', '--start-level', String(level - 1),
  '--data-dir', join(work, 'points-save'), '--trace', pointsTrace, '--script', pointsScript], { encoding: 'utf8', timeout: 120000 });
if (pointsRun.status !== 0) throw new Error(`the headless run for the screen points failed: ${pointsRun.stderr}`);
const points = readLines(pointsTrace).filter((line) => line.event === 'press').map((line) => [line.x, line.y]);
if (points.length !== tapped.length + 1) throw new Error(`the headless run pressed ${points.length} points, not ${tapped.length + 1}`);
console.log(`level ${level}: the start button, then ${tapped.map((roll) => roll.name).join(', ')}`);

// The frames of each kind from a run's trace and costs: still (after the level's opening, up to the
// first tap) and spreading (from each spread's start to its settling).
function Kinds(rTrace, rCosts) {
  const loaded = rTrace.find((line) => line.event === 'scene_loaded' && line.scene === String(level));
  const states = rTrace.filter((line) => line.event === 'play_state' && line.frame > loaded.frame);
  const firstSpread = states.find((line) => line.state === 'ClothSpread');
  const spreading = [];
  for (let i = 0; i < states.length; ++i) {
    if (states[i].state !== 'ClothSpread') continue;
    const settled = states.slice(i + 1).find((line) => line.state === 'Normal');
    if (settled) spreading.push([states[i].frame, settled.frame]);
  }
  const opened = rCosts.find((cost) => cost.frame > loaded.frame && cost.time >= loaded.time + kIntro);
  return { still: [[opened ? opened.frame : firstSpread.frame, firstSpread.frame - 1]], spreading, spreads: spreading.length };
}

function Stats(rValues) {
  const sorted = [...rValues].sort((a, b) => a - b);
  const at = (rFraction) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * rFraction))];
  return { n: sorted.length, mean: sorted.reduce((sum, value) => sum + value, 0) / Math.max(1, sorted.length), median: at(0.5), p90: at(0.9) };
}

// Per kind of frame: each part's statistics per frame, the frames a second, and the World's
// milliseconds per sixtieth of a second of play (a slower frame rate makes more physics steps a
// frame; per game time the work is the same whatever the rate).
function Summarise(rCosts, rTrace, rClockStepMs) {
  const kinds = Kinds(rTrace, rCosts);
  const summary = { spreads: kinds.spreads, clockStepMs: rClockStepMs };
  // Each frame's share of game time: since the frame before it.
  const timed = rCosts.map((cost, i) => ({ ...cost, seconds: i > 0 && rCosts[i - 1].frame === cost.frame - 1 ? cost.time - rCosts[i - 1].time : 0 }));
  for (const kind of ['still', 'spreading']) {
    const inside = timed.filter((cost) => kinds[kind].some(([from, to]) => cost.frame >= from && cost.frame <= to));
    const seconds = inside.reduce((sum, cost) => sum + cost.seconds, 0);
    summary[kind] = {
      world: Stats(inside.map((cost) => cost.worldMs)),
      draw: Stats(inside.map((cost) => cost.drawMs)),
      frame: Stats(inside.map((cost) => cost.worldMs + cost.drawMs)),
      framesPerSecond: inside.length / Math.max(1e-9, seconds),
      worldPerSixtieth: inside.reduce((sum, cost) => sum + cost.worldMs, 0) / Math.max(1e-9, seconds * 60),
    };
  }
  return summary;
}

// --- the desktop window on a virtual X screen, tapped with xdotool ---
async function Desktop(rName, rEnv) {
  const folder = mkdtempSync(join(work, `${rName}-`));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1400x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let display = '';
  xvfb.stdio[3].on('data', (chunk) => { display += chunk; });
  await until('the virtual X screen', () => /\d+\n/.test(display), 10);
  const env = { ...process.env, ...rEnv, DISPLAY: `:${display.trim()}`, TAILOR_FRAME_COSTS: join(folder, 'costs.jsonl') };
  const trace = join(folder, 'trace.jsonl');
  const game = spawn(desktopProgram, ['--size', `${kWidth}x${kHeight}`, '--seed', '7', '--start-level', String(level - 1),
    '--data-dir', join(folder, 'save'), '--trace', trace], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  game.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  const ended = new Promise((done) => game.once('exit', done));
  const xdotool = (rArgs) => spawnSync('xdotool', rArgs, { env, encoding: 'utf8', timeout: 10000 });
  try {
    const traced = () => readLines(trace);
    await until('the desktop shop', () => traced().find((line) => line.event === 'scene_loaded' && line.scene === 'HomeScene'), 20);
    const window = xdotool(['search', '--sync', '--name', 'Tailor Shop']).stdout.trim().split('\n')[0];
    const tap = (rPoint) => xdotool(['mousemove', '--window', window, String(Math.round(rPoint[0])), String(Math.round(rPoint[1])),
      'mousedown', '1', 'sleep', '0.05', 'mouseup', '1']);
    // The desktop's trace is quiet while nothing happens: its clock is the wall's.
    await sleep(600);
    await Play(tap, traced);
  } finally {
    if (game.exitCode === null) process.kill(game.pid, 'SIGTERM');  // the window closes as a player closes it
    await Promise.race([ended, sleep(10000)]);
    if (game.exitCode === null && game.signalCode === null) process.kill(game.pid, 'SIGKILL');
    process.kill(xvfb.pid, 'SIGTERM');
  }
  const costs = readLines(join(folder, 'costs.jsonl'));
  if (costs.length === 0) throw new Error(`the desktop run wrote no frame costs: ${errors}`);
  return Summarise(costs, readLines(trace), 0);
}

// The same moments for any driver: rTap(point in buffer pixels), rTrace() the trace so far. Both
// clocks are the wall's (game time runs with it while the frames keep up).
async function Play(rTap, rTrace) {
  await rTap(points[0]);
  await until(`level ${level}`, async () => (await rTrace()).find((line) => line.event === 'scene_loaded' && line.scene === String(level)), 20);
  await sleep(kStill * 1000);
  for (const point of points.slice(1)) {
    const seen = (await rTrace()).length;
    await rTap(point);
    const settled = await until('a roll spread and settled', async () => {
      const after = (await rTrace()).slice(seen);
      const spread = after.findIndex((line) => line.event === 'play_state' && line.state === 'ClothSpread');
      return spread >= 0 ? after.slice(spread).find((line) => line.event === 'play_state' && line.state === 'Normal') : null;
    }, 20);
    await sleep(kSettle * 1000);
  }
}

// --- the page in headless Chromium ---
async function Page(rServer) {
  const profile = newProfile();
  const browser = await startBrowser(profile, ['--autoplay-policy=user-gesture-required']);
  const session = browser.session;
  try {
    await session.send('Emulation.setDeviceMetricsOverride', { width: kWidth / kRatio, height: kHeight / kRatio, deviceScaleFactor: kRatio, mobile: true });
    await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await session.send('Page.navigate', { url: `${rServer.origin}/index.html?seed=7&start-level=${level - 1}` });
    const traced = () => session.evaluate('((window.Module && Module.tailorPage && Module.tailorPage.trace) || []).map((entry) => entry.line)')
      .then((lines) => lines.map((line) => JSON.parse(line)));
    const shop = await until('the page\'s shop', async () => (await traced()).find((line) => line.event === 'scene_loaded' && line.scene === 'HomeScene'), 30);
    await until('half a second in the shop', () => session.evaluate(`Module.tailorPage.frames > ${shop.frame + 30}`), 10);
    const tap = async (rPoint) => {
      const [x, y] = rPoint.map((value) => value / kRatio);
      await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
      await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await Play(tap, traced);
    // The page's clock: 5 microsecond steps when the page is cross-origin isolated, 100 otherwise.
    const isolated = await session.evaluate('self.crossOriginIsolated === true');
    return Summarise(await session.evaluate('Module.tailorPage.frameCosts'), await traced(), isolated ? 0.005 : 0.1);
  } finally {
    await browser.stop();
    rmSync(profile, { recursive: true, force: true });
  }
}

const runs = { page: [], noop: [], llvmpipe: [] };
const server = await startServer(pageFolder, true);
try {
  for (let round = 1; round <= rounds; ++round) {
    runs.noop.push(await Desktop('noop', { GALLIUM_NOOP: '1' }));
    runs.page.push(await Page(server));
    runs.llvmpipe.push(await Desktop('llvmpipe', {}));
    console.log(`round ${round} of ${rounds} done`);
  }
} finally {
  await server.stop();
}

const ms = (rValue) => rValue.toFixed(3).padStart(8);
console.log(`\nlevel ${level}, ${rounds} round(s); milliseconds per frame: mean / median / p90; the World's milliseconds per 1/60 s of play`);
for (const [name, list] of Object.entries(runs)) {
  list.forEach((summary, index) => {
    for (const kind of ['still', 'spreading']) {
      const line = ['world', 'draw', 'frame'].map((part) => {
        const stats = summary[kind][part];
        return `${part} ${ms(stats.mean)} /${ms(stats.median)} /${ms(stats.p90)}`;
      }).join('   ');
      console.log(`${name.padEnd(9)} #${index + 1} ${kind.padEnd(9)} ${line}   world/60th ${ms(summary[kind].worldPerSixtieth)}   ` +
                  `${summary[kind].world.n} frames at ${summary[kind].framesPerSecond.toFixed(1)} a second; clock step ${summary.clockStepMs} ms`);
    }
  });
}
const median = (rValues) => [...rValues].sort((a, b) => a - b)[Math.floor(rValues.length / 2)];
console.log('\nthe page against the desktop (medians over the rounds of each run\'s mean):');
for (const kind of ['still', 'spreading']) {
  const parts = { 'world per 1/60 s of play': (rSummary) => rSummary[kind].worldPerSixtieth };
  for (const part of ['world', 'draw', 'frame']) parts[`${part} per frame`] = (rSummary) => rSummary[kind][part].mean;
  for (const [part, read] of Object.entries(parts)) {
    const of = (rName) => median(runs[rName].map(read));
    const page = of('page'), noop = of('noop'), llvmpipe = of('llvmpipe');
    console.log(`figure ${kind}, ${part}: page ${ms(page)} ms, desktop no-op GL ${ms(noop)} ms (ratio ${(page / noop).toFixed(2)}), ` +
                `desktop software GL ${ms(llvmpipe)} ms (ratio ${(page / llvmpipe).toFixed(2)})`);
  }
}
rmSync(work, { recursive: true, force: true });
