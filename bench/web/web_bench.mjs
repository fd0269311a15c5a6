// The browser build against the least the same work costs, in headless Chromium as a phone
// (390x844 CSS px at 3 device pixels each, WebGL 2 through SwiftShader):
//   (a) navigation to the first presented frame: the game (fresh profile, so the consent screen)
//       against bare_context.html (the same WebGL 2 context, cleared, shown once)
//   (b) CPU time per frame, every process of the browser, with level 80 won and its win wave
//       running, against instanced_cubes.html (one lit cube per board piece, one instanced draw);
//       both paced by the browser's animation frames
//   (c) bytes a first visit transfers, gzip-compressed as a web server would send them: every
//       file the server sends until the service worker has cached the build (the worker fetches
//       the page and the program again, and the larger icons)
// Usage: node bench/web/web_bench.mjs [SITE_DIR [BUILD_DIR]]   (defaults build-web/site, build)
//   BUILD_DIR is a desktop build holding bench/floor/floor_level_setup (the level and its solution)
//   RUNS=5       alternating runs of each page in (a)
//   WAVE_RUNS=3  alternating runs of each page in (b)
//   CORES=2      everything (the browser's processes too) pinned to CPUs 0 and 1, as on a two-core
//                machine, as bench/cores.sh does for the desktop benches
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { GamePage, fail, launch, repo, serve } from "../../tests/e2e-web/harness.mjs";
import { browserPids, treeCpu } from "./browser_cpu.mjs";
import { levelSetup, playToWave } from "./level_wave.mjs";

const cores = process.env.CORES || "all";
if (cores !== "all" && cores !== "2") {
    console.error(`CORES must be all or 2, not ${cores}`);
    process.exit(2);
}
if (cores === "2" && process.env.ROLLPAINT_BENCH_PINNED !== "1") {
    const pinned = spawnSync("taskset", ["-c", "0,1", process.execPath, ...process.argv.slice(1)], {
        stdio: "inherit",
        env: { ...process.env, ROLLPAINT_BENCH_PINNED: "1" },
    });
    process.exit(pinned.status ?? 1);
}
const affinity = execFileSync("taskset", ["-pc", String(process.pid)], { encoding: "utf8" })
    .trim()
    .replace(/.*: /, "");

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || "build-web/site");
const build = path.resolve(process.argv[3] || "build");
const runs = Number(process.env.RUNS || 5);
const waveRuns = Number(process.env.WAVE_RUNS || 3);
// As on the desktop: the window opens 4 s after the win, when the win panel and the confetti
// have come and settled, and lasts 6 s of the wave; the floor page's opens after a second.
const settleMs = 4000, windowMs = 6000, floorSettleMs = 1000;

const sorted = (v) => [...v].sort((a, b) => a - b);
const median = (v) => {
    const s = sorted(v);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = (v, digits = 1) =>
    `min ${Math.min(...v).toFixed(digits)} median ${median(v).toFixed(digits)} ` +
    `max ${Math.max(...v).toFixed(digits)}  [${v.map((x) => x.toFixed(digits)).join(" ")}]`;
const verdict = (ratio, target) => (ratio <= target ? "target met" : "target MISSED");

// Counts the animation frames a page gets, from before its own scripts run.
function countFrames() {
    window.benchFrames = 0;
    const tick = () => {
        ++window.benchFrames;
        requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
}

// CPU per frame and the frame period over the window, from now on; byKind is per frame too.
async function measureWindow(page, browserPid) {
    const frames0 = await page.evaluate(() => window.benchFrames);
    const cpu0 = treeCpu(browserPid), t0 = performance.now();
    await page.waitForTimeout(windowMs);
    const frames1 = await page.evaluate(() => window.benchFrames);
    const cpu1 = treeCpu(browserPid), t1 = performance.now();
    const frames = frames1 - frames0;
    const byKind = {};
    for (const [k, us] of Object.entries(cpu1.byKind)) byKind[k] = (us - (cpu0.byKind[k] || 0)) / frames / 1000;
    return { cpuMs: (cpu1.total - cpu0.total) / frames / 1000, periodMs: (t1 - t0) / frames, byKind };
}

async function withBrowser(body) {
    const { browser, context } = await launch();
    try {
        const [pid] = browserPids();
        return await body(context, pid);
    } finally {
        await browser.close();
    }
}

// The bench pages are served beside the site, so all come from the same kind of origin.
const root = fs.mkdtempSync(path.join(os.tmpdir(), "rollpaint-bench-"));
fs.cpSync(site, root, { recursive: true });
for (const page of ["bare_context.html", "instanced_cubes.html"])
    fs.copyFileSync(path.join(here, page), path.join(root, page));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "rollpaint-level-"));
const board = levelSetup(build, scratch);
fs.rmSync(scratch, { recursive: true, force: true });
const camera = JSON.parse(fs.readFileSync(path.join(repo, "assets/scene.json"), "utf8")).camera;
const cubesQuery = `rows=${board.rows}&camera=${[...camera.position, camera.rotation[0]].join(",")}`;

