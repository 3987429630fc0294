// The static server of `make web-run` and of the browser tests: a bad
// request gets its status and the server goes on, no path leaves the site
// folder, the page's policy comes as a header too, and what can be
// compressed comes compressed when the client takes it.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serveSite } from '../../web/serve.mjs';
import { site } from './support.mjs';

// One request as written, path and all, with its answer's status, headers and body.
function get(server, path, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const sent = request({ host: '127.0.0.1', port: server.address().port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    sent.on('error', reject);
    sent.end();
  });
}

describe('the server', { concurrency: false }, () => {
  // A site folder with a secret beside it, for the paths that try to leave it.
  let parent;
  let server;
  before(async () => {
    parent = mkdtempSync(join(tmpdir(), 'korvanex-serve-'));
    mkdirSync(join(parent, 'site'));
    writeFileSync(join(parent, 'site', 'index.html'), readFileSync(join(site, 'index.html')));
    writeFileSync(join(parent, 'secret.txt'), 'secret\n');
    server = await serveSite(join(parent, 'site'), 0);
  });
  after(() => {
    server?.close();
    rmSync(parent, { recursive: true, force: true });
  });

  const refused = [
    { path: '/%E0%A4%A', status: 400 },
    { path: '/%C0', status: 400 },
    { path: '/index.html%00.png', status: 400 },
    { path: '/..%2fsecret.txt', status: 404 },
    { path: '/%2e%2e/secret.txt', status: 404 },
    { path: '/a/..%2f..%2fsecret.txt', status: 404 },
    { path: '/%2e%2e%2f%2e%2e%2fsecret.txt', status: 404 },
    { path: '/missing.js', status: 404 },
  ];
  it('refuses bad and escaping paths and goes on serving', async () => {
    for (const { path, status } of refused) {
      const answer = await get(server, path);
      assert.equal(answer.status, status, path);
      assert.doesNotMatch(answer.body.toString(), /secret/, path);
    }
    assert.equal((await get(server, '/', {}, 'POST')).status, 405);
    const page = await get(server, '/');
    assert.equal(page.status, 200);
    assert.match(page.body.toString(), /<title>KORVANEX<\/title>/);
  });

  it('sends the page\'s policy as a header, with what only a header can say', async () => {
    const { headers, body } = await get(server, '/');
    const meta = /http-equiv="Content-Security-Policy" content="([^"]+)"/.exec(body.toString())[1];
    assert.equal(headers['content-security-policy'], `${meta}; frame-ancestors 'none'`);
    for (const directive of ["base-uri 'none'", "form-action 'none'", "frame-ancestors 'none'"]) {
      assert.ok(headers['content-security-policy'].includes(directive), directive);
    }
  });
});

describe('compression', () => {
  let server;
  before(async () => { server = await serveSite(site, 0); });
  after(() => server?.close());

  const decoders = { gzip: gunzipSync, br: brotliDecompressSync };
  // What the client takes, and the coding it gets.
  const codings = [
    { file: 'korvanex.wasm', accept: 'gzip, deflate', coding: 'gzip' },
    { file: 'korvanex.js', accept: 'gzip, deflate, br', coding: 'br' },
    { file: 'page.css', accept: 'br;q=0.5, gzip', coding: 'gzip' },
    { file: 'index.html', accept: '*', coding: 'br' },
    { file: 'page.js', accept: 'gzip;q=0, br;q=0', coding: undefined },
    { file: 'record.js', accept: undefined, coding: undefined },
    { file: 'korvanex.woff2', accept: 'gzip, br', coding: undefined },
  ];
  for (const { file, accept, coding } of codings) {
    it(`${file} for Accept-Encoding ${accept ?? 'none'}: ${coding ?? 'as it is'}`, async () => {
      const answer = await get(server, `/${file}`, accept === undefined ? {} : { 'Accept-Encoding': accept });
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-encoding'], coding);
      const body = coding === undefined ? answer.body : decoders[coding](answer.body);
      assert.deepEqual(body, readFileSync(join(site, file)));
      if (!file.endsWith('.woff2')) assert.equal(answer.headers.vary, 'Accept-Encoding');
    });
  }

  it('answers HEAD with the headers of GET and no body', async () => {
    const head = await get(server, '/korvanex.wasm', { 'Accept-Encoding': 'gzip' }, 'HEAD');
    const full = await get(server, '/korvanex.wasm', { 'Accept-Encoding': 'gzip' });
    assert.equal(head.body.length, 0);
    assert.equal(head.headers['content-length'], String(full.body.length));
  });
});
