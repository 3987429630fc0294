// A static file server for the site folder on 127.0.0.1, for `make web-run`
// and the browser tests: node web/serve.mjs SITE_DIR [PORT]. Any other
// static server can host the folder as well; this one only knows the types
// of the site's own files. It sends the page's security policy as a header
// too, with what only a header can say, and compresses what the client takes.
import { readFileSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { brotliCompressSync, gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
// The font and the icons are compressed already.
const compressible = new Set(['.html', '.js', '.css', '.wasm', '.svg', '.webmanifest']);
const compressors = { br: brotliCompressSync, gzip: (body) => gzipSync(body, { level: 9 }) };

// The policy of the page's meta element, which every static host gets, and
// frame-ancestors, which a browser takes only from a header.
export function securityPolicy(site) {
  const page = readFileSync(join(site, 'index.html'), 'utf8');
  const meta = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(page);
  if (meta === null) throw new Error(`${site}/index.html has no Content-Security-Policy`);
  return `${meta[1]}; frame-ancestors 'none'`;
}

// The coding to send, by the q-values of Accept-Encoding: br before gzip
// when both are as welcome, none when neither is.
export function chosenCoding(acceptEncoding = '') {
  const weights = new Map();
  for (const part of acceptEncoding.toLowerCase().split(',')) {
    const [name, ...parameters] = part.split(';').map((text) => text.trim());
    if (name === '') continue;
    const q = parameters.find((parameter) => parameter.startsWith('q='));
    weights.set(name, q === undefined ? 1 : Number(q.slice(2)) || 0);
  }
  const weight = (coding) => weights.get(coding) ?? weights.get('*') ?? 0;
  const codings = Object.keys(compressors).filter((coding) => weight(coding) > 0);
  codings.sort((a, b) => weight(b) - weight(a));
  return codings[0] ?? null;
}

// The file a request names inside the site folder, or the status that
// refuses it: a path that does not decode is a bad request, and one that
// would leave the folder is not found, like any other missing file.
function fileOf(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return { status: 400 };
  }
  if (path.includes('\0')) return { status: 400 };
  const file = resolve(root, `.${path.endsWith('/') ? `${path}index.html` : path}`);
  if (!file.startsWith(root + sep)) return { status: 404 };
  return { file };
}

export function serveSite(site, port) {
  const root = resolve(site);
  const policy = securityPolicy(root);
  const compressed = new Map();  // file and coding: the body for the file's last change

  async function body(file, coding) {
    const { mtimeMs } = await stat(file);
    const key = `${coding} ${file}`;
    const kept = compressed.get(key);
    if (kept?.mtimeMs === mtimeMs) return kept.body;
    const raw = await readFile(file);
    const made = coding === null ? raw : compressors[coding](raw);
    if (coding !== null) compressed.set(key, { mtimeMs, body: made });
    return made;
  }

  function refuse(response, status, text, headers = {}) {
    response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
    response.end(`${text}\n`);
  }

  async function answer(request, response) {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      refuse(response, 405, 'method not allowed', { Allow: 'GET, HEAD' });
      return;
    }
    const { file, status } = fileOf(root, request.url);
    if (status === 400) {
      refuse(response, 400, 'bad request');
      return;
    }
    const type = extname(file ?? '');
    const coding = compressible.has(type) ? chosenCoding(request.headers['accept-encoding']) : null;
    let content;
    try {
      if (file === undefined) throw new Error('outside the site');
      content = await body(file, coding);
    } catch {
      refuse(response, 404, 'not found');
      return;
    }
    const headers = {
      'Content-Type': types[type] || 'application/octet-stream',
      'Content-Length': content.length,
      'Cache-Control': 'no-cache',
      'Content-Security-Policy': policy,
      'X-Content-Type-Options': 'nosniff',
    };
    if (compressible.has(type)) headers.Vary = 'Accept-Encoding';
    if (coding !== null) headers['Content-Encoding'] = coding;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : content);
  }

  const server = createServer((request, response) => {
    answer(request, response).catch((error) => {
      // One failed answer must not end the server.
      console.error(`korvanex serve: ${request.url}: ${error.message}`);
      if (!response.headersSent) refuse(response, 500, 'internal error');
      else response.destroy();
    });
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolvePromise(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [site, port = '8080'] = process.argv.slice(2);
  const server = await serveSite(site, Number(port));
  console.log(`KORVANEX is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops the server)`);
}
