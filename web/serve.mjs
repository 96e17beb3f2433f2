// A small static web server for the page in build/web/: only the files of that folder, with
// the types a browser needs to run WebAssembly. Used by scripts/play-web.sh and the browser test.
//
//   node web/serve.mjs [--bind ADDRESS] [--port PORT] [--root FOLDER]
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Serves `root` on `bind`:`port` (0: any free port); resolves to the server once it listens.
export function serve(root, bind = '127.0.0.1', port = 0) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    // Nothing outside the folder, however the address is spelled.
    const file = path.resolve(base, '.' + path.posix.normalize(name));
    if (!file.startsWith(base + path.sep) || req.method !== 'GET') {
      res.writeHead(req.method !== 'GET' ? 405 : 404).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, bind, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const bind = option('--bind', '127.0.0.1');
  const port = Number(option('--port', '8045'));
  const root = option('--root', 'build/web');
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve: no page in ${root} (run scripts/build-web.sh first)`);
    process.exit(1);
  }
  serve(root, bind, port).then(
    (server) => {
      const { port: p } = server.address();
      const shown = bind === '0.0.0.0' ? 'this machine\'s address' : bind;
      console.log(`Lodestone is at http://${shown}:${p}/  (Ctrl+C to stop)`);
    },
    (err) => {
      console.error(`serve: cannot listen on ${bind}:${port}: ${err.message}`);
      process.exit(1);
    },
  );
}