const server = await serve(root);
const game = [], bare = [], wave = [], cubes = [];
let chromium = "", firstVisit = [];
try {
    for (let i = 0; i < runs; ++i) {
        game.push(
            await withBrowser(async (context) => {
                chromium = context.browser().version();
                const page = await GamePage.open(context, server.url);
                return page.page.evaluate(() => Module.rollpaintFirstFrame);
            }),
        );
        bare.push(
            await withBrowser(async (context) => {
                const page = await context.newPage();
                await page.goto(`${server.url}bare_context.html`);
                await page.waitForFunction(() => window.firstFrame);
                return page.evaluate(() => window.firstFrame);
            }),
        );
    }
    firstVisit = await withBrowser(async (context) => {
        const before = server.sent().length;
        const page = await GamePage.open(context, server.url);
        await page.page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            while (!(await caches.keys()).some((n) => n.startsWith("rollpaint-")))
                await new Promise((resolve) => setTimeout(resolve, 100));
        });
        return server.sent().slice(before);
    });
    for (let i = 0; i < waveRuns; ++i) {
        wave.push(
            await withBrowser(async (context, pid) => {
                await context.addInitScript(countFrames);
                const played = await playToWave(context, `${server.url}?trace&seed=1&ads=offline`, board);
                await played.page.waitForTimeout(settleMs);
                const figures = await measureWindow(played.page, pid);
                await played.check();
                return figures;
            }),
        );
        cubes.push(
            await withBrowser(async (context, pid) => {
                await context.addInitScript(countFrames);
                const page = await context.newPage();
                const faults = [];
                page.on("pageerror", (e) => faults.push(e.message));
                await page.goto(`${server.url}instanced_cubes.html?${cubesQuery}`);
                await page.waitForTimeout(floorSettleMs);
                const figures = await measureWindow(page, pid);
                faults.push(...(await page.evaluate(() => window.__webglErrors)));
                if (faults.length) fail(`instanced_cubes.html reported: ${faults.join(", ")}`);
                return figures;
            }),
        );
    }
} finally {
    await server.stop();
    fs.rmSync(root, { recursive: true, force: true });
}

console.log(`web bench: ${site} in headless Chromium ${chromium} (SwiftShader WebGL 2), as a ` +
    `390x844 phone at 3 device pixels per CSS px`);
console.log(`machine: ${os.cpus().length} cores, load ${os.loadavg().map((l) => l.toFixed(2)).join(" ")}`);
console.log(`cores: ${cores} (affinity ${affinity})`);
const g = median(game), b = median(bare);
console.log(`(a) navigation to first presented frame (ms), ${runs} alternating runs:`);
console.log(`    game  index.html (fresh profile): ${spread(game, 0)}`);
console.log(`    floor bare_context.html:          ${spread(bare, 0)}`);
console.log(`    ratio of medians ${(g / b).toFixed(2)} (target <= 2.00): ${verdict(g / b, 2)}`);

const wc = wave.map((f) => f.cpuMs), cc = cubes.map((f) => f.cpuMs);
const ratioB = median(wc) / median(cc);
const kinds = (all) => {
    const names = [...new Set(all.flatMap((f) => Object.keys(f.byKind)))].sort();
    return names.map((k) => `${k} ${median(all.map((f) => f.byKind[k] || 0)).toFixed(2)}`).join(", ");
};
console.log(`(b) CPU per frame (ms; user+system, every process of the browser, from /proc), level ` +
    `${board.level}'s win wave, ${windowMs / 1000} s window opening ${settleMs / 1000} s after the ` +
    `win; ${waveRuns} alternating runs:`);
console.log(`    board: ${board.walls} walls + ${board.floor} floor tiles + ${board.pillars} base blocks = ` +
    `${board.pieces} pieces; solved in ${board.moves} swipes`);
console.log(`    game  index.html (wave):   ${spread(wc, 2)}, frame period ` +
    `${median(wave.map((f) => f.periodMs)).toFixed(1)} ms`);
console.log(`          by process, median: ${kinds(wave)}`);
console.log(`    floor instanced_cubes.html: ${spread(cc, 2)}, frame period ` +
    `${median(cubes.map((f) => f.periodMs)).toFixed(1)} ms`);
console.log(`          by process, median: ${kinds(cubes)}`);
console.log(`    ratio of medians ${ratioB.toFixed(2)} (target <= 1.30): ${verdict(ratioB, 1.3)}`);

let total = 0;
const counts = new Map();
for (const sent of firstVisit) counts.set(sent, (counts.get(sent) || 0) + 1);
const lines = [];
for (const [sent, times] of counts) {
    const file = sent.replace(/\?.*/, "");
    const raw = fs.readFileSync(path.join(site, file.endsWith("/") ? `${file}index.html` : file));
    const bytes = zlib.gzipSync(raw, { level: 9 }).length;
    total += bytes * times;
    lines.push(`${sent} ${raw.length} -> ${bytes}${times > 1 ? ` (x${times})` : ""}`);
}
const mib = total / 1048576;
console.log(`(c) first visit until the worker has cached the build, each file the server sent, as ` +
    `served -> gzip -9: total ${total} = ${mib.toFixed(2)} MiB (target <= 1.50 MiB): ${verdict(mib, 1.5)}`);
console.log(`    ${lines.join(", ")}`);
console.log("CPU figures grow when the machine is busy (load above): compare ratios from the same run.");
console.log("reproduce: bash scripts/build-web build-web && cmake --build build --target floor_level_setup " +
    `&& ${cores === "2" ? "CORES=2 " : ""}node bench/web/web_bench.mjs build-web/site build`);
