// Serves the browser build (tools/web.sh serve): a static folder on every
// address of this machine, so a phone on the same network can open it.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {networkInterfaces} from 'node:os';
import {extname, join, normalize, resolve} from 'node:path';

const root = resolve(process.argv[2] || 'build-web');
const port = Number(process.argv[3] || 8080);
const host = process.argv[4] || '0.0.0.0';
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.json': 'application/json', '.jsonl': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8', '.ttf': 'font/ttf',
};

const server = createServer(async (req, res) => {
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (path.endsWith('/')) path += 'index.html';
  // Nothing outside the folder: the path is resolved below the root and checked.
  const file = normalize(join(root, path));
  if (!file.startsWith(root + '/')) {
    res.writeHead(403).end();
    return;
  }
  try {
    const body = await readFile(file);
    res.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'});
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});

server.listen(port, host, () => {
  const {port: actual} = server.address();
  console.log(`web: serving ${root} on port ${actual}`);
  console.log(`  this machine: http://localhost:${actual}/`);
  if (host === '0.0.0.0')
    for (const list of Object.values(networkInterfaces()))
      for (const a of list || []) if (a.family === 'IPv4' && !a.internal) console.log(`  same network: http://${a.address}:${actual}/`);
  if (process.send) process.send({port: actual});
});
