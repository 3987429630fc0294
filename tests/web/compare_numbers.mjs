// The WebAssembly build must give the native build's results bit for bit:
// both numbers tools answer the same 10^5 commands, on values drawn as random
// bit patterns from a fixed seed, and every answer line must be equal.
//   node compare_numbers.mjs NATIVE_TOOL WASM_TOOL.js
import { spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const commandCount = 100000;
const seed = 0x2026c0de;

// xorshift32: the same stream on every machine.
function randomBits(state) {
  return () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return state >>> 0;
  };
}

// A Real from 32 random bits: sign, exponent -128..126, 23 fraction bits.
function hexReal(bits) {
  const sign = bits >>> 31 ? '-' : '';
  const exponent = ((bits >>> 23) & 0xFF) % 255 - 128;
  const fraction = ((bits & 0x7FFFFF) << 1).toString(16).padStart(6, '0');
  return `${sign}0x1.${fraction}p${exponent >= 0 ? '+' : ''}${exponent}`;
}

function decimal(next) {
  const digits = String(next() % 100000000).replace(/^(\d)/, '$1.');
  return `${digits}E${(next() % 90) - 45}`;
}

function commands() {
  const next = randomBits(seed);
  const lines = [];
  const binary = ['add', 'sub', 'mul', 'div'];
  const unary = ['display', 'sqrt', 'pow2', 'round'];
  for (let i = 0; i < commandCount; ++i) {
    const kind = next() % 10;
    if (kind < 4) lines.push(`${binary[kind]} ${hexReal(next())} ${hexReal(next())}`);
    else if (kind < 8) lines.push(`${unary[kind - 4]} ${hexReal(next())}`);
    else if (kind === 8) lines.push(`nearest ${decimal(next)}`);
    else lines.push(`answer ${decimal(next)}`);
  }
  return lines.join('\n') + '\n';
}

// Files, not pipes, on both sides: emscripten's standard input takes a pipe
// that is empty for a moment as its end, and its output drops what a full
// pipe refuses.
function answers(command, args, commandFile) {
  const answerFile = `${commandFile}.${args.length}.out`;
  const input = openSync(commandFile, 'r');
  const output = openSync(answerFile, 'w');
  const run = spawnSync(command, args, { stdio: [input, output, 'pipe'], encoding: 'utf8' });
  closeSync(input);
  closeSync(output);
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} ended with ${run.status}: ${run.stderr}`);
  return readFileSync(answerFile, 'utf8').split('\n');
}

const [nativeTool, wasmTool] = process.argv.slice(2);
const input = commands();
const folder = mkdtempSync(join(tmpdir(), 'korvanex-numbers-'));
const commandFile = join(folder, 'commands.txt');
writeFileSync(commandFile, input);
const native = answers(nativeTool, [], commandFile);
const wasm = answers(process.execPath, ['--no-experimental-fetch', wasmTool], commandFile);
rmSync(folder, { recursive: true });
const lines = input.split('\n');
const differing = native.map((line, i) => i).filter((i) => native[i] !== wasm[i]);
for (const i of differing.slice(0, 10)) console.log(`${lines[i]}: native ${native[i]}, wasm ${wasm[i]}`);
console.log(`${commandCount} commands, ${native.length - 1} native and ${wasm.length - 1} wasm answers, ${differing.length} differences`);
process.exit(differing.length === 0 && native.length === wasm.length ? 0 : 1);
