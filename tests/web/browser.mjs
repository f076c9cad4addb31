// Headless Chromium and a static file server for the page tests, driven over the DevTools protocol
// (a WebSocket; node 20 runs with --experimental-websocket, no package needed). Everything listens on
// 127.0.0.1 only, and both processes are stopped by their PIDs (stop()), never by name.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for rTest() to give something truthy, polling; throws rWhat after rSeconds.
export async function until(rWhat, rTest, rSeconds = 20, rPollMs = 50) {
  const end = Date.now() + rSeconds * 1000;
  for (;;) {
    const value = await rTest();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${rSeconds} s waiting for ${rWhat}`);
    await sleep(rPollMs);
  }
}

function stopProcess(rChild, rName) {
  if (!rChild || rChild.exitCode !== null || rChild.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      try { process.kill(rChild.pid, 'SIGKILL'); } catch { /* gone */ }
    }, 3000);
    rChild.once('exit', () => { clearTimeout(timer); resolve(); });
    try { process.kill(rChild.pid, 'SIGTERM'); } catch { clearTimeout(timer); resolve(); }
  }).then(() => { if (process.env.TAILOR_WEB_TEST_VERBOSE) console.log(`stopped ${rName} (pid ${rChild.pid})`); });
}

// The headers that make a page cross-origin isolated: its clock (performance.now) then counts in
// steps of 5 microseconds instead of 100, which the frame-cost measurement needs.
const kIsolatingServer = `
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))
print('Serving HTTP on 127.0.0.1 port %d' % server.server_address[1], flush=True)
server.serve_forever()
`;

// python3's static server on 127.0.0.1, on a free port; .wasm goes out as application/wasm.
// rIsolated: with the cross-origin isolation headers.
export async function startServer(rFolder, rIsolated = false) {
  const args = rIsolated ? ['-u', '-c', kIsolatingServer, rFolder] : ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', rFolder, '0'];
  const child = spawn('/usr/bin/python3', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let text = '';
  child.stdout.on('data', (chunk) => { text += chunk; });
  child.stderr.on('data', () => {});  // the request log
  const port = await until('the file server to listen', () => {
    if (child.exitCode !== null) throw new Error('the file server ended: ' + text);
    const found = /port (\d+)/.exec(text);
    return found ? Number(found[1]) : 0;
  }, 10);
  return { child, port, origin: `http://127.0.0.1:${port}`, stop: () => stopProcess(child, 'file server') };
}

class Session {
  constructor(rSocket) {
    this.socket = rSocket;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    rSocket.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      if (message.id && this.waiting.has(message.id)) {
        const { resolve, reject, method } = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message.method, message.params);
      }
    });
  }

  send(rMethod, rParams = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method: rMethod });
      this.socket.send(JSON.stringify({ id, method: rMethod, params: rParams }));
    });
  }

  on(rListener) { this.listeners.push(rListener); }

  // The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(rExpression) {
    const result = await this.send('Runtime.evaluate', { expression: rExpression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) {
      const detail = result.exceptionDetails.exception ? result.exceptionDetails.exception.description : result.exceptionDetails.text;
      throw new Error(`in the page: ${detail}`);
    }
    return result.result.value;
  }

  close() { try { this.socket.close(); } catch { /* closed */ } }
}

// Headless Chromium with WebGL 2 through SwiftShader (no GPU here). rProfile keeps the browser's
// storage: start a second browser on the same profile to see what survives a restart.
export async function startBrowser(rProfile, rExtraFlags = []) {
  const portFile = join(rProfile, 'DevToolsActivePort');
  rmSync(portFile, { force: true });
  const child = spawn('chromium', ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${rProfile}`,
    '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--disable-background-networking',
    '--disable-component-update', '--mute-audio', ...rExtraFlags, 'about:blank'],
  { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  const started = Date.now();
  const port = await until('the browser\'s DevTools port', () => {
    if (child.exitCode !== null) throw new Error('chromium ended: ' + errors);
    if (!existsSync(portFile)) return 0;
    return Number(readFileSync(portFile, 'utf8').split('\n')[0]) || 0;
  }, 30);
  const targets = await until('a page target', async () => {
    const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    return list.find((target) => target.type === 'page');
  }, 10);
  const socket = new WebSocket(targets.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = () => reject(new Error('no DevTools socket')); });
  const session = new Session(socket);
  await session.send('Page.enable');
  await session.send('Runtime.enable');
  return {
    child, session, startMs: Date.now() - started,
    stop: async () => { session.close(); await stopProcess(child, 'chromium'); },
  };
}

export function newProfile() { return mkdtempSync(join(tmpdir(), 'tailor-web-profile-')); }
