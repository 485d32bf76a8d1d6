// The browser's settings store, built for node (tools/web.sh builds
// gridkeep_store_check) and run against a stand-in localStorage that can
// refuse writes as a full or disabled storage does.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const program = join(process.env.GRIDKEEP_WEB_DIR || join(here, '..', '..', 'build-web'), 'gridkeep_store_check.cjs');

const storage = `
  const items = new Map();
  globalThis.localStorage = {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => {
      if (globalThis.refuseWrites) throw new Error('QuotaExceededError');
      items.set(k, String(v));
    },
    clear: () => items.clear(),
  };
  require(${JSON.stringify(program)});
`;

test('the browser settings store keeps types, refusals and unreadable items', () => {
  assert.ok(existsSync(program), `no ${program}: run tools/web.sh`);
  const run = spawnSync(process.execPath, ['-e', storage], {encoding: 'utf8', timeout: 60000});
  assert.equal(run.status, 0, run.stdout + run.stderr);
  assert.match(run.stdout, /^ok: 0 failed$/m);
});
