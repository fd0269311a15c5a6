// The browser build against the least the same work costs, in headless Chromium as a phone:
//   (a) navigation to the first presented frame: the game (fresh profile, so the consent screen)
//       against bare_context.html (the same WebGL 2 context, cleared, shown once)
//   (c) bytes a first visit transfers, gzip-compressed as a web server would send them
// Usage: node bench/web/web_bench.mjs SITE_DIR     (RUNS=5 alternating runs for (a))
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { GamePage, launch, serve } from "../../tests/e2e-web/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || "build-web/site");
const runs = Number(process.env.RUNS || 5);
const median = (v) => {
    const s = [...v].sort((a, b) => a - b);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The bench page is served beside the site, so both come from the same kind of origin.
const root = fs.mkdtempSync(path.join(process.env.TMPDIR || "/tmp", "rollpaint-bench-"));
fs.cpSync(site, root, { recursive: true });
fs.copyFileSync(path.join(here, "bare_context.html"), path.join(root, "bare_context.html"));
const server = await serve(root);
const game = [], bare = [];
// What a first visit fetches: the page, the program and its content, the manifest, the worker
// and the page's icon (the worker's copies are of the same files).
const requested = ["index.html", "rollpaint.js", "rollpaint.wasm", "rollpaint.data",
    "manifest.webmanifest", "sw.js", "icons/rollpaint-64.png"];
try {
    for (let i = 0; i < runs; ++i) {
        {
            const { browser, context } = await launch();
            const page = await GamePage.open(context, server.url);
            game.push(await page.page.evaluate(() => Module.rollpaintFirstFrame));
            await browser.close();
        }
        {
            const { browser, context } = await launch();
            const page = await context.newPage();
            await page.goto(`${server.url}bare_context.html`);
            await page.waitForFunction(() => window.firstFrame);
            bare.push(await page.evaluate(() => window.firstFrame));
            await browser.close();
        }
    }
} finally {
    await server.stop();
}
const g = median(game), b = median(bare);
console.log(`(a) navigation to first presented frame, ${runs} alternating runs, median:`);
console.log(`    game ${g.toFixed(1)} ms [${game.map((v) => v.toFixed(0)).join(" ")}]`);
console.log(`    bare ${b.toFixed(1)} ms [${bare.map((v) => v.toFixed(0)).join(" ")}]`);
console.log(`    ratio ${(g / b).toFixed(2)} (target <= 2.00)`);
let total = 0;
const lines = [];
for (const name of requested) {
    const bytes = zlib.gzipSync(fs.readFileSync(path.join(root, name)), { level: 9 }).length;
    total += bytes;
    lines.push(`${name} ${bytes}`);
}
fs.rmSync(root, { recursive: true, force: true });
console.log(`(c) first visit, gzip: ${total} bytes = ${(total / 1048576).toFixed(2)} MiB ` +
    `(target <= 1.50 MiB): ${lines.join(", ")}`);
